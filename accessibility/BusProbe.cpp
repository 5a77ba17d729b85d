/*
 * Speaks just enough of the D-Bus wire protocol over a unix socket to put three questions to a bus
 * in one blocking call. A probe parses an address into a socket name, connects, logs in, sends its
 * calls in one batch, then cuts messages out of a growing buffer until the three replies are in.
 * Writer builds the outgoing messages, and Reader takes incoming ones apart. One deadline, fixed
 * when the probe starts, is handed down to each wait, so a slow step eats into the time of later
 * ones. A failure along the way returns a status whose answered flag is still false.
 */
#include "accessibility/BusProbe.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Replies are a few dozen bytes; anything near this is not what was asked for.
constexpr std::size_t cMaxMessage = 65536;

constexpr uint8 cMethodCall = 1, cMethodReturn = 2, cError = 3;
constexpr uint8 cNoAutoStart = 2; // a bus launcher not running means "off", not "start it"
// The sender picks the serials and a reply quotes the one it answers, so replies can be matched in
// whatever order they come. Zero is not a valid serial, and a parsed message without a reply
// serial keeps 0, so it matches none of these.
constexpr uint32 cHelloSerial = 1, cEnabledSerial = 2, cReaderSerial = 3, cAddressSerial = 4;

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Little-endian message writer.
class Writer {
public:
    // Padding is counted from the start of this Writer's own bytes, so each message and each body
    // needs a fresh Writer.
    void Align(std::size_t n) {
        while (bytes.size() % n)
            bytes.push_back('\0');
    }
    void U8(uint8 v) { bytes.push_back(static_cast<char>(v)); }
    void U32(uint32 v) {
        Align(4);
        for (int i = 0; i < 4; i++)
            bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    void Str(const char *s) {
        U32(static_cast<uint32>(strlen(s)));
        bytes.append(s);
        bytes.push_back('\0');
    }
    void Sig(const char *s) {
        U8(static_cast<uint8>(strlen(s)));
        bytes.append(s);
        bytes.push_back('\0');
    }
    // A header field is a struct on an 8-byte boundary: the code, then a variant made of a
    // one-character signature and the value. A value of type g has a one-byte length and the other
    // strings a four-byte one, hence the branch.
    void Field(uint8 code, const char *type, const char *value) {
        Align(8);
        U8(code);
        Sig(type);
        if (type[0] == 'g')
            Sig(value);
        else
            Str(value);
    }
    std::string bytes;
};

// The body is built first because the header states its length. It can be laid out from offset 0
// by itself, since the header is padded to a multiple of 8 before the two are joined. Pass arg2
// only together with arg1: without arg1 no signature field is written.
std::string MethodCall(uint32 serial, const char *destination, const char *path,
                       const char *interface, const char *member, const char *arg1 = nullptr,
                       const char *arg2 = nullptr) {
    Writer body;
    if (arg1)
        body.Str(arg1);
    if (arg2)
        body.Str(arg2);
    Writer m;
    m.U8('l');
    m.U8(cMethodCall);
    m.U8(strcmp(destination, "org.freedesktop.DBus") != 0 ? cNoAutoStart : 0);
    m.U8(1);
    m.U32(static_cast<uint32>(body.bytes.size()));
    m.U32(serial);
    m.U32(0); // the fields' length, patched below
    std::size_t fieldsStart = m.bytes.size();
    m.Field(1, "o", path);
    m.Field(2, "s", interface);
    m.Field(3, "s", member);
    m.Field(6, "s", destination);
    if (arg1)
        m.Field(8, "g", arg2 ? "ss" : "s");
    // Measured before the final padding, which this length must not include. Its place, offset 12,
    // follows four single bytes, the body length and the serial (4 + 4 + 4).
    uint32 fieldsLength = static_cast<uint32>(m.bytes.size() - fieldsStart);
    for (int i = 0; i < 4; i++)
        m.bytes[12 + i] = static_cast<char>((fieldsLength >> (8 * i)) & 0xff);
    m.Align(8);
    return m.bytes + body.bytes;
}

// Bounds-checked reader of one message in either byte order.
class Reader {
public:
    Reader(const uint8 *d, std::size_t n, bool big) : data(d), size(n), bigEndian(big) {}
    // Rounds at up to a multiple of n: for n = 8, 17 becomes 24 and 24 stays. It refuses to go
    // past the end, which keeps at within size, so that size - at in the other methods cannot wrap
    // around.
    bool Align(std::size_t n) {
        std::size_t to = (at + n - 1) / n * n;
        if (to > size)
            return false;
        at = to;
        return true;
    }
    bool U8(uint8 &v) {
        if (at >= size)
            return false;
        v = data[at++];
        return true;
    }
    bool U32(uint32 &v) {
        if (!Align(4) || size - at < 4)
            return false;
        const uint8 *p = data + at;
        v = bigEndian ? (uint32{p[0]} << 24 | uint32{p[1]} << 16 | uint32{p[2]} << 8 | p[3])
                      : (uint32{p[3]} << 24 | uint32{p[2]} << 16 | uint32{p[1]} << 8 | p[0]);
        at += 4;
        return true;
    }
    // A string of length len and its NUL.
    bool Bytes(std::size_t len, std::string &s) {
        // The >= leaves room for the NUL: with 5 bytes left, len may be at most 4. Comparing with
        // what remains, instead of adding len to at, cannot overflow on a huge length.
        if (len >= size - at || data[at + len] != 0)
            return false;
        s.assign(reinterpret_cast<const char *>(data + at), len);
        at += len + 1;
        return true;
    }
    bool Str(std::string &s) {
        uint32 len = 0;
        return U32(len) && Bytes(len, s);
    }
    bool Sig(std::string &s) {
        uint8 len = 0;
        return U8(len) && Bytes(len, s);
    }
    std::size_t at = 0;

private:
    const uint8 *data;
    std::size_t size;
    bool bigEndian;
};

// Reads the one header field's variant; only the reply serial and the
// signature are kept.
bool ReadField(Reader &r, BusMessage &out) {
    uint8 code = 0;
    std::string type, text;
    if (!r.Align(8) || !r.U8(code) || !r.Sig(type) || type.size() != 1)
        return false;
    switch (type[0]) {
    case 'u': {
        uint32 v = 0;
        if (!r.U32(v))
            return false;
        if (code == 5)
            out.replySerial = v;
        return true;
    }
    // Read only to move past them to the next field.
    case 's':
    case 'o':
        return r.Str(text);
    case 'g':
        if (!r.Sig(text))
            return false;
        if (code == 8)
            out.signature = text;
        return true;
    // The length of another type is not known here, so the next field could not be found; the
    // whole message is rejected.
    default:
        return false;
    }
}

// Needs the signature, so the header fields must be read first. A body that does not fit its
// signature is no parse error: hasValue stays false and Exchange takes the reply as "no". A true
// variant is the bytes 1, 'b', 0, one byte of padding, then a four-byte 1 at offset 4.
void ReadBody(Reader &r, BusMessage &out) {
    if (out.signature == "v") {
        std::string inner;
        uint32 v = 0;
        if (r.Sig(inner) && inner == "b" && r.U32(v) && v <= 1) {
            out.boolValue = v == 1;
            out.hasValue = true;
        }
    } else if (out.signature == "s") {
        if (r.Str(out.stringValue))
            out.hasValue = true;
    }
}

using Deadline = std::chrono::steady_clock::time_point;

// Clamped at 0 because poll takes a negative timeout as "wait forever". Past the deadline, poll
// still looks once without waiting.
int MillisecondsLeft(Deadline deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// After a signal the time left is worked out anew, so interruptions do not lengthen the wait. A
// descriptor that reports a hang-up or an error without the wanted event gives false.
bool WaitFor(int fd, short events, Deadline deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, MillisecondsLeft(deadline));
        if (n > 0)
            return (p.revents & events) != 0;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// The socket is non-blocking, so send may take only a part; done marks where to resume. With
// MSG_NOSIGNAL a peer that has closed gives an error return instead of SIGPIPE, which by default
// ends the process.
bool SendAll(int fd, const std::string &bytes, Deadline deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Appends what arrives before the deadline; false on end, error or timeout.
bool Receive(int fd, std::string &into, Deadline deadline) {
    if (!WaitFor(fd, POLLIN, deadline))
        return false;
    char chunk[4096];
    ssize_t n;
    do
        n = recv(fd, chunk, sizeof chunk, 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    into.append(chunk, static_cast<std::size_t>(n));
    // Bounds the buffer, so a peer that keeps sending cannot make it grow without end.
    return into.size() <= cMaxMessage * 2;
}

// The caller owns the returned descriptor and must close it; on -1 nothing is left open.
int Connect(const UnixBusAddress &address, Deadline deadline) {
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::size_t offset = address.abstract ? 1 : 0;
    // With Linux's 108-byte sun_path, a path may have 107 bytes, leaving one for its NUL, and an
    // abstract name 106, next to its leading NUL.
    if (address.name.empty() || address.name.size() + offset >= sizeof sa.sun_path)
        return -1;
    memcpy(sa.sun_path + offset, address.name.data(), address.name.size());
    // The kernel counts each byte within this length as part of an abstract name, so a trailing
    // NUL there would name a different socket. A path includes its terminator.
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                              address.name.size() + (address.abstract ? 0 : 1));
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr *>(&sa), length) == 0)
        return fd;
    if (errno == EINPROGRESS || errno == EAGAIN) {
        int error = 0;
        socklen_t errorLength = sizeof error;
        if (WaitFor(fd, POLLOUT, deadline) &&
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 && error == 0)
            return fd;
    }
    close(fd);
    return -1;
}

AccessibilityStatus Exchange(int fd, Deadline deadline) {
    AccessibilityStatus status;
    // EXTERNAL authentication names our user id in hexadecimal ASCII.
    std::string uid = std::to_string(getuid());
    // The protocol opens with a single NUL byte. It is built apart because a literal that starts
    // with a NUL would convert to an empty string.
    std::string auth = std::string(1, '\0') + "AUTH EXTERNAL ";
    static const char hex[] = "0123456789abcdef";
    // User id 1000 is sent as 31303030: the character code of each digit in two hex digits.
    for (char c : uid) {
        auth.push_back(hex[static_cast<unsigned char>(c) >> 4]);
        auth.push_back(hex[static_cast<unsigned char>(c) & 15]);
    }
    auth += "\r\n";
    if (!SendAll(fd, auth, deadline))
        return status;
    std::string in;
    std::size_t lineEnd;
    while ((lineEnd = in.find("\r\n")) == std::string::npos)
        if (in.size() > 512 || !Receive(fd, in, deadline))
            return status;
    // The server is due to stay silent between its OK line and our BEGIN, so bytes after the line
    // mean the peer is not following the protocol.
    if (in.compare(0, 3, "OK ") != 0 || lineEnd + 2 != in.size())
        return status;
    in.clear();

    // Hello must be the first call on a bus connection. The others follow without waiting for its
    // reply, which saves round trips.
    std::string out = "BEGIN\r\n";
    out += MethodCall(cHelloSerial, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                      "org.freedesktop.DBus", "Hello");
    out += MethodCall(cEnabledSerial, "org.a11y.Bus", "/org/a11y/bus",
                      "org.freedesktop.DBus.Properties", "Get", "org.a11y.Status", "IsEnabled");
    out += MethodCall(cReaderSerial, "org.a11y.Bus", "/org/a11y/bus",
                      "org.freedesktop.DBus.Properties", "Get", "org.a11y.Status",
                      "ScreenReaderEnabled");
    out +=
        MethodCall(cAddressSerial, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    if (!SendAll(fd, out, deadline))
        return status;

    bool gotEnabled = false, gotReader = false, gotAddress = false;
    while (!(gotEnabled && gotReader && gotAddress)) {
        BusMessage m;
        long length = ParseBusMessage(reinterpret_cast<const uint8 *>(in.data()), in.size(), m);
        if (length < 0)
            return status;
        if (length == 0) {
            if (!Receive(fd, in, deadline))
                return status;
            continue;
        }
        // Only the parsed message is removed, as the buffer may already hold the next one or a
        // part of it. The message keeps its own copies of the strings, so it stays valid after
        // this.
        in.erase(0, static_cast<std::size_t>(length));
        // Signals may arrive between the replies and are skipped. The reply to Hello gets past
        // this test but matches no serial below.
        if (m.type != cMethodReturn && m.type != cError)
            continue;
        // An error (no launcher, no such property) answers "no".
        bool ok = m.type == cMethodReturn && m.hasValue;
        if (m.replySerial == cEnabledSerial) {
            gotEnabled = true;
            status.enabled = ok && m.signature == "v" && m.boolValue;
        } else if (m.replySerial == cReaderSerial) {
            gotReader = true;
            status.screenReader = ok && m.signature == "v" && m.boolValue;
        } else if (m.replySerial == cAddressSerial) {
            gotAddress = true;
            if (ok && m.signature == "s")
                status.busAddress = m.stringValue;
        }
    }
    // Reached only when all three replies are in; the early returns above leave it false.
    status.answered = true;
    return status;
}

} // namespace

// Takes the first path or abstract key of a unix entry and undoes the percent escapes:
// "unix:guid=1,path=/tmp/a%20b" gives the path "/tmp/a b". Other keys are passed over. On false,
// out is untouched.
bool ParseUnixBusAddress(const char *address, UnixBusAddress &out) {
    if (!address)
        return false;
    // Several addresses may be given, separated by ';': the first usable one wins.
    const char *entry = address;
    while (*entry) {
        const char *end = strchr(entry, ';');
        std::string one(entry, end ? static_cast<std::size_t>(end - entry) : strlen(entry));
        // Advanced before the checks, so that giving up on an entry goes on with the next one.
        entry = end ? end + 1 : entry + one.size();
        if (one.compare(0, 5, "unix:") != 0)
            continue;
        std::size_t at = 5;
        while (at < one.size()) {
            std::size_t comma = one.find(',', at);
            if (comma == std::string::npos)
                comma = one.size();
            std::string pair = one.substr(at, comma - at);
            at = comma + 1;
            std::size_t eq = pair.find('=');
            if (eq == std::string::npos)
                break;
            std::string key = pair.substr(0, eq), value;
            bool valid = true;
            for (std::size_t i = eq + 1; i < pair.size(); i++) {
                if (pair[i] != '%') {
                    value.push_back(pair[i]);
                    continue;
                }
                int hi = i + 2 < pair.size() ? HexValue(pair[i + 1]) : -1;
                int lo = i + 2 < pair.size() ? HexValue(pair[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    valid = false;
                    break;
                }
                value.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
            }
            // Ends this entry only, not the whole search. An escaped NUL is refused because it
            // would cut a socket path short.
            if (!valid || value.empty() || value.find('\0') != std::string::npos)
                break;
            if (key == "path" || key == "abstract") {
                out.name = value;
                out.abstract = key == "abstract";
                return true;
            }
        }
    }
    return false;
}

// Use out only when the result is positive: after 0 or -1 it may be partly filled. Calling again
// with the same bytes and more behind them starts from scratch.
long ParseBusMessage(const uint8 *data, std::size_t size, BusMessage &out) {
    out = BusMessage{};
    if (size < 16)
        return 0;
    if ((data[0] != 'l' && data[0] != 'B') || data[3] != 1)
        return -1;
    Reader head(data, 16, data[0] == 'B');
    uint8 skip = 0;
    uint32 bodyLength = 0, serial = 0, fieldsLength = 0;
    // Reads bytes 0 and 1; the next read then aligns from 2 to 4, which skips the flags and the
    // version checked above.
    head.U8(skip);
    head.U8(out.type);
    head.U32(bodyLength);
    head.U32(serial);
    head.U32(fieldsLength);
    if (bodyLength > cMaxMessage || fieldsLength > cMaxMessage)
        return -1;
    std::size_t fieldsEnd = 16 + std::size_t{fieldsLength};
    // The fields are padded to 8 before the body, but the body has no padding after it: 61 bytes
    // of fields end at 77, the body starts at 80, and with 8 bytes of body the total is 88.
    std::size_t total = (fieldsEnd + 7) / 8 * 8 + bodyLength;
    if (total > cMaxMessage)
        return -1;
    if (size < total)
        return 0;
    // Starts at the message's first byte, not at the fields, because alignment is counted from
    // there.
    Reader fields(data, fieldsEnd, data[0] == 'B');
    fields.at = 16;
    while (fields.at < fieldsEnd)
        if (!ReadField(fields, out))
            return -1;
    // The body starts on a multiple of 8, so alignment counted from its own start comes out the
    // same.
    Reader body(data + (fieldsEnd + 7) / 8 * 8, bodyLength, data[0] == 'B');
    ReadBody(body, out);
    return static_cast<long>(total);
}

static AccessibilityStatus Probe(const UnixBusAddress &unixAddress, int timeoutMs) {
    // The steady clock keeps the deadline right when the system time is changed.
    Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int fd = Connect(unixAddress, deadline);
    if (fd < 0)
        return {};
    AccessibilityStatus status = Exchange(fd, deadline);
    close(fd);
    return status;
}

AccessibilityStatus ProbeAccessibilityStatusAt(const char *address, int timeoutMs) {
    UnixBusAddress unixAddress;
    if (!ParseUnixBusAddress(address, unixAddress))
        return {};
    return Probe(unixAddress, timeoutMs);
}

AccessibilityStatus ProbeAccessibilityStatus(int timeoutMs) {
    // A variable that is set but empty or unusable also ends here, with an unanswered status; the
    // fallback below is only for an unset one.
    if (const char *address = getenv("DBUS_SESSION_BUS_ADDRESS"))
        return ProbeAccessibilityStatusAt(address, timeoutMs);
    // Where systemd's user session puts it when nobody says so.
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    // Filled in directly, without the address parser, so a '%' or ',' in the directory name is
    // taken literally.
    UnixBusAddress unixAddress;
    unixAddress.name = std::string(runtime) + "/bus";
    return Probe(unixAddress, timeoutMs);
}
