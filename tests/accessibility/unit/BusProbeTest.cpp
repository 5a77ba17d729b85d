// The small session-bus client that decides whether assistive technology is
// on: addresses, the replies it reads, and its bound on a silent bus.

#include "accessibility/BusProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// One row of the table below: the address text, whether it must parse, and the socket name and
// kind expected from it. The last two are compared only when ok is true, so failing rows merely
// fill them in.
struct AddressCase {
    const char *address;
    bool ok;
    const char *name;
    bool abstract;
};

// Covers the choices the parser makes: keys may come in either order, an entry with another
// transport is passed over for a later unix one, and percent escapes are decoded only after the
// text is split at commas. So "/tmp/a%2cb%20c" gives "/tmp/a,b c" instead of ending at "/tmp/a". A
// bad or cut escape, an encoded NUL and an empty path fail the address.
TEST(BusProbe, ParsesUnixAddresses) {
    const AddressCase cases[] = {
        {"unix:path=/run/user/1000/bus", true, "/run/user/1000/bus", false},
        {"unix:abstract=/tmp/dbus-Ab12,guid=0123456789abcdef", true, "/tmp/dbus-Ab12", true},
        {"unix:guid=0123,path=/tmp/a", true, "/tmp/a", false},
        {"tcp:host=localhost,port=1;unix:path=/tmp/second", true, "/tmp/second", false},
        {"unix:path=/tmp/a%2cb%20c", true, "/tmp/a,b c", false},
        {"unix:path=/tmp/bad%zz", false, "", false},
        {"unix:path=/tmp/cut%2", false, "", false},
        {"unix:path=/tmp/nul%00", false, "", false},
        {"unix:path=", false, "", false},
        {"unix:guid=0123", false, "", false},
        {"tcp:host=localhost,port=1", false, "", false},
        {"", false, "", false},
        {"unix:", false, "", false},
    };
    for (const AddressCase &c : cases) {
        UnixBusAddress a;
        EXPECT_EQ(ParseUnixBusAddress(c.address, a), c.ok) << c.address;
        if (c.ok) {
            EXPECT_EQ(a.name, c.name) << c.address;
            EXPECT_EQ(a.abstract, c.abstract) << c.address;
        }
    }
    UnixBusAddress a;
    // A null pointer must be refused like the empty string, not read.
    EXPECT_FALSE(ParseUnixBusAddress(nullptr, a));
}

// A method return as a bus writes it, in either byte order.
std::string Reply(bool bigEndian, uint32 replySerial, const std::string &signature,
                  const std::string &body) {
    std::string m;
    // D-Bus aligns values relative to the start of the message, so padding depends on the size of
    // everything written so far.
    auto align = [&](std::size_t n) {
        while (m.size() % n)
            m.push_back('\0');
    };
    auto u32 = [&](uint32 v) {
        align(4);
        for (int i = 0; i < 4; i++)
            m.push_back(
                static_cast<char>(bigEndian ? (v >> (24 - 8 * i)) & 0xff : (v >> (8 * i)) & 0xff));
    };
    m.push_back(bigEndian ? 'B' : 'l');
    m.push_back(2); // method return
    m.push_back(0);
    m.push_back(1);
    u32(static_cast<uint32>(body.size()));
    // The message's own serial. It differs from the reply serials the tests expect, so a parser
    // that read this field instead would fail.
    u32(7);
    // Placeholder at offset 12 for the length of the header fields, which is known only once they
    // are written.
    u32(0);
    std::size_t fieldsStart = m.size();
    align(8);
    // The explicit length keeps the trailing NUL, which a plain C string would drop.
    m += std::string("\x05\x01u\0", 4);
    u32(replySerial);
    align(8);
    m += std::string("\x08\x01g\0", 4);
    m.push_back(static_cast<char>(signature.size()));
    m += signature;
    m.push_back('\0');
    // Taken before the final padding, which the length must not count. With signature "v" the
    // fields fill bytes 16 to 30, so the length is 15, while the body starts at 32.
    uint32 length = static_cast<uint32>(m.size() - fieldsStart);
    for (int i = 0; i < 4; i++)
        m[12 + i] = static_cast<char>(bigEndian ? (length >> (24 - 8 * i)) & 0xff
                                                : (length >> (8 * i)) & 0xff);
    align(8);
    return m + body;
}

// A variant is its signature (length 1, 'b', NUL), then a pad byte, then the boolean as four
// bytes. The literal is split because 'b' is a hex digit: "\x01b" would be read as the single byte
// 0x1b.
std::string BoolVariant(bool bigEndian, bool value) {
    std::string b("\x01"
                  "b\0\0",
                  4);
    b += bigEndian ? std::string("\0\0\0", 3) + char(value)
                   : std::string(1, char(value)) + std::string("\0\0\0", 3);
    return b;
}

// The tests expect the length of the first whole message, 0 while more bytes are needed, and -1
// for bytes that can never become a valid message.
long Parse(const std::string &bytes, BusMessage &m) {
    return ParseBusMessage(reinterpret_cast<const uint8 *>(bytes.data()), bytes.size(), m);
}

TEST(BusProbe, ReadsBooleanRepliesInBothByteOrders) {
    for (bool big : {false, true})
        for (bool value : {false, true}) {
            std::string r = Reply(big, 2, "v", BoolVariant(big, value));
            BusMessage m;
            ASSERT_EQ(Parse(r, m), static_cast<long>(r.size()));
            EXPECT_EQ(m.type, 2);
            EXPECT_EQ(m.replySerial, 2u);
            EXPECT_EQ(m.signature, "v");
            EXPECT_TRUE(m.hasValue);
            EXPECT_EQ(m.boolValue, value);
        }
}

TEST(BusProbe, ReadsStringReplies) {
    std::string address = "unix:path=/tmp/at-spi/bus,guid=42";
    std::string body(4, '\0');
    // The little-endian length fits its first byte because the address is 33 characters long; from
    // 256 on, the other three bytes would need filling too.
    body[0] = static_cast<char>(address.size());
    body += address + '\0';
    std::string r = Reply(false, 4, "s", body);
    BusMessage m;
    ASSERT_EQ(Parse(r, m), static_cast<long>(r.size()));
    EXPECT_EQ(m.replySerial, 4u);
    EXPECT_EQ(m.stringValue, address);
}

TEST(BusProbe, WaitsForWholeMessagesAndRejectsMalformedOnes) {
    std::string r = Reply(false, 3, "v", BoolVariant(false, true));
    BusMessage m;
    // Each proper prefix, the empty one included, must ask for more bytes instead of failing,
    // since a stream socket may deliver a message in pieces.
    for (std::size_t cut = 0; cut < r.size(); cut++)
        EXPECT_EQ(Parse(r.substr(0, cut), m), 0) << cut;
    // Two in a row: the first one's length.
    EXPECT_EQ(Parse(r + r, m), static_cast<long>(r.size()));

    std::string badOrder = r;
    badOrder[0] = 'x';
    EXPECT_EQ(Parse(badOrder, m), -1);
    std::string badVersion = r;
    badVersion[3] = 2;
    EXPECT_EQ(Parse(badVersion, m), -1);
    std::string huge = r;
    // The top byte of the little-endian body length. The answer must be -1 and not 0, or a reader
    // would go on waiting for a body of that size.
    huge[7] = 0x7f; // body length near 2 GiB
    EXPECT_EQ(Parse(huge, m), -1);
    std::string badType = r;
    badType[18] = 'x'; // the reply serial's type code
    EXPECT_EQ(Parse(badType, m), -1);
    // A boolean other than 0 or 1 is no answer.
    std::string body = BoolVariant(false, true);
    // The low byte of the boolean, after the four bytes of variant signature and padding. The
    // message stays well formed, so its full length is still returned and only the value is
    // withheld.
    body[4] = 2;
    std::string odd = Reply(false, 2, "v", body);
    ASSERT_EQ(Parse(odd, m), static_cast<long>(odd.size()));
    // m was filled by earlier parses, so this also needs the parser to clear a value left from
    // before.
    EXPECT_FALSE(m.hasValue);
}

// A socket that takes the connection and never answers costs the bound, no more.
TEST(BusProbe, SilentBusEndsAtTheBound) {
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/orvui-probe-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string path = std::string(dir) + "/bus";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    strncpy(sa.sun_path, path.c_str(), sizeof sa.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
    // Listening is enough for the client's connect to succeed. Nothing calls accept, so the probe
    // is left waiting for a reply.
    ASSERT_EQ(listen(fd, 4), 0);
    auto start = std::chrono::steady_clock::now();
    AccessibilityStatus s = ProbeAccessibilityStatusAt(("unix:path=" + path).c_str(), 300);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(s.answered);
    EXPECT_FALSE(s.enabled);
    // The lower limit shows that the probe really waited, with some slack below its 300 ms; the
    // upper one leaves room for a slow machine.
    EXPECT_GE(seconds, 0.25);
    EXPECT_LT(seconds, 2.0);
    close(fd);
    // Nobody listening: at once.
    start = std::chrono::steady_clock::now();
    // The socket file is still there but its listener is closed, so connecting is refused. The
    // 5000 ms bound makes a probe that waits it out stand apart from one that gives up on the
    // error.
    s = ProbeAccessibilityStatusAt(("unix:path=" + path).c_str(), 5000);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(s.answered);
    EXPECT_LT(seconds, 1.0);
    // The socket file has to go first, as rmdir removes only an empty directory.
    unlink(path.c_str());
    rmdir(dir);
}

} // namespace
