// The title text of the window properties, and the clean-up of agent texts, in
// the locales the helper meets.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

// After the test headers: the X headers define names such as None and Bool.
#include "desktop/WindowTitle.h"
#include "texts/LocaleText.h"

namespace {

struct Case {
    const char *name;
    const char *locale;
    std::string text;
    std::string utf8;    // TitleInUTF8
    std::string cleaned; // ReplaceInvalidBytes
};

// Shows the case name in reports instead of the raw bytes of the texts, some of which are not
// valid UTF-8.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

// Each invalid byte becomes one question mark, so a cut three-byte character with two bytes left
// gives two. Literals are split after some escapes because a following b or e would be read as
// another hex digit.
std::vector<Case> Cases() {
    return {
        {"AsciiInC", "C", "Software updates", "Software updates", "Software updates"},
        {"Latin1InC", "C",
         "Gr\xf6\xdf"
         "e",
         "Größe",
         "Gr\xf6\xdf"
         "e"},
        {"Latin1InLatin1Locale", "de_DE.ISO-8859-1", "Mises \xe0 jour", "Mises à jour",
         "Mises \xe0 jour"},
        {"Utf8InUtf8Locale", "de_DE.UTF-8", "Ça – € Привет 中", "Ça – € Привет 中",
         "Ça – € Привет 中"},
        {"StrayBytesInUtf8Locale", "de_DE.UTF-8",
         "a\xff\xfe"
         "b",
         "a??b", "a??b"},
        {"CutCharacterAtTheEnd", "de_DE.UTF-8", "Gr\xc3", "Gr?", "Gr?"},
        {"CutCharacterBeforeAValidOne", "de_DE.UTF-8",
         "\xe2\x82"
         "€",
         "??€", "??€"},
        {"SurrogateAndOverlong", "de_DE.UTF-8", "\xed\xa0\x80 \xc0\xaf", "??? ??", "??? ??"},
        {"Empty", "de_DE.UTF-8", "", "", ""},
    };
}

class LocaleTitle : public ::testing::TestWithParam<Case> {
protected:
    // The locale belongs to the whole process, so it is put back before another test runs, even
    // after a failed assertion.
    void TearDown() override { setlocale(LC_CTYPE, "C"); }
};

TEST_P(LocaleTitle, ConvertsAndCleans) {
    const Case &c = GetParam();
    // Stops when the locale is not installed; the conversions would otherwise run in the wrong
    // one.
    ASSERT_NE(setlocale(LC_CTYPE, c.locale), nullptr) << c.locale;
    EXPECT_EQ(TitleInUTF8(c.text.c_str()), c.utf8);
    std::string copy = c.text;
    // The cleaning works in place on a writable, null-terminated buffer and must keep the length,
    // as the string's size is not updated afterwards.
    ReplaceInvalidBytes(&copy[0]);
    EXPECT_EQ(copy, c.cleaned);
}

INSTANTIATE_TEST_SUITE_P(Cases, LocaleTitle, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LocaleTitle, NullTitleIsEmpty) {
    EXPECT_EQ(TitleInUTF8(nullptr), "");
}

} // namespace
