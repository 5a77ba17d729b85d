// Reading an administrator's window icon from a PAM file.

#include "files/IconFile.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// The largest file worth reading: every image at the largest side.
constexpr size_t cLargestFile = cMostIconImages * (cLargestIconSide * cLargestIconSide * 4 + 256);

// The zeros stand for fields the header never gave: a missing MAXVAL or WIDTH stays 0 and is
// refused by the parser's checks.
struct Header {
    uint32 width = 0, height = 0, depth = 0, maxval = 0;
    std::string tupltype;
};

// One header from P7 to ENDHDR at pos; pos then stands on the first pixel byte.
bool ReadHeader(const std::string &bytes, size_t &pos, Header &header, std::string &why) {
    // With fewer than three bytes left, compare sees a shorter text and reports a mismatch, so a
    // stub at the end is refused too.
    if (bytes.compare(pos, 3, "P7\n") != 0) {
        why = "no PAM image (P7) at byte " + std::to_string(pos);
        return false;
    }
    pos += 3;
    for (;;) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) {
            why = "PAM header without ENDHDR";
            return false;
        }
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string key, value;
        fields >> key >> value;
        if (key == "ENDHDR")
            return true;
        // strtoul alone is too lenient: it gives 0 for an empty text, stops quietly at the x of
        // "12x" and turns "-1" into a huge value. The empty, rest and range tests catch these;
        // errno is cleared first because success does not reset it.
        auto number = [&](uint32 &to) {
            char *rest = nullptr;
            errno = 0;
            unsigned long n = std::strtoul(value.c_str(), &rest, 10);
            if (value.empty() || *rest || errno || n > 0xFFFF) {
                why = "PAM header: bad " + key + " '" + value + "'";
                return false;
            }
            to = static_cast<uint32>(n);
            return true;
        };
        // An unknown key is skipped without error, and a repeated key overwrites the earlier
        // value.
        bool ok = key == "WIDTH"      ? number(header.width)
                  : key == "HEIGHT"   ? number(header.height)
                  : key == "DEPTH"    ? number(header.depth)
                  : key == "MAXVAL"   ? number(header.maxval)
                  : key == "TUPLTYPE" ? (header.tupltype = value, true)
                                      : true;
        if (!ok)
            return false;
    }
}

} // namespace

std::vector<IconImage> ParseIconImages(const std::string &bytes, std::string &why) {
    std::vector<IconImage> images;
    size_t pos = 0;
    while (pos < bytes.size()) {
        // Writers may leave white space between images.
        if (std::isspace(static_cast<unsigned char>(bytes[pos]))) {
            ++pos;
            continue;
        }
        Header h;
        if (!ReadHeader(bytes, pos, h, why))
            return {};
        // The name and the depth must agree, because the pixel loop steps by depth and reads a
        // fourth byte only when alpha is set.
        const bool alpha = h.tupltype == "RGB_ALPHA" && h.depth == 4;
        if (!alpha && !(h.tupltype == "RGB" && h.depth == 3)) {
            why = "PAM image of TUPLTYPE '" + h.tupltype + "' and DEPTH " +
                  std::to_string(h.depth) + ": RGB_ALPHA (4) or RGB (3) wanted";
            return {};
        }
        // With 255 as the maximum each sample is one byte and goes into the pixel unscaled.
        if (h.maxval != 255) {
            why = "PAM image of MAXVAL " + std::to_string(h.maxval) + ": 255 wanted";
            return {};
        }
        // Checked before any size is computed: at most 512 x 512 pixels of 4 bytes, 1048576 bytes,
        // so the products below cannot overflow and the reserve stays small.
        if (h.width == 0 || h.height == 0 || h.width > cLargestIconSide ||
            h.height > cLargestIconSide) {
            why = "PAM image of " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                  ": 1 to " + std::to_string(cLargestIconSide) + " pixels a side wanted";
            return {};
        }
        if (images.size() == cMostIconImages) {
            why = "more than " + std::to_string(cMostIconImages) + " images";
            return {};
        }
        const size_t count = size_t{h.width} * h.height;
        // pos never passes the end, so the subtraction cannot wrap. A 2x2 RGB image needs 12 bytes
        // here.
        if (bytes.size() - pos < count * h.depth) {
            why = "PAM image cut short";
            return {};
        }
        IconImage image;
        image.width = h.width;
        image.height = h.height;
        image.argb.reserve(count);
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.data() + pos);
        for (size_t i = 0; i < count; ++i, p += h.depth) {
            uint32 a = alpha ? p[3] : 0xFF;
            // An opaque pixel with the bytes 12 34 56 in hexadecimal becomes 0xFF123456.
            image.argb.push_back(a << 24 | uint32{p[0]} << 16 | uint32{p[1]} << 8 | p[2]);
        }
        pos += count * h.depth;
        images.push_back(std::move(image));
    }
    // Reached with no images when the input is empty or only white space.
    if (images.empty())
        why = "no image in the file";
    return images;
}

std::vector<IconImage> ReadIconFile(const char *path, std::string &why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return {};
    }
    std::string bytes;
    char buffer[65536];
    // The last block is usually short, which makes read fail although bytes arrived; gcount keeps
    // them. A file of 70000 bytes gives 65536, then 4464, then nothing, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        // Testing after each block stops an endless or huge input at most one buffer past the
        // limit.
        if (bytes.size() > cLargestFile) {
            why = std::string(path) + " is too large for an icon";
            return {};
        }
    }
    // Reaching the end also leaves the stream failed, so only bad tells a real read error apart.
    if (in.bad()) {
        why = std::string("cannot read ") + path;
        return {};
    }
    return ParseIconImages(bytes, why);
}
