// Texts long enough for the word-at-a-time ASCII runs, with the non-ASCII
// character, the fault or the NUL at every offset within a word. The UTF-32
// route through the C library is the reference for the multibyte result.

#include "unicode/MBCSTextEncoding.h"
#include "unicode/UTFInputAdapter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;
typedef std::vector<uint32> Points;

// The result points into s, so s must outlive it. A temporary, as in MakeMBCSString(U8(text +
// "\xFF")), lives until that full expression ends.
UStringRef<UTF8> U8(std::string const &s) {
    auto const *p = reinterpret_cast<UTF8::Unit const *>(s.data());
    return UStringRef<UTF8>(p, p + s.size());
}

Bytes BytesOf(AutoUString<MBCSTextEncoding> const &s) {
    return Bytes(s.begin(), s.end());
}

// Expected code points of text, decoded by the adapters one at a time.
Points AdapterPoints(std::string const &text) {
    typedef UTF8::Unit const *Input;
    UStringRef<UTF8> const s = U8(text);
    Points points;
    // A getter takes the end of the text besides its position, so it can tell a cut-off character;
    // e is the one standing at the end.
    for (auto i = UTFGetter<UTF8>(Input(s.begin()), Input(s.end())),
              e = UTFGetter<UTF8>(Input(s.end()), Input(s.end()));
         i != e; ++i)
        points.push_back(*i);
    return points;
}

class unicodeLongText : public ::testing::Test {
protected:
    // Kept as a copy, since later setlocale calls may overwrite the returned string.
    void SetUp() override { saved = std::setlocale(LC_CTYPE, nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, saved.c_str()); }
    void Use(char const *name) {
        ASSERT_NE(nullptr, std::setlocale(LC_CTYPE, name)) << "locale " << name << " missing";
    }
    std::string saved;
};

std::string const cAscii = "Updates are ready for this computer, run them now. ";
// Characters of 2, 2, 3, 4 and 1 bytes. 0x7F is the highest ASCII value, so it must still pass as
// part of an ASCII run.
std::string const cInserts[] = {"\xC3\xBC", "\xC3\x9F", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x7F"};

TEST_F(unicodeLongText, MixedTextAtEveryOffsetMatchesTheAdapters) {
    // Offsets 0 to 16 move the insert through two whole 8-byte words and to the start of a third.
    for (std::string const &insert : cInserts)
        for (std::size_t at = 0; at != 17; ++at) {
            std::string text = cAscii;
            text.insert(at, insert);
            // A second insert after a long ASCII run, followed by another run, checks that the
            // fast path is left and entered again.
            text += insert + cAscii;
            SCOPED_TRACE(at);
            AutoUString<UTF32> const wide = UTFTranscode<UTF32, UTF8>(U8(text));
            EXPECT_EQ(AdapterPoints(text), Points(wide.begin(), wide.end()));
            // A zero unit follows the text, outside its length.
            EXPECT_EQ(0u, *wide.end());
        }
}

TEST_F(unicodeLongText, MultiByteTextMatchesTheUTF32Route) {
    for (char const *locale : {"C.UTF-8", "de_DE.UTF-8", "de_DE.ISO-8859-1"}) {
        Use(locale);
        // Just the inserts that ISO-8859-1 can express; it has neither U+20AC nor U+1F600.
        for (std::string const &insert : {cInserts[0], cInserts[1], cInserts[4]})
            for (std::size_t at = 0; at != 17; ++at) {
                std::string text = cAscii + cAscii;
                text.insert(at, insert);
                SCOPED_TRACE(std::string(locale) + " at " + std::to_string(at));
                AutoUString<UTF32> const wide = UTFTranscode<UTF32, UTF8>(U8(text));
                AutoUString<MBCSTextEncoding> const direct = MakeMBCSString(U8(text));
                // Both results are made under the same locale: U+00FC must come out as the one
                // byte FC in ISO-8859-1 and as C3 BC in the UTF-8 locales, whichever route is
                // taken.
                EXPECT_EQ(BytesOf(MakeMBCSString(UStringRef<UTF32>(wide))), BytesOf(direct));
                EXPECT_EQ('\0', *direct.end());
            }
    }
}

TEST_F(unicodeLongText, FaultAtEveryOffsetThrows) {
    // In order: a continuation byte without a lead, an overlong NUL, the surrogate U+D800,
    // 0x110000 just past the last code point, and a lead whose next byte does not continue it.
    std::string const faults[] = {"\x80", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3"};
    for (char const *locale : {"C.UTF-8", "de_DE.ISO-8859-1"}) {
        Use(locale);
        for (std::string const &fault : faults)
            for (std::size_t at = 0; at <= 17; ++at) {
                std::string text = cAscii;
                text.insert(at, fault);
                SCOPED_TRACE(std::string(locale) + " at " + std::to_string(at));
                // The inner parentheses keep the macro from splitting its arguments at the
                // template's comma.
                EXPECT_THROW((UTFTranscode<UTF32, UTF8>(U8(text))), InvalidTextEncoding);
                EXPECT_THROW(MakeMBCSString(U8(text)), InvalidTextEncoding);
            }
        // A fault cut off at the very end of the text.
        EXPECT_THROW(MakeMBCSString(U8(cAscii + "\xE2\x82")), InvalidTextEncoding);
    }
}

TEST_F(unicodeLongText, NulEndsTheMultiByteTextButNotTheCheck) {
    // The NUL is added as a counted string, because one inside a literal would end the text there.
    std::string text = cAscii + std::string(1, '\0') + "\xC3\xBC" + cAscii;
    for (char const *locale : {"C.UTF-8", "de_DE.ISO-8859-1"}) {
        Use(locale);
        SCOPED_TRACE(locale);
        AutoUString<MBCSTextEncoding> const mb = MakeMBCSString(U8(text));
        // The multibyte result stops before the NUL, so the U+00FC and the second sentence are
        // missing from it.
        EXPECT_EQ(Bytes(cAscii.begin(), cAscii.end()), BytesOf(mb));
        EXPECT_EQ('\0', *mb.end());
        // The whole text is still checked, also after the NUL.
        EXPECT_THROW(MakeMBCSString(U8(text + "\xFF")), InvalidTextEncoding);
    }
    // The UTF-32 text keeps the NUL and everything after it.
    AutoUString<UTF32> const wide = UTFTranscode<UTF32, UTF8>(U8(text));
    EXPECT_EQ(AdapterPoints(text), Points(wide.begin(), wide.end()));
}

} // namespace
