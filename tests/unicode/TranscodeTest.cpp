/*
 * Converts short texts between UTF-8, UTF-16 and UTF-32 and compares the units that come out with
 * tables or with a round trip. Most tests wrap a vector in a view, convert it, and copy the owned
 * result back into a vector so that whole texts compare at once. Others drive the input and output
 * adapters directly, to pin where a code point is decoded and when an error is thrown. The UTF-32
 * side passes values through unchecked, while UTF-8 and UTF-16 input is checked on decoding.
 */
#include "unicode/UTFInputAdapter.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;
typedef std::vector<UTF16::Unit> Words;
typedef std::vector<UTF32::Unit> Points;

// The view borrows the vector's storage, so the vector must outlive it. The length comes from the
// pointers, which lets samples hold zero units.
template <class E> UStringRef<E> View(std::vector<typename E::Unit> const &units) {
    return UStringRef<E>(units.data(), units.data() + units.size());
}

template <class E> std::vector<typename E::Unit> Units(AutoUString<E> const &s) {
    return std::vector<typename E::Unit>(s.begin(), s.end());
}

// The result of every conversion is a fresh, NUL-terminated, non-null array.
template <class E> void ExpectOwnedAndTerminated(AutoUString<E> const &s) {
    // A fatal assertion returns from this helper only, not from the calling test. It still keeps
    // the dereference of end() below from running on a null array.
    ASSERT_NE(nullptr, s.begin());
    EXPECT_TRUE(s.NullTerminated());
    EXPECT_EQ(0u, static_cast<uint32>(*s.end()));
}

// One text in all three encodings.
struct Sample {
    Bytes utf8;
    Words utf16;
    Points utf32;
};

// Each row spells the same text three times, so every direction can be checked against it. U+1F600
// shows the sizes: four UTF-8 bytes, two UTF-16 units (0x1F600 - 0x10000 = 0xF600, giving 0xD800 +
// 0x3D and 0xDC00 + 0x200) and one UTF-32 unit. The rows with zeros check that a NUL inside the
// text does not end it.
Sample const cSamples[] = {
    {{'a', 'b', 'c'}, {'a', 'b', 'c'}, {'a', 'b', 'c'}},
    {{0x00}, {0x0000}, {0x0}},
    {{'x', 0x00, 'y'}, {'x', 0, 'y'}, {'x', 0, 'y'}},
    {{0xC3, 0xA9}, {0x00E9}, {0xE9}},
    {{0xE2, 0x82, 0xAC, '5'}, {0x20AC, '5'}, {0x20AC, '5'}},
    {{0xF0, 0x9F, 0x98, 0x80}, {0xD83D, 0xDE00}, {0x1F600}},
    {{0xF4, 0x8F, 0xBF, 0xBF, 0xEF, 0xBF, 0xBF}, {0xDBFF, 0xDFFF, 0xFFFF}, {0x10FFFF, 0xFFFF}},
    {{'G', 'r', 0xC3, 0xBC, 0xC3, 0x9F, 'e', ' ', 0xF0, 0x9F, 0x98, 0x80, 0xF0, 0x9F, 0x98, 0x80},
     {'G', 'r', 0xFC, 0xDF, 'e', ' ', 0xD83D, 0xDE00, 0xD83D, 0xDE00},
     {'G', 'r', 0xFC, 0xDF, 'e', ' ', 0x1F600, 0x1F600}},
};

} // namespace

TEST(unicodeTranscode, EverySampleInEveryDirection) {
    for (Sample const &s : cSamples) {
        // The label is only the number of code points, so rows of equal length share it.
        SCOPED_TRACE(s.utf32.size());
        EXPECT_EQ(s.utf32, Units(UTFTranscode<UTF32, UTF8>(View<UTF8>(s.utf8))));
        EXPECT_EQ(s.utf16, Units(UTFTranscode<UTF16, UTF8>(View<UTF8>(s.utf8))));
        EXPECT_EQ(s.utf8, Units(UTFTranscode<UTF8, UTF16>(View<UTF16>(s.utf16))));
        EXPECT_EQ(s.utf32, Units(UTFTranscode<UTF32, UTF16>(View<UTF16>(s.utf16))));
        EXPECT_EQ(s.utf8, Units(UTFTranscode<UTF8, UTF32>(View<UTF32>(s.utf32))));
        EXPECT_EQ(s.utf16, Units(UTFTranscode<UTF16, UTF32>(View<UTF32>(s.utf32))));

        // The same conversions again through the function object and through the form that takes
        // the target encoding as a value. The last line has UTF-32 on both sides.
        EXPECT_EQ(s.utf32, Units(Transcoder<UTF32, UTF8>()(View<UTF8>(s.utf8))));
        EXPECT_EQ(s.utf8, Units(Transcoder<UTF8, UTF16>()(View<UTF16>(s.utf16))));
        EXPECT_EQ(s.utf32, Units(Transcode(View<UTF8>(s.utf8), UTF32())));
        EXPECT_EQ(s.utf8, Units(Transcode(View<UTF32>(s.utf32), UTF8())));
        EXPECT_EQ(s.utf32, Units(Transcode(View<UTF32>(s.utf32), UTF32())));

        AutoUString<UTF32> const wide = UTFTranscode<UTF32, UTF8>(View<UTF8>(s.utf8));
        ExpectOwnedAndTerminated(wide);
    }
}

TEST(unicodeTranscode, EmptyTextInEveryDirection) {
    Bytes const noBytes;
    Words const noWords;
    Points const noPoints;
    // Both a null view and an empty view over real storage.
    unsigned char const byte = 'q';
    // The unit at the empty view's end is 'q', not zero, so a result that merely pointed back at
    // the source would fail the terminator check.
    UTF16::Unit const word = 'q';
    UTF32::Unit const point = 'q';
    for (bool null : {true, false}) {
        SCOPED_TRACE(null);
        UStringRef<UTF8> const u8 = null ? UStringRef<UTF8>() : UStringRef<UTF8>(&byte, &byte);
        UStringRef<UTF16> const u16 = null ? UStringRef<UTF16>() : UStringRef<UTF16>(&word, &word);
        UStringRef<UTF32> const u32 =
            null ? UStringRef<UTF32>() : UStringRef<UTF32>(&point, &point);
        AutoUString<UTF8> const results8[] = {UTFTranscode<UTF8>(u16), UTFTranscode<UTF8>(u32),
                                              Transcode(u32, UTF8())};
        AutoUString<UTF16> const results16[] = {UTFTranscode<UTF16>(u8), UTFTranscode<UTF16>(u32)};
        AutoUString<UTF32> const results32[] = {UTFTranscode<UTF32>(u8), UTFTranscode<UTF32>(u16),
                                                Transcode(u8, UTF32()), Transcode(u32, UTF32())};
        for (auto const &r : results8) {
            ExpectOwnedAndTerminated(r);
            EXPECT_TRUE(r.empty());
        }
        for (auto const &r : results16) {
            ExpectOwnedAndTerminated(r);
            EXPECT_TRUE(r.empty());
        }
        for (auto const &r : results32) {
            ExpectOwnedAndTerminated(r);
            EXPECT_TRUE(r.empty());
        }
    }
}

TEST(unicodeTranscode, SameEncodingGivesAFreshCopy) {
    // Neither 0xD800 nor 0x7FFFFFFF is a valid scalar value; both must survive, since UTF-32 to
    // UTF-32 copies without checking.
    Points const units = {0x41, 0xD800, 0x7FFFFFFF};
    AutoUString<UTF32> const copy = Transcode(View<UTF32>(units), UTF32());
    EXPECT_NE(units.data(), copy.begin());
    EXPECT_EQ(units, Units(copy));
    ExpectOwnedAndTerminated(copy);
}

// The UTF-8 encoder is laxer than the decoder: 0xD800 is written as ED A0 80, and reading those
// bytes back throws.
TEST(unicodeTranscode, SurrogateFromUTF32EncodesButDoesNotComeBack) {
    Points const units = {'a', 0xD800, 'b'};
    AutoUString<UTF8> const narrow = Transcode(View<UTF32>(units), UTF8());
    EXPECT_EQ((Bytes{'a', 0xED, 0xA0, 0x80, 'b'}), Units(narrow));
    EXPECT_THROW(Transcode(UStringRef<UTF8>(narrow), UTF32()), InvalidTextEncoding);
    // UTF-16 cannot encode it at all.
    EXPECT_THROW(UTFTranscode<UTF16>(View<UTF32>(units)), InvalidTextEncoding);
}

TEST(unicodeTranscode, UnencodableUTF32Throws) {
    // Four UTF-8 bytes carry 21 bits, so values up to 0x1FFFFF can be written. A surrogate pair
    // carries 20 bits above 0x10000, so UTF-16 stops at 0x10FFFF.
    for (uint32 cp : {0x110000u, 0x1FFFFFu}) {
        Points const units = {cp};
        EXPECT_NO_THROW(UTFTranscode<UTF8>(View<UTF32>(units)));
        EXPECT_THROW(UTFTranscode<UTF16>(View<UTF32>(units)), InvalidTextEncoding);
    }
    // 0x200000 needs 22 bits, one more than the longest UTF-8 form holds.
    Points const tooBig = {'a', 0x200000};
    EXPECT_THROW(UTFTranscode<UTF8>(View<UTF32>(tooBig)), InvalidTextEncoding);
}

TEST(unicodeTranscode, MalformedInputAfterGoodTextThrows) {
    // The final E2 announces three bytes and only two are left. A good prefix does not lead to a
    // partial result; the whole conversion throws.
    Bytes const bytes = {'g', 'o', 'o', 'd', 0xC3, 0xA9, 0xE2, 0x82};
    EXPECT_THROW(UTFTranscode<UTF32>(View<UTF8>(bytes)), InvalidTextEncoding);
    EXPECT_THROW(UTFTranscode<UTF16>(View<UTF8>(bytes)), InvalidTextEncoding);
    Words const words = {'o', 'k', 0xDE00};
    EXPECT_THROW(UTFTranscode<UTF8>(View<UTF16>(words)), InvalidTextEncoding);
}

TEST(unicodeAdapters, InputAdapterWalksCodePoints) {
    Bytes const bytes = {'a', 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 0x00};
    auto it = UTFGetter<UTF8>(bytes.data(), bytes.data() + bytes.size());
    // An adapter whose begin equals its end stands for the end of input, and building it must not
    // throw although there is nothing to decode.
    auto const end = UTFGetter<UTF8>(bytes.data() + bytes.size(), bytes.data() + bytes.size());
    Points seen;
    std::vector<std::size_t> positions;
    for (; it != end; ++it) {
        seen.push_back(*it);
        // Position() points at the first byte of the current code point, so the steps 0, 1, 3, 7
        // follow the encoded sizes 1, 2 and 4.
        positions.push_back(std::size_t(it.Position() - bytes.data()));
    }
    EXPECT_EQ((Points{'a', 0xE9, 0x1F600, 0}), seen);
    EXPECT_EQ((std::vector<std::size_t>{0, 1, 3, 7}), positions);
    EXPECT_TRUE(it == end);
}

TEST(unicodeAdapters, InputAdapterThrowsWhenAnnouncedLengthRunsPastEnd) {
    // The lead announces 4 units but only 2 remain before the end.
    Bytes const bytes = {0xF0, 0x9F, 0x98, 0x80};
    // The constructor itself throws, before any dereference. The same four bytes decode once the
    // end is moved out to include them.
    EXPECT_THROW(UTFGetter<UTF8>(bytes.data(), bytes.data() + 2), InvalidTextEncoding);
    auto it = UTFGetter<UTF8>(bytes.data(), bytes.data() + 4);
    EXPECT_EQ(0x1F600u, *it);
    Words const words = {'a', 0xD83D};
    auto w = UTFGetter<UTF16>(words.data(), words.data() + 2);
    EXPECT_EQ(uint32('a'), *w);
    // Stepping onto the lone high surrogate throws, so the error shows up at the increment and not
    // at the next read.
    EXPECT_THROW(++w, InvalidTextEncoding);
}

TEST(unicodeAdapters, UTF32InputIsUnchecked) {
    Points const units = {0xD800, 0xFFFFFFFF};
    auto it = UTFGetter<UTF32>(units.data(), units.data() + 2);
    EXPECT_EQ(0xD800u, *it++);
    EXPECT_EQ(0xFFFFFFFFu, *it);
}

TEST(unicodeAdapters, OutputAdapterWritesUnits) {
    Bytes bytes;
    auto out8 = UTFPutter<UTF8>(std::back_inserter(bytes));
    *out8++ = 0x41;
    *out8++ = 0x20AC;
    *out8++ = 0x1F600;
    EXPECT_EQ((Bytes{0x41, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}), bytes);
    Words words;
    auto out16 = UTFPutter<UTF16>(std::back_inserter(words));
    *out16++ = 0x1F600;
    *out16++ = 0x41;
    EXPECT_EQ((Words{0xD83D, 0xDE00, 0x41}), words);
    Points points;
    auto out32 = UTFPutter<UTF32>(std::back_inserter(points));
    *out32++ = 0xD800;
    EXPECT_EQ((Points{0xD800}), points);
    // The surrogate is refused before any unit reaches the vector, which is why the size below is
    // still 3.
    EXPECT_THROW(*out16 = 0xDC00, InvalidTextEncoding);
    EXPECT_EQ(3u, words.size());
}

TEST(unicodeTranscode, RandomRoundTripsAcrossAllEncodings) {
    std::mt19937 random(20261216);
    // The range is shortened by the 0x800 surrogates and the gap is put back below: 0xD800 becomes
    // 0xE000 and the top value 0x10F7FF becomes 0x10FFFF. Every scalar value can thus be drawn,
    // and no surrogate.
    std::uniform_int_distribution<uint32> scalar(0, 0x10FFFF - 0x800);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 2000; ++round) {
        Points points(length(random));
        for (auto &p : points) {
            p = scalar(random);
            if (p >= 0xD800) // skip the surrogates
                p += 0x800;
        }
        // The text goes from UTF-32 to UTF-8 to UTF-16 and back. The last two assertions then
        // compare each intermediate text with one reached by another direction. Length 0 can be
        // drawn too, so empty texts take part.
        AutoUString<UTF8> const u8 = UTFTranscode<UTF8>(View<UTF32>(points));
        AutoUString<UTF16> const u16 = UTFTranscode<UTF16>(UStringRef<UTF8>(u8));
        AutoUString<UTF32> const back = UTFTranscode<UTF32>(UStringRef<UTF16>(u16));
        ASSERT_EQ(points, Units(back));
        ASSERT_EQ(Units(u8), Units(UTFTranscode<UTF8>(UStringRef<UTF16>(u16))));
        ASSERT_EQ(Units(u16), Units(UTFTranscode<UTF16>(View<UTF32>(points))));
    }
}
