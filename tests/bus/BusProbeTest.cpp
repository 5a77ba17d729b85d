// The session-bus client's wire: addresses, the messages it reads (whatever
// else their headers carry), and its bound on a silent bus.

#include "bus/BusProbe.h"
#include "bus/SessionBus.h"
#include "tests/bus/Wire.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace bus;

// One row of the address table. When ok is false, name and abstract are fillers, since the loop
// compares them only for addresses that must parse.
struct AddressCase {
    const char *address;
    bool ok;
    const char *name;
    bool abstract;
};

TEST(BusProbe, ParsesUnixAddresses) {
    // The first usable unix entry wins, so the tcp entry ahead of /tmp/second is passed over, and
    // the order of guid and path does not matter. Escapes are decoded after the split at commas:
    // %2c gives a comma inside the name, not a new key. A bad or cut escape, a decoded NUL or an
    // empty path fails the parse.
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
    EXPECT_FALSE(ParseUnixBusAddress(nullptr, a));
}

// A method return as a bus writes it, in either byte order.
std::string Reply(bool bigEndian, uint32 replySerial, const std::string &signature,
                  const std::string &body) {
    // Bytes 0 to 3 are order, type, flags and version, 4 to 7 the body length, 8 to 11 the serial,
    // 12 to 15 the length of the field array, which starts at 16. Tests that patch single bytes
    // rely on these offsets.
    std::string m;
    auto align = [&](std::size_t n) {
        while (m.size() % n)
            m.push_back('\0');
    };
    // Pads to 4 from the start of the message, then writes the most significant byte first for
    // big-endian: 7 becomes 00 00 00 07, or 07 00 00 00 in little-endian.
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
    u32(7);
    // A placeholder, filled in once the fields are written and their length is known.
    u32(0);
    std::size_t fieldsStart = m.size();
    align(8);
    // Field code 5 with the one-letter signature "u". The explicit length keeps the closing NUL,
    // which a plain literal would lose.
    m += std::string("\x05\x01u\0", 4);
    u32(replySerial);
    align(8);
    m += std::string("\x08\x01g\0", 4);
    m.push_back(static_cast<char>(signature.size()));
    m += signature;
    m.push_back('\0');
    // Taken before the final padding, because the array length leaves out the zeros that bring the
    // body to a multiple of 8. With signature "v" the fields end at 31, so the length is 15 and
    // the body starts at 32.
    uint32 length = static_cast<uint32>(m.size() - fieldsStart);
    for (int i = 0; i < 4; i++)
        m[12 + i] = static_cast<char>(bigEndian ? (length >> (24 - 8 * i)) & 0xff
                                                : (length >> (8 * i)) & 0xff);
    align(8);
    return m + body;
}

std::string BoolVariant(bool bigEndian, bool value) {
    // The literal is split because "\x01b" would be read as the single byte 0x1b. Its four bytes
    // are signature length, 'b', NUL and one zero of padding, so the boolean falls on offset 4 and
    // the body is 8 bytes long.
    std::string b("\x01"
                  "b\0\0",
                  4);
    b += bigEndian ? std::string("\0\0\0", 3) + char(value)
                   : std::string(1, char(value)) + std::string("\0\0\0", 3);
    return b;
}

// The result is the number of bytes the first message takes, 0 while more bytes are needed, or -1
// for a malformed one. Callers compare it with the full size to show that nothing was left over.
int64 Parse(const std::string &bytes, BusMessage &m) {
    return ParseBusMessage(reinterpret_cast<const uint8 *>(bytes.data()), bytes.size(), m);
}

TEST(BusProbe, ReadsBooleanRepliesInBothByteOrders) {
    for (bool big : {false, true})
        for (bool value : {false, true}) {
            std::string r = Reply(big, 2, "v", BoolVariant(big, value));
            BusMessage m;
            ASSERT_EQ(Parse(r, m), static_cast<int64>(r.size()));
            EXPECT_EQ(m.type, 2);
            EXPECT_EQ(m.replySerial, 2u);
            EXPECT_EQ(m.signature, "v");
            EXPECT_TRUE(m.HasValue());
            EXPECT_EQ(m.value.boolean, value);
        }
}

TEST(BusProbe, ReadsStringReplies) {
    std::string address = "unix:path=/tmp/at-spi/bus,guid=42";
    std::string body(4, '\0');
    // Only the low byte of the little-endian length is set, which is enough for the 33 characters
    // here. The NUL added after the text is not counted in it.
    body[0] = static_cast<char>(address.size());
    body += address + '\0';
    std::string r = Reply(false, 4, "s", body);
    BusMessage m;
    ASSERT_EQ(Parse(r, m), static_cast<int64>(r.size()));
    EXPECT_EQ(m.replySerial, 4u);
    EXPECT_EQ(m.value.text, address);
}

TEST(BusProbe, WaitsForWholeMessagesAndRejectsMalformedOnes) {
    std::string r = Reply(false, 3, "v", BoolVariant(false, true));
    BusMessage m;
    for (std::size_t cut = 0; cut < r.size(); cut++)
        EXPECT_EQ(Parse(r.substr(0, cut), m), 0) << cut;
    // Two in a row: the first one's length.
    EXPECT_EQ(Parse(r + r, m), static_cast<int64>(r.size()));

    // Each bad copy differs from the good message in one byte, so the rejection can only come from
    // that byte.
    std::string badOrder = r;
    badOrder[0] = 'x';
    EXPECT_EQ(Parse(badOrder, m), -1);
    std::string badVersion = r;
    badVersion[3] = 2;
    EXPECT_EQ(Parse(badVersion, m), -1);
    std::string huge = r;
    // Byte 7 is the top byte of the little-endian length, so 8 becomes 0x7f000008. The answer must
    // be -1 and not 0, or a client would go on waiting for a body of that size.
    huge[7] = 0x7f; // body length near 2 GiB
    EXPECT_EQ(Parse(huge, m), -1);
    std::string badType = r;
    badType[18] = 'x'; // the reply serial's type code
    EXPECT_EQ(Parse(badType, m), -1);
    // A boolean other than 0 or 1 is no answer.
    std::string body = BoolVariant(false, true);
    // Offset 4 is the low byte of the boolean. The message as a whole is still well formed, so it
    // is consumed in full and only its value is missing.
    body[4] = 2;
    std::string odd = Reply(false, 2, "v", body);
    ASSERT_EQ(Parse(odd, m), static_cast<int64>(odd.size()));
    EXPECT_FALSE(m.HasValue());
}

// A socket that takes the connection and never answers costs the bound, no more.
TEST(BusProbe, SilentBusEndsAtTheBound) {
    TempDir dir;
    std::string path = dir / "bus";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    strncpy(sa.sun_path, path.c_str(), sizeof sa.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
    // There is no accept: the kernel completes the connection from the backlog, so the probe
    // connects and then waits for an answer that does not come.
    ASSERT_EQ(listen(fd, 4), 0);
    auto start = std::chrono::steady_clock::now();
    AccessibilityStatus s = ProbeAccessibilityStatusAt(("unix:path=" + path).c_str(), 300);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(s.answered);
    EXPECT_FALSE(s.enabled);
    // The lower limit sits a little under the 300 ms bound and shows that the probe really waited;
    // the upper one leaves room for a loaded machine.
    EXPECT_GE(seconds, 0.25);
    EXPECT_LT(seconds, 2.0);
    close(fd);
    // Nobody listening: at once.
    start = std::chrono::steady_clock::now();
    // The socket file is still there after the close, but connecting to it is refused. The bound
    // of 20 s is far above the 5 s allowed, so a probe that waited it out would fail.
    s = ProbeAccessibilityStatusAt(("unix:path=" + path).c_str(), 20000);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(s.answered);
    EXPECT_LT(seconds, 5.0);
}

} // namespace

namespace {

using namespace bus;

// A method return to serial 2 whose header carries an extra field before the
// reply serial, so that a field skipped wrongly throws the rest off.
std::string WithExtraField(bool big, const std::function<void(Wire &)> &extra) {
    return Message(
        big, cMethodReturn, 9,
        [&](Wire &w) {
            extra(w);
            // Code 5 is the reply serial. It is found only if the reader stopped exactly at the
            // end of the extra field.
            w.Field(5, "u").U32(2);
        },
        "v", [](Wire &b) { b.Sig("b").U32(1); });
}

// Shared by the test of fields to skip and the test of fields to reject; field writes the extra
// header field, and what names the case in a failure.
struct ExtraFieldCase {
    const char *what;
    std::function<void(Wire &)> field;
};

TEST(BusWire, SkipsHeaderFieldsOfUnknownCodesOrTypes) {
    // Array's first argument is the alignment of the elements: 8 for structs and dict entries, 4
    // for arrays, 1 for bytes. An empty a(ss) still has padding after its length: the field starts
    // at 16, the length 0 stands at 24, and four zeros follow up to 32, not counted in the length.
    const ExtraFieldCase cases[] = {
        {"a(ss)",
         [](Wire &w) {
             // The first struct takes 8 bytes for "key" and 10 for "value", so the second starts
             // at 24 after six bytes of padding. A reader that forgets to align between elements
             // goes astray here.
             w.Field(200, "a(ss)").Array(8, [](Wire &a) {
                 a.Align(8).Str("key").Str("value");
                 a.Align(8).Str("k2").Str("a longer value");
             });
         }},
        {"empty a(ss)", [](Wire &w) { w.Field(200, "a(ss)").Array(8, [](Wire &) {}); }},
        {"v of t", [](Wire &w) { w.Field(201, "v").Sig("t").Uint(0x0102030405060708, 8); }},
        {"v of a{sv}",
         [](Wire &w) {
             // The first entry ends at 19, after three bytes of "ay", and the next starts at 24.
             // In the second, the double of "(nd)" lies six padding bytes behind its 16-bit
             // number.
             w.Field(202, "v").Sig("a{sv}").Array(8, [](Wire &a) {
                 a.Align(8).Str("x").Sig("ay").Array(1, [](Wire &y) { y.U8(1).U8(2).U8(3); });
                 a.Align(8).Str("y").Sig("(nd)").Align(8).Uint(7, 2).Uint(0, 8);
             });
         }},
        {"(yx)", [](Wire &w) { w.Field(203, "(yx)").Align(8).U8(1).Uint(99, 8); }},
        {"aay",
         [](Wire &w) {
             // The first inner array takes 4 bytes of length and one of data, so three zeros come
             // before the length of the second, which is empty.
             w.Field(204, "aay").Array(4, [](Wire &a) {
                 a.Array(1, [](Wire &y) { y.U8(5); });
                 a.Array(1, [](Wire &) {});
             });
         }},
        {"v in v", [](Wire &w) { w.Field(205, "v").Sig("v").Sig("s").Str("deep"); }},
        {"g", [](Wire &w) { w.Field(206, "g").Sig("a{sv}"); }},
        {"known code 7 (sender)", [](Wire &w) { w.Field(7, "s").Str(":1.42"); }},
    };
    for (const ExtraFieldCase &c : cases)
        for (bool big : {false, true}) {
            // Both orders are run because lengths inside a skipped value must be read in the
            // message's own order too.
            std::string r = WithExtraField(big, c.field);
            BusMessage m;
            ASSERT_EQ(Parse(r, m), static_cast<int64>(r.size())) << c.what << " big " << big;
            EXPECT_EQ(m.replySerial, 2u) << c.what;
            EXPECT_EQ(m.value.type, 'b') << c.what;
            EXPECT_TRUE(m.value.boolean) << c.what;
        }
}

TEST(BusWire, RejectsHeaderFieldsThatAreNotWellFormed) {
    // An unknown code does not excuse a bad value: the signature must be one complete type, and
    // the value must fit it and the header. A known code must also have its own type, so code 3,
    // the member name, cannot be a "u".
    const ExtraFieldCase cases[] = {
        {"no single type", [](Wire &w) { w.Field(200, "ss").Str("a").Str("b"); }},
        {"open array", [](Wire &w) { w.Field(200, "a").U32(0); }},
        {"empty struct", [](Wire &w) { w.Field(200, "()"); }},
        {"dict outside array",
         [](Wire &w) { w.Field(200, "{sv}").Align(8).Str("a").Sig("y").U8(1); }},
        {"array longer than the header", [](Wire &w) { w.Field(200, "ay").U32(4000).U8(1); }},
        {"variant of two types", [](Wire &w) { w.Field(200, "v").Sig("yy").U8(1).U8(2); }},
        {"boolean 2", [](Wire &w) { w.Field(200, "b").U32(2); }},
        {"known code of another type", [](Wire &w) { w.Field(3, "u").U32(1); }},
        {"padding not zero",
         [](Wire &w) {
             w.Field(200, "t");
             // The field's first four bytes end at offset 20 and its 64-bit value belongs at 24.
             // This byte goes straight into the gap, and Uint then pads the rest.
             w.bytes.push_back('\x01');
             w.Uint(1, 8);
         }},
    };
    for (const ExtraFieldCase &c : cases) {
        std::string r = WithExtraField(false, c.field);
        BusMessage m;
        EXPECT_EQ(Parse(r, m), -1) << c.what;
    }
    // Variants nested past the format's bound.
    std::string deep = WithExtraField(false, [](Wire &w) {
        w.Field(200, "v");
        // D-Bus allows 64 levels of nesting. These 70 end in a proper byte, so depth alone is the
        // reason for the rejection.
        for (int i = 0; i < 70; i++)
            w.Sig("v");
        w.Sig("y").U8(0);
    });
    BusMessage m;
    EXPECT_EQ(Parse(deep, m), -1);
}

struct BodyCase {
    const char *what;
    std::string signature;
    std::function<void(Wire &)> body;
    BusValue value;
};

TEST(BusWire, ReadsTheValuesOfTheAnswersAndSignals) {
    // The members in order are type, boolean, number and text. none is what a message holds when
    // its value is of a type that is not kept; the parse itself still succeeds.
    BusValue one{'u', false, 1, ""}, yes{'b', true, 0, ""}, none{};
    // Variants are unwrapped down to the innermost value, so "v" holding "v" holding u 1 equals
    // one. In "ssv" the two leading strings do not count as the value.
    const BodyCase cases[] = {
        {"ReadOne: a variant", "v", [](Wire &b) { b.Sig("u").U32(1); }, one},
        {"Read: a variant in a variant", "v", [](Wire &b) { b.Sig("v").Sig("u").U32(1); }, one},
        {"Get: a boolean", "v", [](Wire &b) { b.Sig("b").U32(1); }, yes},
        {"a value we do not keep", "v", [](Wire &b) { b.Sig("as").U32(0); }, none},
        {"SettingChanged", "ssv",
         [](Wire &b) {
             b.Str("org.freedesktop.appearance").Str("color-scheme").Sig("v").Sig("u").U32(1);
         },
         one},
    };
    for (const BodyCase &c : cases)
        for (bool big : {false, true}) {
            std::string r = Message(big, cSignal, 3, nullptr, c.signature, c.body);
            BusMessage m;
            ASSERT_EQ(Parse(r, m), static_cast<int64>(r.size())) << c.what;
            EXPECT_EQ(m.value, c.value) << c.what << " big " << big;
        }
}

TEST(BusWire, ReadsChangedPropertiesAndStepsOverOthers) {
    std::string r = Message(
        false, cSignal, 5,
        [](Wire &w) {
            w.Field(1, "o").Str("/org/freedesktop/Notifications");
            w.Field(2, "s").Str("org.freedesktop.DBus.Properties");
            w.Field(3, "s").Str("PropertiesChanged");
        },
        "sa{sv}as",
        [](Wire &b) {
            b.Str("org.freedesktop.Notifications").Array(8, [](Wire &a) {
                // Servers comes first and has a type that is not kept, so Inhibited and Depth are
                // found only if its array of structs is stepped over exactly.
                a.Align(8).Str("Servers").Sig("a(st)").Array(
                    8, [](Wire &s) { s.Align(8).Str("one").Uint(1, 8); });
                a.Align(8).Str("Inhibited").Sig("b").U32(1);
                a.Align(8).Str("Depth").Sig("v").Sig("u").U32(3);
            });
            b.Array(4, [](Wire &s) { s.Str("Gone"); });
        });
    BusMessage m;
    ASSERT_EQ(Parse(r, m), static_cast<int64>(r.size()));
    EXPECT_EQ(m.type, cSignal);
    EXPECT_EQ(m.path, "/org/freedesktop/Notifications");
    EXPECT_EQ(m.member, "PropertiesChanged");
    // Only the leading string is collected: "Gone", from the array at the end, does not appear.
    // The assertion also guards the indexing below it.
    ASSERT_EQ(m.strings.size(), 1u);
    EXPECT_EQ(m.strings[0], "org.freedesktop.Notifications");
    ASSERT_EQ(m.properties.size(), 2u);
    EXPECT_EQ(m.properties[0].first, "Inhibited");
    EXPECT_TRUE(m.properties[0].second.boolean);
    // Depth is second because Servers was dropped, and its variant within a variant comes out as
    // the plain number 3.
    EXPECT_EQ(m.properties[1].first, "Depth");
    EXPECT_EQ(m.properties[1].second.number, 3u);
}

// The compositor's idle monitor: a watch's id ("u") and the idle time ("t").
TEST(BusWire, ReadsNumberBodies) {
    // A "t" goes into the fifth member and leaves number at 0. The constant has both halves set,
    // so a reader that kept 32 bits would give 2, and one that swapped the halves 0x200000001.
    BusValue id{'u', false, 7, ""}, idle{'t', false, 0, "", 0x1'0000'0002ull};
    const BodyCase cases[] = {
        {"AddIdleWatch's id, and WatchFired", "u", [](Wire &b) { b.U32(7); }, id},
        {"GetIdletime", "t", [](Wire &b) { b.Uint(0x1'0000'0002ull, 8); }, idle},
    };
    for (const BodyCase &c : cases)
        for (bool big : {false, true}) {
            std::string r = Message(big, cMethodReturn, 3, nullptr, c.signature, c.body);
            BusMessage m;
            ASSERT_EQ(Parse(r, m), static_cast<int64>(r.size())) << c.what;
            EXPECT_EQ(m.value, c.value) << c.what << " big " << big;
        }
    // Cut short inside the number: malformed, not a value.
    std::string r = Message(false, cMethodReturn, 3, nullptr, "t", [](Wire &b) { b.U32(2); });
    BusMessage m;
    // The body length of 4 agrees with the bytes sent, so the message is consumed whole; only the
    // "t", which needs 8 bytes, cannot be read.
    ASSERT_EQ(Parse(r, m), static_cast<int64>(r.size()));
    EXPECT_FALSE(m.HasValue());
}

TEST(BusWire, WritesAWideArgument) {
    std::string call =
        MethodCallWide(20, "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                       "org.gnome.Mutter.IdleMonitor", "AddIdleWatch", 1000, 2);
    BusMessage m;
    ASSERT_EQ(Parse(call, m), static_cast<int64>(call.size()));
    EXPECT_EQ(m.type, cMethodCall);
    // The flags are read from the raw call: the third byte is the last argument passed above.
    EXPECT_EQ(call[2], 2) << "no auto-start";
    EXPECT_EQ(m.serial, 20u);
    EXPECT_EQ(m.member, "AddIdleWatch");
    EXPECT_EQ(m.signature, "t");
    EXPECT_EQ(m.value, (BusValue{'t', false, 0, "", 1000}));
    // The body is the 8 bytes of the number, little-endian, 8-aligned.
    EXPECT_EQ(call.substr(call.size() - 8), std::string("\xe8\x03\0\0\0\0\0\0", 8));
}

struct SessionTypeCase {
    const char *type, *display;
    bool wayland;
};

TEST(BusWire, TellsAWaylandSessionFromItsOwnWord) {
    // A type that is set and not empty decides alone, so "x11" is no Wayland session even beside a
    // Wayland display. The display counts only when the type is null or empty, and an empty
    // display counts as none.
    const SessionTypeCase cases[] = {
        {"wayland", nullptr, true},   {"wayland", "", true},
        {"x11", "wayland-0", false},  {"tty", nullptr, false},
        {nullptr, "wayland-0", true}, {"", "wayland-0", true},
        {nullptr, nullptr, false},    {"", "", false},
    };
    for (const SessionTypeCase &c : cases)
        EXPECT_EQ(WaylandSession(c.type, c.display), c.wayland)
            << (c.type ? c.type : "(unset)") << " " << (c.display ? c.display : "(unset)");
}

TEST(BusWire, ListsEveryUnixAddressInOrder) {
    // The tcp entry and the unix entry with only a guid are dropped without failing the list. The
    // order of the rest matters to a client that tries them in turn, with a stale address first.
    std::vector<UnixBusAddress> all = ParseUnixBusAddresses(
        "unix:path=/tmp/stale;tcp:host=x,port=1;unix:abstract=/tmp/b,guid=1;unix:guid=2");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, "/tmp/stale");
    EXPECT_FALSE(all[0].abstract);
    EXPECT_EQ(all[1].name, "/tmp/b");
    EXPECT_TRUE(all[1].abstract);
}

TEST(BusWire, AuthenticatesWithTheUidInHexadecimalDigits) {
    // The uid is written in decimal and each digit then becomes the hexadecimal code of its
    // character: '1' is 31 and '0' is 30, so 1000 gives 31303030. The NUL before AUTH is part of
    // the protocol and is added as a separate string, since a literal would end at it.
    EXPECT_EQ(AuthExternal(1000), std::string(1, '\0') + "AUTH EXTERNAL 31303030\r\n");
    EXPECT_EQ(AuthExternal(0), std::string(1, '\0') + "AUTH EXTERNAL 30\r\n");
}

} // namespace
