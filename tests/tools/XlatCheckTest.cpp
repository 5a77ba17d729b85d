/*
 * Holds the checker to its exact findings for small translation files, and the catalog of texts to
 * the checker. The fixtures in cCases run through Check, which calls CheckXlat on the bytes of a
 * string, and each result is compared with its expected list in order. The charset tests switch
 * LC_CTYPE first and pass the same locale name along. The catalog tests build or write files from
 * the catalog's own entries, so they follow when a text is added, except for the fixed counts.
 */
#include "tools/XlatCheck.h"
#include "ToolRun.h"
#include "tools/XlatCatalog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <sstream>
#include <string>

namespace {

// Without a locale no character is measured against a charset, which is why the Hebrew and Greek
// fixtures can expect no findings.
std::vector<XlatFinding> Check(std::string const &file, char const *locale = nullptr) {
    auto const *p = reinterpret_cast<UTF8::Unit const *>(file.data());
    return CheckXlat(UStringRef<UTF8>(p, p + file.size()), locale);
}

// One line for each finding, used to explain a failure. It is empty when there are none, so
// comparing it with "" tests for a clean file and prints whatever was found.
std::string Show(std::vector<XlatFinding> const &findings) {
    std::string out;
    for (XlatFinding const &f : findings)
        out += std::to_string(f.line) + (f.error ? " error: " : " warning: ") + f.message + "\n";
    return out;
}

// One finding a fixture has to produce. The message is matched by a part of it, so a fixture can
// leave out wording that it is not about.
struct Expected {
    uint32 line;
    bool error;
    char const *part; // text the message must contain
};

// findings is the complete list in the order the checker reports it; an empty one means that not
// even a warning is allowed.
struct Case {
    char const *name;
    std::string file;
    std::vector<Expected> findings;
};

// A macro and not an array, so that it can be joined with the string literals next to it.
// {miniutes10} is spelled as the helper's text has it and has to stay so:
// MinutesSpelledAsTheSource expects {minutes10} to be refused.
#define CLOCK "{hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}"
char const cCountdown[] = "The 'Remind again' button will automatically activate in {x}";
char const cNumber[] = "{sign}{j}{i}{h}{g}{f}{e}{d}{c}{b}{a}{9}{8}{7}{6}{5}{4}{3}{2}{1}{0}";

// Columns count from 1 and the tab takes one: in "Hide\tAus{" the four letters, the tab and "Aus"
// fill eight, so the brace is at column 9. Some literals are split after a \x escape because it
// would take a following letter from a to f as a further hex digit: "\xFF" and "chen" have to stay
// apart. Of two translations the one that sorts first wins, so "Abbrechen" beats "Zu" wherever it
// stands, and only the winner is checked for faults.
std::vector<Case> const cCases = {
    {"Clean", "# comment\n\nCancel\tAbbrechen\nHide\tAusblenden\n", {}},
    {"EmptyFile", "", {}},
    {"MalformedUtf8",
     "Cancel\tAbbr\xFF"
     "chen\n",
     {{1, true, "column 12: malformed UTF-8 (byte 0xFF)"}}},
    {"TruncatedSequence", "Hide\tAus\xC3\n", {{1, true, "column 9: malformed UTF-8 (byte 0xC3)"}}},
    {"UnclosedBrace", "Hide\tAus{blenden\n", {{1, true, "column 9: '{' is never closed"}}},
    {"EmptyPlaceholder", "Hide\tAus{}\n", {{1, true, "column 9: empty placeholder {}"}}},
    {"PlaceholderNotOffered",
     std::string(cCountdown) + "\tIn {y} geht es los\n",
     {{1, true,
       "{y} is not a placeholder of 'The 'Remind again' button will automatically "
       "activate in {x}', which offers {x}"}}},
    {"PlaceholderInPlainText",
     "Hide\t{x}\n",
     {{1, true, "{x} is not a placeholder of 'Hide', which has none"}}},
    {"BlanksBelongToTheName",
     std::string(cCountdown) + "\tin { x }\n",
     {{1, true, "{ x } is not a placeholder"}}},
    {"UnknownReservedName", "Hide\tA{_foo}\n", {{1, true, "{_foo} is no reserved name"}}},
    {"ReservedNamesMatchExactly",
     "Hide\t{_OBRACE}\n",
     {{1, true, "{_OBRACE} is no reserved name"}}},
    {"ReservedNamesAreFine", "Hide\t{_obrace}Aus{_cbrace}{_tab}{_lf}{_cr}{_crlf}\n", {}},
    {"CountdownMovesItsPlaceholder",
     std::string(cCountdown) + "\t{x} {x} bis zur Erinnerung\n",
     {}},
    {"CountdownMayDropItsPlaceholder", std::string(cCountdown) + "\tGleich geht es los\n", {}},
    {"MinutesSpelledAsTheSource",
     CLOCK "\t{minutes10}{minutes1}\n",
     {{1, true, "{minutes10} is not a placeholder"}}},
    {"IntervalReordered", "{days} days, " CLOCK "\t" CLOCK " + {days} d\n", {}},
    {"SingleDayHasNoDays",
     "1 day\t{days} Tag\n",
     {{1, true, "{days} is not a placeholder of '1 day', which has none"}}},
    {"NegativeTimesAreNeverShown",
     "-1 day\t-1 Tag{\n-{days} days\t{x}\n-\t\xFF\n",
     {{1, false, "'{' is never closed; write {_obrace} for a brace (the dialogs never show"},
      {2, false, "{x} is not a placeholder"},
      {3, false, "malformed UTF-8 (byte 0xFF) (the dialogs never show this text)"}}},
    {"ManyFaultsOneLine",
     "Hide\t{}{y}{_x}\n",
     {{1, true, "column 6: empty placeholder"},
      {1, true, "column 8: {y} is not a placeholder"},
      {1, true, "column 11: {_x} is no reserved name"}}},
    {"LineNumbersCountComments", "# one\n\n# three\nHide\t{y}\n", {{4, true, "{y}"}}},
    {"CrLfIsOneLine",
     "Cancel\tAb{\r\nHide\tAus{\r\n",
     {{1, true, "never closed"}, {2, true, "never closed"}}},
    {"LoneCrEndsALine",
     "Cancel\tAb{\rHide\tAus{",
     {{1, true, "never closed"}, {2, true, "never closed"}}},
    {"LastTabStartsTheTranslation",
     "Cancel\tnote\tAbbr{\nHide\t\tAus\n",
     {{1, true, "never closed"}}},
    {"TabFirstIsAComment", "\tCancel{\n", {}},
    {"UnknownText", "Cancle\tAbbrechen\n", {{1, false, "never looks up 'Cancle'"}}},
    {"UnknownTextHint", "in 1 minute\tin 1 Minute\n", {{1, false, "did you mean ' in 1 minute'?"}}},
    {"UnknownTextIsNotChecked", "Foo\t{\n", {{1, false, "never looks up 'Foo'"}}},
    {"Duplicate",
     "Cancel\tZu\nCancel\tAbbrechen\n",
     {{1, false, "ignored: line 2 also translates 'Cancel'"}}},
    {"ShadowedFaultIsNoError",
     "Cancel\tA{\nCancel\tAbbrechen\n",
     {{1, false, "ignored: line 2 also translates 'Cancel'"}}},
    {"DuplicateWinnerIsChecked",
     "Cancel\tZu\nCancel\tA{\n",
     {{1, false, "ignored: line 2"}, {2, true, "never closed"}}},
    {"BlanksInsteadOfTab",
     "# Hide  is a comment\nHide    Ausblenden\n in 1 minute   in 1 Minute\nHide the window\n",
     {{2, false, "no tab on this line"}, {3, false, "between ' in 1 minute' and"}}},
    {"EmptyTranslation", "Cancel\t\n", {{1, false, "empty translation"}}},
    {"ByteOrderMark",
     "\xEF\xBB\xBF"
     "Cancel\tAbbrechen\n",
     {{1, false, "byte-order mark"}, {1, false, "never looks up"}}},
    // Digits and the minus sign are put into numbers as values, never expanded.
    {"DigitIsNoFormat", "5\t{\n-\t{}\n", {}},
    {"DigitMalformed", "5\t\xC3\n", {{1, true, "malformed UTF-8"}}},
    {"NumberGrouping",
     std::string(cNumber) +
         "\t{sign}{j}{i}{h}{g}{f}{e}{d}{c}{b}{a}{9}{8}{7}.{6}{5}{4}.{3}{2}{1}{0}\n",
     {}},
    {"NumberInventedName",
     std::string(cNumber) + "\t{sign}{k}{0}\n",
     {{1, true, "{k} is not a placeholder"}}},
    // The dialogs lay out right-to-left text in its order, so it is no finding.
    {"Hebrew", "Cancel\t\xD7\x91\xD7\x99\xD7\x98\xD7\x95\xD7\x9C\nHide\tAusblenden\n", {}},
    {"ArabicAfterLatin",
     "\n Remind Again\tOK \xD8\xB0\xD9\x83\xD9\x91\xD8\xB1\n",
     {{2, false, "never looks up"}}},
    {"RightToLeftMark", "Hide\tA\xE2\x80\x8F\n", {}},
    {"GreekIsLeftToRight",
     "Hide\t\xCE\x91\xCF\x80\xCF\x8C\xCE\xBA\xCF\x81\xCF\x85\xCF\x88\xCE\xB7\n",
     {}},
};

// GoogleTest finds this by its name and prints the fixture's name in messages instead of the
// contents of the struct.
void PrintTo(Case const &c, std::ostream *os) {
    *os << c.name;
}

class XlatCheckCases : public ::testing::TestWithParam<Case> {};

TEST_P(XlatCheckCases, ReportsExactlyTheExpectedFindings) {
    Case const &c = GetParam();
    std::vector<XlatFinding> const found = Check(c.file);
    // Has to stop the test on a mismatch, because the loop below uses one index for both lists. It
    // also catches findings that nobody expected.
    ASSERT_EQ(found.size(), c.findings.size()) << Show(found);
    for (std::size_t i = 0; i != found.size(); ++i) {
        EXPECT_EQ(found[i].line, c.findings[i].line) << Show(found);
        EXPECT_EQ(found[i].error, c.findings[i].error) << Show(found);
        EXPECT_NE(found[i].message.find(c.findings[i].part), std::string::npos)
            << "wanted '" << c.findings[i].part << "' in\n"
            << Show(found);
    }
}

// cCases is defined above in the same file, so it is filled before ValuesIn copies it.
INSTANTIATE_TEST_SUITE_P(Fixtures, XlatCheckCases, ::testing::ValuesIn(cCases),
                         [](::testing::TestParamInfo<Case> const &info) {
                             // The names become parts of test names, so a new fixture needs one
                             // that is unique and made of letters, digits and underscores.
                             return info.param.name;
                         });

TEST(XlatCheckCharset, ReportsCharactersTheLocaleCannotWrite) {
    // Holds until the end of the test, since CheckXlat has to run while this LC_CTYPE is set.
    ScopedLocale const latin1("de_DE.ISO-8859-1");
    if (!latin1.Ok())
        GTEST_SKIP() << "locale de_DE.ISO-8859-1 missing (scripts/install-deps.sh makes it)";
    // The first line holds U+00C4, which Latin-1 has, so it gives no finding. The second holds
    // three quotes that it lacks, and they are gathered into a single finding for the line.
    std::vector<XlatFinding> const found = Check("Cancel\t\xC3\x84"
                                                 "bbrechen\nHide\t\xE2\x80\x9E"
                                                 "Aus\xE2\x80\x9C\xE2\x80\x9E\n",
                                                 "de_DE.ISO-8859-1");
    ASSERT_EQ(found.size(), 1u) << Show(found);
    EXPECT_EQ(found[0].line, 2u);
    EXPECT_TRUE(found[0].error);
    EXPECT_NE(found[0].message.find("de_DE.ISO-8859-1 cannot represent U+201E '\xE2\x80\x9E', "
                                    "U+201C '\xE2\x80\x9C'"),
              std::string::npos)
        << Show(found);
}

// The counterpart of the Latin-1 test: Katakana in a UTF-8 locale must give no finding, so the
// charset check does not object to foreign scripts as such.
TEST(XlatCheckCharset, UnicodeLocaleTakesEverything) {
    ScopedLocale const utf8("ja_JP.UTF-8");
    if (!utf8.Ok())
        GTEST_SKIP() << "locale ja_JP.UTF-8 missing";
    EXPECT_EQ(Show(Check("Cancel\t\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB\n",
                         "ja_JP.UTF-8")),
              "");
}

TEST(XlatCheckCharset, CLocaleRejectsNonAscii) {
    ScopedLocale const c("C");
    // Every C library has the "C" locale, so a failure here is an error and no reason to skip.
    ASSERT_TRUE(c.Ok());
    // The bytes 0xC3 0xA9 are U+00E9: 3 shifted left by six bits is 0xC0, and 0x29 from the second
    // byte makes it 0xE9. The message has to name the character, not its bytes.
    std::vector<XlatFinding> const found = Check("Hide\tAusbl\xC3\xA9nden\n", "C");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].message.find("U+00E9"), std::string::npos) << Show(found);
}

// A file that gives every text its own English text must be clean: this
// holds the catalog's placeholders and uses to what the library accepts.
TEST(XlatCatalogTest, EnglishTranslationOfEveryTextIsClean) {
    std::string file;
    for (XlatText const &t : XlatCatalog())
        file += std::string(t.text) + "\t" + t.text + "\n";
    // Show lists warnings too, so a text that the checker does not know or that stands in the
    // catalog twice fails here as well.
    EXPECT_EQ(Show(Check(file)), "");
}

TEST(XlatCatalogTest, HoldsEachDialogTextOnce) {
    std::set<std::string> seen;
    std::size_t labels = 0, intervals = 0, digits = 0;
    for (XlatText const &t : XlatCatalog()) {
        // insert reports false for a text that was already in the set, so a repeated one is named
        // by the message.
        EXPECT_TRUE(seen.insert(t.text).second) << t.text;
        // Each comparison adds 1 or 0, so one pass over the catalog counts three uses.
        labels += t.use == XlatUse::Label;
        intervals += t.use == XlatUse::Interval;
        digits += t.use == XlatUse::Digit;
    }
    // The totals are written out on purpose: a label added to the catalog or lost from it changes
    // the 22 and has to be accounted for here.
    EXPECT_EQ(labels, 4u + 1u + 17u);
    EXPECT_EQ(intervals, 10u);
    EXPECT_EQ(digits, 10u);
    EXPECT_NE(
        FindXlatText(UStringRef<UTF8>(reinterpret_cast<UTF8::Unit const *>(" in 5 days"),
                                      reinterpret_cast<UTF8::Unit const *>(" in 5 days") + 10)),
        nullptr);
}

TEST(XlatCatalogTest, TemplateListsEveryTextWithAnEmptyTranslation) {
    std::ostringstream out;
    WriteXlatTemplate(out);
    std::string const text = out.str();
    // The newline in front and the tab and newline behind make this a match for a whole line, so
    // "1 day" is not found inside "-1 day". It also means that something has to come before the
    // first entry.
    for (XlatText const &t : XlatCatalog())
        EXPECT_NE(text.find("\n" + std::string(t.text) + "\t\n"), std::string::npos) << t.text;
    // Only the entries have tabs, so nothing else can be read as one.
    std::size_t tabs = 0;
    for (char c : text)
        tabs += c == '\t';
    // One tab for each entry and none elsewhere; a tab in a comment would raise the count.
    EXPECT_EQ(tabs, XlatCatalog().Length());
    // The entry itself reads "{days} days, {hours10}", so the two names side by side can only come
    // from a line that lists the placeholders.
    EXPECT_NE(text.find("{days} {hours10}"), std::string::npos);
}

} // namespace
