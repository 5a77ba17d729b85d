// UTF-8, UTF-16 and UTF-32 transcoding: validity and code points against
// glibc's iconv, and round trips. Every input is read three ways: as UTF-8
// bytes, as UTF-16 units and as UTF-32 units.

#include "unicode/UStringRef.h"
#include "unicode/UTFEncodedPoint.h"
#include "unicode/UTFInputAdapter.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

// Each of the three readings goes through the library's converter, in Ours, and through iconv, and
// any disagreement aborts the process. The two must first agree on whether the input is well
// formed; only then are the converted units compared and converted back to the input. The UTF-32
// reading is the exception, since there the expected verdicts come from the values themselves.
// Units pass to iconv as raw memory, hence the demand on the host's byte order.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "iconv is asked for little-endian units");

namespace {

// Variadic because a condition such as Ours<UTF32, UTF8>(in, out) has a comma that the
// preprocessor takes for an argument separator. The condition is evaluated in every build, unlike
// assert's, so the conversions can stand inside it.
#define CHECK(...)                                                                                 \
    do {                                                                                           \
        if (!(__VA_ARGS__)) {                                                                      \
            fprintf(stderr, "check failed: %s (line %d)\n", #__VA_ARGS__, __LINE__);               \
            abort();                                                                               \
        }                                                                                          \
    } while (0)

// Whole-text conversion with iconv; false for any malformed or cut input.
template <class To, class From>
bool Iconv(const char *to, const char *from, const std::vector<From> &in, std::vector<To> &out) {
    // The names must spell out the byte order: with plain "UTF-16" or "UTF-32" glibc writes a byte
    // order mark, and the units would not match.
    iconv_t cd = iconv_open(to, from);
    CHECK(cd != iconv_t(-1));
    // The worst growth is one UTF-8 byte becoming four bytes of UTF-32: 3 ASCII bytes need 12 of
    // the 28 reserved. The output therefore always fits, and the 16 keeps the buffer non-empty for
    // empty input.
    std::vector<char> buffer(in.size() * 4 * sizeof(From) + 16);
    char *src = const_cast<char *>(reinterpret_cast<const char *>(in.data()));
    size_t srcLeft = in.size() * sizeof(From);
    char *dst = buffer.data();
    size_t dstLeft = buffer.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == size_t(-1)) {
        // EILSEQ is a malformed sequence, EINVAL one cut off at the end. Any other error says
        // nothing about the input, so it aborts instead of counting as a rejection.
        CHECK(errno == EILSEQ || errno == EINVAL);
        return false;
    }
    CHECK(srcLeft == 0);
    size_t bytes = buffer.size() - dstLeft;
    CHECK(bytes % sizeof(To) == 0);
    out.resize(bytes / sizeof(To));
    if (bytes)
        memcpy(out.data(), buffer.data(), bytes);
    return true;
}

template <class E> UStringRef<E> Ref(const std::vector<typename E::Unit> &v) {
    return UStringRef<E>(v.data(), v.data() + v.size());
}

// Our conversion; false when it throws InvalidTextEncoding.
template <class To, class From>
bool Ours(const std::vector<typename From::Unit> &in, std::vector<typename To::Unit> &out) {
    try {
        AutoUString<To> s = UTFTranscode<To, From>(Ref<From>(in));
        // Empty input must also yield a real, terminated buffer. The terminator lies outside the
        // text, whose length comes from begin and end, so zero units within it survive.
        CHECK(s.NullTerminated());
        CHECK(s.begin() != nullptr);
        CHECK(*s.end() == 0);
        out.assign(s.begin(), s.end());
        return true;
    } catch (const InvalidTextEncoding &) {
        // Callers reuse the vector, so an earlier result must not pass for this one.
        out.clear();
        return false;
    }
}

bool Scalar(uint32_t cp) {
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

void FromUTF8(const std::vector<uint8_t> &in) {
    std::vector<uint32_t> ours32, theirs32;
    bool ok = Ours<UTF32, UTF8>(in, ours32);
    CHECK(ok == Iconv("UTF-32LE", "UTF-8", in, theirs32));
    std::vector<uint16_t> ours16, theirs16;
    CHECK(ok == Ours<UTF16, UTF8>(in, ours16));
    if (!ok)
        return;
    CHECK(ours32 == theirs32);
    CHECK(Iconv("UTF-16LE", "UTF-8", in, theirs16));
    CHECK(ours16 == theirs16);
    // Through the public entry point as well.
    AutoUString<UTF32> viaTranscode = Transcode(Ref<UTF8>(in), UTF32());
    CHECK(std::vector<uint32_t>(viaTranscode.begin(), viaTranscode.end()) == ours32);
    std::vector<uint8_t> back;
    // Comparing exact bytes is fair because valid UTF-8 has a single form for each code point;
    // overlong forms were rejected above.
    CHECK((Ours<UTF8, UTF32>(ours32, back)) && back == in);
    CHECK((Ours<UTF8, UTF16>(ours16, back)) && back == in);
    AutoUString<UTF8> viaTranscode8 = Transcode(Ref<UTF32>(ours32), UTF8());
    CHECK(std::vector<uint8_t>(viaTranscode8.begin(), viaTranscode8.end()) == in);
}

void FromUTF16(const std::vector<uint16_t> &in) {
    std::vector<uint32_t> ours32, theirs32;
    bool ok = Ours<UTF32, UTF16>(in, ours32);
    // A lone surrogate must fail on both sides, whether at the end or in the middle.
    CHECK(ok == Iconv("UTF-32LE", "UTF-16LE", in, theirs32));
    std::vector<uint8_t> ours8, theirs8;
    CHECK(ok == Ours<UTF8, UTF16>(in, ours8));
    if (!ok)
        return;
    CHECK(ours32 == theirs32);
    CHECK(Iconv("UTF-8", "UTF-16LE", in, theirs8));
    CHECK(ours8 == theirs8);
    std::vector<uint16_t> back;
    CHECK((Ours<UTF16, UTF32>(ours32, back)) && back == in);
    CHECK((Ours<UTF16, UTF8>(ours8, back)) && back == in);
}

// UTF-32 units are taken unchecked; the UTF-8 encoder writes any value below
// 0x200000 by its bit pattern, the UTF-16 encoder only Unicode scalars.
void FromUTF32(const std::vector<uint32_t> &in) {
    bool scalars = true, below21Bits = true;
    for (uint32_t u : in) {
        scalars &= Scalar(u);
        below21Bits &= u < 0x200000;
    }
    std::vector<uint8_t> ours8, theirs8;
    std::vector<uint16_t> ours16, theirs16;
    // For 0x110000 the UTF-8 encoder writes F4 90 80 80, while the UTF-16 encoder and iconv
    // refuse; 0x200000 fails in all three.
    CHECK(Ours<UTF8, UTF32>(in, ours8) == below21Bits);
    CHECK(Ours<UTF16, UTF32>(in, ours16) == scalars);
    CHECK(Iconv("UTF-8", "UTF-32LE", in, theirs8) == scalars);
    if (scalars) {
        CHECK(ours8 == theirs8);
        CHECK(Iconv("UTF-16LE", "UTF-32LE", in, theirs16));
        CHECK(ours16 == theirs16);
        std::vector<uint32_t> back;
        CHECK((Ours<UTF32, UTF8>(ours8, back)) && back == in);
        CHECK((Ours<UTF32, UTF16>(ours16, back)) && back == in);
    } else if (below21Bits) {
        // What the permissive encoder wrote does not decode again.
        std::vector<uint32_t> back;
        CHECK(!(Ours<UTF32, UTF8>(ours8, back)));
    }
    // Outside the branches, so that values no encoder accepts must also be copied unchanged.
    AutoUString<UTF32> copy = Transcode(Ref<UTF32>(in), UTF32());
    CHECK(std::vector<uint32_t>(copy.begin(), copy.end()) == in);
    CHECK(*copy.end() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FromUTF8(std::vector<uint8_t>(data, data + size));
    // Leftover bytes are dropped: 7 bytes give three UTF-16 units and one UTF-32 unit. Copying
    // avoids reading wider units from a possibly misaligned pointer.
    std::vector<uint16_t> units16(size / 2);
    if (!units16.empty())
        memcpy(units16.data(), data, units16.size() * 2);
    FromUTF16(units16);
    std::vector<uint32_t> units32(size / 4);
    if (!units32.empty())
        memcpy(units32.data(), data, units32.size() * 4);
    FromUTF32(units32);
    return 0;
}
