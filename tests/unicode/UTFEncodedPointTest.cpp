/*
 * Tests the encoding and decoding of single code points in UTF-8 and UTF-16, with tables at the
 * edges of each class and loops over whole ranges. Decoding takes a begin and an end and throws
 * InvalidTextEncoding for an ill-formed or cut-off sequence; encoding builds an object that holds
 * the units. Many cases also run through the full text conversion, so the two paths must agree on
 * what is valid. The size function looks at one unit alone and says how many to expect, not
 * whether they are valid.
 */
#include "unicode/UTFEncodedPoint.h"
#include "unicode/UTFInputAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;
typedef std::vector<UTF16::Unit> Words;

std::string Hex(Bytes const &bytes) {
    std::string text;
    // Room for two hex digits, a space and the terminating NUL, so C3 A9 becomes "C3 A9 ".
    char digits[4];
    for (unsigned char b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", b);
        text += digits;
    }
    return text;
}

// Every well-formed class of RFC 3629 at its bounds.
struct WellFormed {
    Bytes bytes;
    uint32 codePoint;
};
// Rows sit at both sides of the places where the rules change: ED 9F BF is the last value before
// the surrogates and F4 8F BF BF the last of all. To work a row out by hand, take the payload
// bits: E2 82 AC gives 2, 02 and 2C, so 0x2000 + 0x80 + 0x2C = 0x20AC.
WellFormed const cWellFormed[] = {
    {{0x00}, 0x0},
    {{0x41}, 0x41},
    {{0x7F}, 0x7F},
    {{0xC2, 0x80}, 0x80},
    {{0xC3, 0xA9}, 0xE9},
    {{0xDF, 0xBF}, 0x7FF},
    {{0xE0, 0xA0, 0x80}, 0x800},
    {{0xE0, 0xBF, 0xBF}, 0xFFF},
    {{0xE1, 0x80, 0x80}, 0x1000},
    {{0xE2, 0x82, 0xAC}, 0x20AC},
    {{0xEC, 0xBF, 0xBF}, 0xCFFF},
    {{0xED, 0x80, 0x80}, 0xD000},
    {{0xED, 0x9F, 0xBF}, 0xD7FF},
    {{0xEE, 0x80, 0x80}, 0xE000},
    {{0xEF, 0xBF, 0xBF}, 0xFFFF},
    {{0xF0, 0x90, 0x80, 0x80}, 0x10000},
    {{0xF0, 0x9F, 0x98, 0x80}, 0x1F600},
    {{0xF0, 0xBF, 0xBF, 0xBF}, 0x3FFFF},
    {{0xF1, 0x80, 0x80, 0x80}, 0x40000},
    {{0xF3, 0xBF, 0xBF, 0xBF}, 0xFFFFF},
    {{0xF4, 0x80, 0x80, 0x80}, 0x100000},
    {{0xF4, 0x8F, 0xBF, 0xBF}, 0x10FFFF},
};

// Every ill-formed class: overlongs, surrogates, above U+10FFFF, bytes that
// never occur, lone continuations, truncation, bad continuation.
Bytes const cIllFormed[] = {
    // overlong
    {0xC0, 0x80},
    {0xC0, 0xAF},
    {0xC1, 0xBF},
    {0xE0, 0x80, 0x80},
    {0xE0, 0x9F, 0xBF},
    {0xF0, 0x80, 0x80, 0x80},
    {0xF0, 0x8F, 0xBF, 0xBF},
    // surrogates
    {0xED, 0xA0, 0x80},
    {0xED, 0xAF, 0xBF},
    {0xED, 0xB0, 0x80},
    {0xED, 0xBF, 0xBF},
    // above U+10FFFF
    {0xF4, 0x90, 0x80, 0x80},
    {0xF4, 0xBF, 0xBF, 0xBF},
    // F5..FF never occur
    {0xF5, 0x80, 0x80, 0x80},
    {0xF7, 0xBF, 0xBF, 0xBF},
    {0xF8, 0x88, 0x80, 0x80},
    {0xFC, 0x84, 0x80, 0x80},
    {0xFE},
    {0xFF},
    // lone continuation
    {0x80},
    {0xBF},
    {0x80, 0x41, 0x41, 0x41},
    // truncated at the end of the input
    {0xC3},
    {0xE2, 0x82},
    {0xE2},
    {0xF0, 0x9F, 0x98},
    {0xF4, 0x8F},
    // lead followed by a non-continuation
    {0xC3, 0x41},
    {0xC3, 0xC3, 0xA9},
    {0xE2, 0x41, 0xAC},
    {0xE2, 0x82, 0x41},
    {0xF0, 0x9F, 0x98, 0x41},
    {0xF0, 0x9F, 0x41, 0x80},
    {0xC3, 0x00},
    {0xE2, 0x82, 0xFF},
};

AutoUString<UTF32> ToUTF32(Bytes const &bytes) {
    return UTFTranscode<UTF32, UTF8>(UStringRef<UTF8>(bytes.data(), bytes.data() + bytes.size()));
}

// Copies the units out, so a temporary owner can be passed directly: it lives until the end of the
// full expression.
std::vector<uint32> Units(UStringRef<UTF32> s) {
    return std::vector<uint32>(s.begin(), s.end());
}

} // namespace

// The size follows from the lead byte alone. C0 and C1 give 2 although no valid text has them, and
// continuation bytes (80 to BF) and everything from F0 up give 4. Callers still need the decoder
// to tell good from bad.
TEST(unicodeUTF8, CodePointSizeOfEveryLead) {
    for (uint32 b = 0; b <= 0xFF; ++b) {
        uint32 expected = b <= 0x7F                ? 1
                          : b >= 0xC0 && b <= 0xDF ? 2
                          : b >= 0xE0 && b <= 0xEF ? 3
                                                   : 4;
        EXPECT_EQ(expected, UTFEncodedPoint<UTF8>::CodePointSize(static_cast<unsigned char>(b)))
            << "lead " << b;
    }
}

TEST(unicodeUTF8, DecodesEveryWellFormedClass) {
    for (WellFormed const &c : cWellFormed) {
        SCOPED_TRACE(Hex(c.bytes));
        Bytes const &b = c.bytes;
        EXPECT_EQ(c.codePoint, UTFEncodedPoint<UTF8>::GetCodePoint(b.data(), b.data() + b.size()));
        EXPECT_EQ(std::vector<uint32>{c.codePoint}, Units(ToUTF32(b)));
        // For valid text the size announced by the lead must equal the real length of the
        // sequence.
        EXPECT_EQ(b.size(), UTFEncodedPoint<UTF8>::CodePointSize(b[0]));
    }
}

TEST(unicodeUTF8, RejectsEveryIllFormedClass) {
    for (Bytes const &b : cIllFormed) {
        SCOPED_TRACE(Hex(b));
        EXPECT_THROW(UTFEncodedPoint<UTF8>::GetCodePoint(b.data(), b.data() + b.size()),
                     InvalidTextEncoding);
        EXPECT_THROW(ToUTF32(b), InvalidTextEncoding);
        // Also after valid text, and with valid text after it.
        Bytes embedded = {'o', 'k'};
        // The prefix moves the bad bytes away from the start, so the error has to be found in the
        // middle of a conversion.
        embedded.insert(embedded.end(), b.begin(), b.end());
        EXPECT_THROW(ToUTF32(embedded), InvalidTextEncoding);
        // The extra byte gives some cut-off sequences their full length, as E2 82 7A, but 'z' is
        // no continuation byte. Those must now fail on its value and no longer on the missing
        // length.
        embedded.push_back('z');
        EXPECT_THROW(ToUTF32(embedded), InvalidTextEncoding);
    }
}

TEST(unicodeUTF8, RejectsEveryOverlongAndSurrogateExhaustively) {
    // All of E0 80..9F xx, ED A0..BF xx, F0 80..8F xx xx and F4 90..BF xx xx.
    for (uint32 b1 = 0x80; b1 <= 0xBF; ++b1) {
        for (uint32 b2 = 0x80; b2 <= 0xBF; ++b2) {
            // The final bytes are fixed at valid continuations, so only the second byte decides
            // whether a probe is well-formed.
            unsigned char const e0[] = {0xE0, (unsigned char)b1, (unsigned char)b2};
            unsigned char const ed[] = {0xED, (unsigned char)b1, (unsigned char)b2};
            unsigned char const f0[] = {0xF0, (unsigned char)b1, (unsigned char)b2, 0x80};
            unsigned char const f4[] = {0xF4, (unsigned char)b1, (unsigned char)b2, 0xBF};
            // These are the bounds for the second byte after each special lead. Below A0 an E0
            // sequence would mean a value under 0x800, from A0 on ED would give a surrogate, below
            // 90 F0 would mean a value under 0x10000, and from 90 on F4 would pass 0x10FFFF.
            bool const e0ok = b1 >= 0xA0, edok = b1 <= 0x9F, f0ok = b1 >= 0x90, f4ok = b1 <= 0x8F;
            struct Probe {
                unsigned char const *p;
                std::size_t n;
                bool ok;
            } const probes[] = {{e0, 3, e0ok}, {ed, 3, edok}, {f0, 4, f0ok}, {f4, 4, f4ok}};
            for (Probe const &probe : probes) {
                // One loop serves both outcomes, so the exception is turned into a flag and
                // compared with the expected one. An exception of another type is not caught here
                // and fails the test.
                bool decoded = true;
                try {
                    UTFEncodedPoint<UTF8>::GetCodePoint(probe.p, probe.p + probe.n);
                } catch (InvalidTextEncoding) {
                    decoded = false;
                }
                // Stops at the first mismatch and prints its bytes, since the loops make 16384
                // probes.
                ASSERT_EQ(probe.ok, decoded) << Hex(Bytes(probe.p, probe.p + probe.n));
            }
        }
    }
}

TEST(unicodeUTF8, GetCodePointReadsNothingAtOrBeyondEnd) {
    // The byte after the end would complete the sequence; it must not be read.
    unsigned char const bytes[] = {0xE2, 0x82, 0xAC};
    EXPECT_THROW(UTFEncodedPoint<UTF8>::GetCodePoint(bytes, bytes + 2), InvalidTextEncoding);
    // An empty range throws too; there is no lead byte to read.
    EXPECT_THROW(UTFEncodedPoint<UTF8>::GetCodePoint(bytes, bytes), InvalidTextEncoding);
    EXPECT_EQ(0x20ACu, UTFEncodedPoint<UTF8>::GetCodePoint(bytes, bytes + 3));
}

// The encoder accepts whatever fits into four bytes, including surrogates and values past 0x10FFFF
// that the decoder refuses. 0x1FFFFF fills all 21 payload bits, and 0x200000 is the first value to
// throw.
TEST(unicodeUTF8, EncoderTableIsPermissive) {
    struct Case {
        uint32 codePoint;
        Bytes bytes;
    } const cases[] = {
        {0x0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0xC2, 0x80}},
        {0xE9, {0xC3, 0xA9}},
        {0x7FF, {0xDF, 0xBF}},
        {0x800, {0xE0, 0xA0, 0x80}},
        {0xD800, {0xED, 0xA0, 0x80}},
        {0xDFFF, {0xED, 0xBF, 0xBF}},
        {0xFFFF, {0xEF, 0xBF, 0xBF}},
        {0x10000, {0xF0, 0x90, 0x80, 0x80}},
        {0x1F600, {0xF0, 0x9F, 0x98, 0x80}},
        {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}},
        {0x110000, {0xF4, 0x90, 0x80, 0x80}},
        {0x1FFFFF, {0xF7, 0xBF, 0xBF, 0xBF}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.codePoint);
        UTFEncodedPoint<UTF8> const encoded(c.codePoint);
        EXPECT_EQ(c.bytes.size(), encoded.Count());
        EXPECT_EQ(c.bytes, Bytes(encoded.begin(), encoded.end()));
    }
    for (uint32 cp : {0x200000u, 0x3FFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(cp);
        // The braces matter: with parentheses the statement would declare a new variable named cp
        // instead of encoding the value.
        EXPECT_THROW(UTFEncodedPoint<UTF8>{cp}, InvalidTextEncoding);
    }
}

TEST(unicodeUTF8, EncodeDecodeRoundTripOfEveryScalarValue) {
    for (uint32 cp = 0; cp <= 0x10FFFF; ++cp) {
        // The jump happens inside the body, so 0xE000 itself is tested in this same pass. The loop
        // covers 0x110000 - 0x800 = 1112064 values.
        if (cp == 0xD800)
            cp = 0xE000;
        UTFEncodedPoint<UTF8> const encoded(cp);
        ASSERT_EQ(cp, UTFEncodedPoint<UTF8>::GetCodePoint(encoded.begin(), encoded.end()));
        ASSERT_EQ(encoded.Count(), UTFEncodedPoint<UTF8>::CodePointSize(*encoded.begin()));
    }
}

TEST(unicodeUTF16, DecodeTable) {
    struct Case {
        // Where ok is false the code point is a placeholder and is not compared. A valid pair
        // works out as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 for D83D DE00.
        Words words;
        bool ok;
        uint32 codePoint;
    } const cases[] = {
        {{0x0041}, true, 0x41},
        {{0x0000}, true, 0x0},
        {{0xD7FF}, true, 0xD7FF},
        {{0xE000}, true, 0xE000},
        {{0xFFFF}, true, 0xFFFF},
        {{0xD83D, 0xDE00}, true, 0x1F600},
        {{0xD800, 0xDC00}, true, 0x10000},
        {{0xDBFF, 0xDFFF}, true, 0x10FFFF},
        {{0xDE00}, false, 0},         // lone low surrogate
        {{0xDC00, 0xD800}, false, 0}, // low before high
        {{0xD83D}, false, 0},         // high at the end
        {{0xD83D, 0x0041}, false, 0}, // high and no low
        {{0xD83D, 0xD83D}, false, 0}, // high and high
        {{0xDBFF, 0xE000}, false, 0}, // just past the low range
        {{0xD800, 0xDBFF}, false, 0}, // just before it
    };
    for (Case const &c : cases) {
        // Shows the first word only, so the rows that begin with D83D look alike in a failure
        // message.
        SCOPED_TRACE(c.words[0]);
        Words const &w = c.words;
        UStringRef<UTF16> s(w.data(), w.data() + w.size());
        if (c.ok) {
            EXPECT_EQ(c.codePoint,
                      UTFEncodedPoint<UTF16>::GetCodePoint(w.data(), w.data() + w.size()));
            AutoUString<UTF32> const wide = UTFTranscode<UTF32, UTF16>(s);
            EXPECT_EQ(std::vector<uint32>{c.codePoint}, Units(wide));
        } else {
            EXPECT_THROW(UTFEncodedPoint<UTF16>::GetCodePoint(w.data(), w.data() + w.size()),
                         InvalidTextEncoding);
            // Both targets are tried, because the check belongs to reading UTF-16 and must not
            // depend on what is written.
            EXPECT_THROW(UTFTranscode<UTF32>(s), InvalidTextEncoding);
            EXPECT_THROW(UTFTranscode<UTF8>(s), InvalidTextEncoding);
        }
    }
}

// Any surrogate announces two units, even a low one that cannot start a pair. DC00 alone is
// therefore rejected by the decoder, not by its size.
TEST(unicodeUTF16, CodePointSize) {
    EXPECT_EQ(1u, UTFEncodedPoint<UTF16>::CodePointSize(0x0041));
    EXPECT_EQ(1u, UTFEncodedPoint<UTF16>::CodePointSize(0xD7FF));
    EXPECT_EQ(2u, UTFEncodedPoint<UTF16>::CodePointSize(0xD800));
    EXPECT_EQ(2u, UTFEncodedPoint<UTF16>::CodePointSize(0xDBFF));
    EXPECT_EQ(2u, UTFEncodedPoint<UTF16>::CodePointSize(0xDC00));
    EXPECT_EQ(2u, UTFEncodedPoint<UTF16>::CodePointSize(0xDFFF));
    EXPECT_EQ(1u, UTFEncodedPoint<UTF16>::CodePointSize(0xE000));
}

// A value from 0x10000 up is split after subtracting 0x10000: 0x10FFFF leaves 0xFFFFF, ten set
// bits for each half, hence DBFF DFFF.
TEST(unicodeUTF16, EncodeTable) {
    struct Case {
        uint32 codePoint;
        Words words;
    } const cases[] = {
        {0x41, {0x0041}},
        {0xD7FF, {0xD7FF}},
        {0xE000, {0xE000}},
        {0xFFFF, {0xFFFF}},
        {0x10000, {0xD800, 0xDC00}},
        {0x1F600, {0xD83D, 0xDE00}},
        {0x10FFFF, {0xDBFF, 0xDFFF}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.codePoint);
        UTFEncodedPoint<UTF16> const encoded(c.codePoint);
        EXPECT_EQ(c.words, Words(encoded.begin(), encoded.end()));
    }
    // Unlike the UTF-8 encoder, this one refuses surrogates, tested at both ends of the high and
    // the low range, and anything above 0x10FFFF.
    for (uint32 cp : {0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(cp);
        EXPECT_THROW(UTFEncodedPoint<UTF16>{cp}, InvalidTextEncoding);
    }
}
