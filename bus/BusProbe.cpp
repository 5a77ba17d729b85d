/*
 * Finds Unix socket addresses in a D-Bus address list, connects to one of them, and builds and
 * decodes the small messages of the D-Bus wire protocol. Outgoing calls go through Writer, which
 * appends little-endian values to a byte string; the body is written first on its own, then joined
 * behind a header by Call. Incoming bytes go to ParseBusMessage, which reads the fixed header,
 * then the header fields, then the body, each through a bounds-checked Reader. Type signatures are
 * validated by TypeEnd before a value is read by them, because the value readers index the
 * signature without checking it again. Sending and receiving are left to the caller; the socket is
 * non-blocking and waits are limited by a deadline.
 */
#include "bus/BusProbe.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace bus {

namespace {

// Our replies and signals are a few hundred bytes; anything near this is not
// what was asked for.
constexpr std::size_t cMaxMessage = 65536;
// The wire format's own bounds on nesting.
constexpr int cMaxDepth = 32, cMaxVariantDepth = 64;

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
    // Padding is counted from the start of bytes, so a Writer's content must end up at an
    // 8-aligned offset of the message for its alignment to hold. With 13 bytes written, Align(8)
    // adds three zeros.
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
    void U64(uint64 v) {
        Align(8);
        for (int i = 0; i < 8; i++)
            bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    // The length excludes the closing NUL: "ab" becomes 2, 0, 0, 0, 'a', 'b', 0.
    void Str(const std::string &s) {
        U32(static_cast<uint32>(s.size()));
        bytes += s;
        bytes.push_back('\0');
    }
    // Unlike Str, the length is a single byte, so nothing longer than 255 characters may be
    // passed, and no alignment is needed.
    void Sig(const std::string &s) {
        U8(static_cast<uint8>(s.size()));
        bytes += s;
        bytes.push_back('\0');
    }
    // One header field is a struct of a code and a variant, hence the 8-byte start and the type
    // signature before the value. With a one-letter type the code and signature take four bytes,
    // so the string length that follows is already aligned.
    void Field(uint8 code, const char *type, const std::string &value) {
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

// Bounds-checked reader of one message in either byte order; offsets count
// from the start of what it was given, which is 8-aligned in the message.
class Reader {
public:
    Reader(const uint8 *d, std::size_t n, bool big) : data(d), size(n), bigEndian(big) {}
    // Rounds up to a multiple of n: at 13 with n 8 gives 20 / 8 * 8 = 16. Padding must lie inside
    // the data and be zero, as the format demands. Here and in the other readers a false result
    // may leave the position already moved, so reading must stop at the first failure.
    bool Align(std::size_t n) {
        std::size_t to = (at + n - 1) / n * n;
        if (to > size)
            return false;
        for (; at < to; at++)
            if (data[at] != 0)
                return false;
        return true;
    }
    // The position never passes size, so size - at cannot wrap; comparing at + n with size instead
    // could overflow for a large n.
    bool Skip(std::size_t alignment, std::size_t n) {
        if (!Align(alignment) || size - at < n)
            return false;
        at += n;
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
    // The halves are read in message order and only then joined by byte order. After Align(8) the
    // alignment inside U32 changes nothing.
    bool U64(uint64 &v) {
        uint32 first = 0, second = 0;
        if (!Align(8) || !U32(first) || !U32(second))
            return false;
        v = bigEndian ? (uint64{first} << 32 | second) : (uint64{second} << 32 | first);
        return true;
    }
    // A string of length len and its NUL.
    bool Bytes(std::size_t len, std::string &s) {
        // Requires len to be less than what remains, not equal to it, so that the NUL at data[at +
        // len] is still within bounds.
        if (at >= size || len >= size - at || data[at + len] != 0)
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
    const uint8 *data;
    std::size_t size;
    bool bigEndian;
};

// The test for zero is needed because strchr also finds the terminating NUL of its string.
bool IsBasic(char c) {
    return c && strchr("ybnqiuxtdhsog", c) != nullptr;
}

// Strings, object paths and arrays fall under the default because they begin with a 32-bit length.
// A signature and a variant begin with a one-byte length, so they need no padding.
std::size_t Alignment(char c) {
    switch (c) {
    case 'y':
    case 'g':
    case 'v':
        return 1;
    case 'n':
    case 'q':
        return 2;
    case 'x':
    case 't':
    case 'd':
    case '(':
    case '{':
        return 8;
    default:
        return 4;
    }
}

// The end of the single complete type starting at pos; npos when invalid.
std::size_t TypeEnd(const std::string &sig, std::size_t pos, int arrays = 0, int structs = 0) {
    // Running off the end counts as invalid, which covers an empty signature and an array without
    // an element type.
    if (pos >= sig.size())
        return std::string::npos;
    char c = sig[pos];
    if (IsBasic(c) || c == 'v')
        return pos + 1;
    if (c == 'a') {
        if (arrays >= cMaxDepth)
            return std::string::npos;
        // A dict entry is accepted only directly after 'a', with a basic key and exactly one value
        // type. For "a{sv}as" from 0, the key is at 2, the value type ends at 4 where '}' stands,
        // and the result is 5. A '{' elsewhere reaches the last return and is invalid.
        if (pos + 1 < sig.size() && sig[pos + 1] == '{') {
            if (structs >= cMaxDepth || pos + 2 >= sig.size() || !IsBasic(sig[pos + 2]))
                return std::string::npos;
            std::size_t end = TypeEnd(sig, pos + 3, arrays + 1, structs + 1);
            if (end == std::string::npos || end >= sig.size() || sig[end] != '}')
                return std::string::npos;
            return end + 1;
        }
        return TypeEnd(sig, pos + 1, arrays + 1, structs);
    }
    if (c == '(') {
        if (structs >= cMaxDepth)
            return std::string::npos;
        std::size_t at = pos + 1;
        // An empty struct is refused. This also guarantees that an array element takes up at least
        // one byte, so the loop over elements in SkipValue must advance.
        if (at < sig.size() && sig[at] == ')')
            return std::string::npos;
        while (at < sig.size() && sig[at] != ')') {
            at = TypeEnd(sig, at, arrays, structs + 1);
            if (at == std::string::npos)
                return at;
        }
        return at < sig.size() ? at + 1 : std::string::npos;
    }
    return std::string::npos;
}

// Rejects both the empty signature, where npos differs from 0, and several types in a row: "ss"
// ends at 1, not 2.
bool IsSingleType(const std::string &sig) {
    return TypeEnd(sig, 0) == sig.size();
}

// Steps over one value of the single complete type at sig[pos]; pos moves past it.
bool SkipValue(Reader &r, const std::string &sig, std::size_t &pos, int variants) {
    char c = sig[pos++];
    std::string text;
    switch (c) {
    case 'y':
        return r.Skip(1, 1);
    case 'n':
    case 'q':
        return r.Skip(2, 2);
    case 'b': {
        uint32 v = 0;
        return r.U32(v) && v <= 1;
    }
    case 'i':
    case 'u':
    case 'h':
        return r.Skip(4, 4);
    case 'x':
    case 't':
    case 'd':
        return r.Skip(8, 8);
    case 's':
    case 'o':
        return r.Str(text);
    case 'g':
        return r.Sig(text);
    case 'v': {
        std::size_t inner = 0;
        // The signature inside the message is unchecked input, so it is validated before it steers
        // the recursion, with its own position apart from the outer one.
        if (variants >= cMaxVariantDepth || !r.Sig(text) || !IsSingleType(text))
            return false;
        return SkipValue(r, text, inner, variants + 1);
    }
    case 'a': {
        uint32 length = 0;
        // Taken up front because the element type must be stepped over even when the array is
        // empty and no element is visited.
        std::size_t elementEnd = TypeEnd(sig, pos - 1); // the whole array's
        // The length does not count the padding before the first element, so that padding is
        // consumed before the end is computed. It is present for an empty array too.
        if (elementEnd == std::string::npos || !r.U32(length) || !r.Align(Alignment(sig[pos])) ||
            length > r.size - r.at)
            return false;
        std::size_t end = r.at + length;
        while (r.at < end) {
            // Every element is read by the same part of the signature, so each pass starts again
            // from a copy of pos.
            std::size_t element = pos;
            if (!SkipValue(r, sig, element, variants))
                return false;
        }
        pos = elementEnd;
        // The last element must finish exactly at the declared end; one that runs over it makes
        // the array malformed.
        return r.at == end;
    }
    case '(':
    case '{': {
        char close = c == '(' ? ')' : '}';
        if (!r.Align(8))
            return false;
        while (pos < sig.size() && sig[pos] != close)
            if (!SkipValue(r, sig, pos, variants))
                return false;
        pos++;
        return true;
    }
    default:
        return false;
    }
}

// A basic value, with nested variants unwrapped; others are stepped over.
bool ReadValue(Reader &r, const std::string &sig, BusValue &out, int variants = 0) {
    std::string inner;
    std::size_t pos = 0;
    if (sig == "v") {
        if (variants >= cMaxVariantDepth || !r.Sig(inner) || !IsSingleType(inner))
            return false;
        return ReadValue(r, inner, out, variants + 1);
    }
    BusValue v;
    if (sig == "b") {
        uint32 n = 0;
        if (!r.U32(n) || n > 1)
            return false;
        v.type = 'b';
        v.boolean = n == 1;
    } else if (sig == "u") {
        if (!r.U32(v.number))
            return false;
        v.type = 'u';
    } else if (sig == "t") {
        if (!r.U64(v.wide))
            return false;
        v.type = 't';
    } else if (sig == "s") {
        if (!r.Str(v.text))
            return false;
        v.type = 's';
    } else {
        return SkipValue(r, sig, pos, variants);
    }
    out = v;
    return true;
}

// The header field's variant: the ones we keep, checked; any other code's skipped.
bool ReadField(Reader &r, BusMessage &out) {
    uint8 code = 0;
    std::string type;
    if (!r.Align(8) || !r.U8(code) || !r.Sig(type) || !IsSingleType(type))
        return false;
    // Indexed by field code, giving the one type accepted for it. Code 0 is invalid, and codes
    // from 10 up lie outside the table and are skipped whatever their type.
    static const char expected[] = {0, 'o', 's', 's', 's', 'u', 's', 's', 'g', 'u'};
    if (code == 0)
        return false;
    if (code >= sizeof expected) {
        std::size_t pos = 0;
        // The count starts at 1 because the field's own value is already inside a variant.
        return SkipValue(r, type, pos, 1);
    }
    if (type.size() != 1 || type[0] != expected[code])
        return false;
    std::string text;
    uint32 number = 0;
    switch (type[0]) {
    case 'u':
        if (!r.U32(number))
            return false;
        // Code 9 is also a number but is read only to move past it, as are the strings of codes 6
        // and 7.
        if (code == 5)
            out.replySerial = number;
        return true;
    case 'g':
        return r.Sig(out.signature);
    default:
        if (!r.Str(text))
            return false;
        if (code == 1)
            out.path = text;
        else if (code == 2)
            out.interface = text;
        else if (code == 3)
            out.member = text;
        else if (code == 4)
            out.errorName = text;
        return true;
    }
}

// Bodies we do not read are left alone: the header says what they are.
void ReadBody(Reader &r, BusMessage &out) {
    const std::string &sig = out.signature;
    BusValue value;
    std::string text;
    if (sig == "s" || sig == "u" || sig == "t" || sig == "v") {
        if (ReadValue(r, sig, value))
            out.value = value;
    } else if (sig == "ssv") {
        std::string a, b;
        if (r.Str(a) && r.Str(b) && ReadValue(r, "v", value)) {
            out.strings = {a, b};
            out.value = value;
        }
    } else if (sig == "sa{sv}as") {
        uint32 length = 0;
        if (!r.Str(text) || !r.U32(length) || !r.Align(8) || length > r.size - r.at)
            return;
        std::size_t end = r.at + length;
        std::vector<std::pair<std::string, BusValue>> properties;
        while (r.at < end) {
            std::string name;
            BusValue v;
            if (!r.Align(8) || !r.Str(name) || !ReadValue(r, "v", v))
                return;
            if (v.type)
                properties.emplace_back(name, v);
        }
        if (r.at != end)
            return;
        out.strings = {text};
        out.properties = std::move(properties);
    }
}

// The time left is computed again after an interrupting signal, so repeated signals cannot stretch
// the wait. An error or hang-up without the requested event counts as failure.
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

} // namespace

// Addresses are returned in list order, at most one per entry. For
// "tcp:host=x;unix:path=/run/a%20b" the first entry is passed over and the second gives "/run/a
// b". Null or empty input gives an empty list.
std::vector<UnixBusAddress> ParseUnixBusAddresses(const char *address) {
    std::vector<UnixBusAddress> found;
    if (!address)
        return found;
    const char *entry = address;
    while (*entry) {
        const char *end = strchr(entry, ';');
        std::string one(entry, end ? static_cast<std::size_t>(end - entry) : strlen(entry));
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
            // A malformed pair ends its own entry without a result; later entries are still tried.
            // Well-formed pairs with other keys are passed over until path or abstract turns up.
            if (eq == std::string::npos)
                break;
            std::string key = pair.substr(0, eq), value;
            bool valid = true;
            for (std::size_t i = eq + 1; i < pair.size(); i++) {
                if (pair[i] != '%') {
                    value.push_back(pair[i]);
                    continue;
                }
                // Both digits must exist, so a '%' too near the end is invalid. In "%20" the
                // digits give 2 * 16 + 0 = 32, a space; the loop's own increment then steps past
                // the second digit.
                int hi = i + 2 < pair.size() ? HexValue(pair[i + 1]) : -1;
                int lo = i + 2 < pair.size() ? HexValue(pair[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    valid = false;
                    break;
                }
                value.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
            }
            if (!valid || value.empty() || value.find('\0') != std::string::npos)
                break;
            if (key == "path" || key == "abstract") {
                found.push_back({value, key == "abstract"});
                break;
            }
        }
    }
    return found;
}

// Takes the first usable address; out is left untouched when there is none.
bool ParseUnixBusAddress(const char *address, UnixBusAddress &out) {
    std::vector<UnixBusAddress> all = ParseUnixBusAddresses(address);
    if (all.empty())
        return false;
    out = all.front();
    return true;
}

// Returns the bytes the message occupies, 0 when more input is needed, or -1 when it is malformed
// or too large. Calling again with a longer buffer from the same start is expected after 0. The
// contents of out are complete only for a positive result, since type and serial are filled in
// before the size is known to suffice.
int64 ParseBusMessage(const uint8 *data, std::size_t size, BusMessage &out) {
    out = BusMessage{};
    if (size < 16)
        return 0;
    if ((data[0] != 'l' && data[0] != 'B') || data[3] != 1)
        return -1;
    Reader head(data, 16, data[0] == 'B');
    uint8 skip = 0;
    uint32 bodyLength = 0, fieldsLength = 0;
    head.U8(skip);
    head.U8(out.type);
    head.U8(skip);
    head.U8(skip);
    head.U32(bodyLength);
    head.U32(out.serial);
    head.U32(fieldsLength);
    // Both lengths are bounded before they are added, so the sums below cannot overflow.
    if (bodyLength > cMaxMessage || fieldsLength > cMaxMessage)
        return -1;
    std::size_t fieldsEnd = 16 + std::size_t{fieldsLength};
    // The fields are padded to 8 bytes before the body, and the body itself is not padded. Fields
    // of 61 bytes end at 77, the body starts at 80, and with 8 bytes of body the total is 88.
    std::size_t total = (fieldsEnd + 7) / 8 * 8 + bodyLength;
    if (total > cMaxMessage)
        return -1;
    if (size < total)
        return 0;
    // Given the message from its first byte, not from the fields, so that offsets and alignment
    // agree; reading then starts after the fixed 16 bytes.
    Reader fields(data, fieldsEnd, data[0] == 'B');
    fields.at = 16;
    while (fields.at < fieldsEnd)
        if (!ReadField(fields, out))
            return -1;
    Reader body(data + (fieldsEnd + 7) / 8 * 8, bodyLength, data[0] == 'B');
    ReadBody(body, out);
    return static_cast<int64>(total);
}

namespace {

// The signature must describe what body holds, as nothing here compares them. The body's own
// alignment survives the joining because the header is padded to 8 bytes.
std::string Call(uint32 serial, const char *destination, const char *path, const char *interface,
                 const char *member, const std::string &signature, const Writer &body,
                 uint8 flags) {
    Writer m;
    m.U8('l');
    m.U8(cMethodCall);
    m.U8(flags);
    m.U8(1);
    m.U32(static_cast<uint32>(body.bytes.size()));
    m.U32(serial);
    m.U32(0); // the fields' length, patched below
    std::size_t fieldsStart = m.bytes.size();
    m.Field(1, "o", path);
    m.Field(2, "s", interface);
    m.Field(3, "s", member);
    m.Field(6, "s", destination);
    if (!signature.empty())
        m.Field(8, "g", signature);
    // Measured before the final padding, which the format leaves out of the fields' length. The
    // value goes to bytes 12 to 15, where the placeholder was written.
    uint32 fieldsLength = static_cast<uint32>(m.bytes.size() - fieldsStart);
    for (int i = 0; i < 4; i++)
        m.bytes[12 + i] = static_cast<char>((fieldsLength >> (8 * i)) & 0xff);
    m.Align(8);
    return m.bytes + body.bytes;
}

} // namespace

std::string MethodCall(uint32 serial, const char *destination, const char *path,
                       const char *interface, const char *member,
                       const std::vector<std::string> &args, uint8 flags) {
    Writer body;
    for (const std::string &arg : args)
        body.Str(arg);
    // One 's' per argument: two give "ss". Without arguments the signature is empty and Call omits
    // its field.
    return Call(serial, destination, path, interface, member, std::string(args.size(), 's'), body,
                flags);
}

std::string MethodCallWide(uint32 serial, const char *destination, const char *path,
                           const char *interface, const char *member, uint64 arg, uint8 flags) {
    Writer body;
    body.U64(arg);
    return Call(serial, destination, path, interface, member, "t", body, flags);
}

// The leading zero byte must be the first thing sent on the connection. User 1000 becomes
// "31303030", since '1' is 0x31 and '0' is 0x30.
std::string AuthExternal(uint32 uid) {
    // The user id in decimal, then each digit as two hexadecimal ASCII digits.
    std::string decimal = std::to_string(uid);
    std::string auth = std::string(1, '\0') + "AUTH EXTERNAL ";
    static const char hex[] = "0123456789abcdef";
    for (char c : decimal) {
        auth.push_back(hex[static_cast<unsigned char>(c) >> 4]);
        auth.push_back(hex[static_cast<unsigned char>(c) & 15]);
    }
    return auth + "\r\n";
}

int MillisecondsLeft(Deadline deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    // Clamped at zero because poll takes a negative timeout as waiting forever. Fractions are cut
    // off, so less than a millisecond left counts as none.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Returns a connected, non-blocking descriptor that the caller must close, or -1.
int ConnectUnix(const UnixBusAddress &address, Deadline deadline) {
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::size_t offset = address.abstract ? 1 : 0;
    // Leaves room for one extra byte: the NUL after a path or the one before an abstract name.
    if (address.name.empty() || address.name.size() + offset >= sizeof sa.sun_path)
        return -1;
    memcpy(sa.sun_path + offset, address.name.data(), address.name.size());
    // An abstract name is delimited by this length alone, so a counted trailing NUL would become
    // part of the name. With a two-byte family, abstract "bus1" gives 2 + 1 + 4 = 7, and path
    // "/tmp/b" gives 2 + 6 + 1 = 9.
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

} // namespace bus
