// Texts of a megabyte through every conversion and back: lengths that the
// short samples of the other tests never reach.

#include "unicode/MBCSTextEncoding.h"
#include "unicode/UTFInputAdapter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// Only whole pieces are appended, so the result passes 1048576 bytes by less than one piece: the
// 27-byte piece goes in 38837 times and gives 1048599 bytes. An empty piece would loop forever.
Bytes Repeated(std::string const &piece) {
    Bytes text;
    while (text.size() < (1u << 20))
        text.insert(text.end(), piece.begin(), piece.end());
    return text;
}

template <class E> Bytes BytesOf(AutoUString<E> const &s) {
    return Bytes(s.begin(), s.end());
}

struct Text {
    std::string piece;
    std::size_t points, words; // of one piece, in UTF-32 and UTF-16 units
};

// The second piece is 37 bytes and 31 code points but 32 UTF-16 units, because U+1F600 takes a
// surrogate pair. A change to a piece needs both numbers counted again.
std::vector<Text> const cTexts = {
    {"Remind again in 5 minutes. ", 27, 27},
    {"Erinnerung in f\xC3\xBCnf Minuten \xE2\x82\xAC \xF0\x9F\x98\x80 ", 31, 32},
};

} // namespace

TEST(unicodeMegabyteText, RoundTripsThroughUTF32AndUTF16) {
    for (Text const &t : cTexts) {
        SCOPED_TRACE(t.piece);
        Bytes const text = Repeated(t.piece);
        std::size_t const pieces = text.size() / t.piece.size();
        UStringRef<UTF8> const utf8(text.data(), text.data() + text.size());
        AutoUString<UTF32> const wide = Transcode(utf8, UTF32());
        AutoUString<UTF16> const words = UTFTranscode<UTF16>(utf8);
        EXPECT_EQ(pieces * t.points, wide.size());
        EXPECT_EQ(pieces * t.words, words.size());
        EXPECT_EQ(text, BytesOf(Transcode(UStringRef<UTF32>(wide), UTF8())));
        EXPECT_EQ(text, BytesOf(UTFTranscode<UTF8>(UStringRef<UTF16>(words))));
        // The terminator sits just past the counted units, so size() leaves it out.
        EXPECT_EQ(0u, *wide.end());
    }
}

TEST(unicodeMegabyteText, MultiByteTextInAUTF8LocaleKeepsEveryByte) {
    // Copied into a string at once, because a later setlocale call may overwrite what the returned
    // pointer refers to.
    std::string const saved = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(nullptr, std::setlocale(LC_CTYPE, "de_DE.UTF-8"));
    Bytes const text = Repeated(cTexts[1].piece);
    UStringRef<UTF8> const utf8(text.data(), text.data() + text.size());
    AutoUString<MBCSTextEncoding> const local = MakeMBCSString(utf8);
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(text, BytesOf(local));
    EXPECT_EQ('\0', *local.end());
}
