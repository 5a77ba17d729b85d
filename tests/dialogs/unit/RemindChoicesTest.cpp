/*
 * Checks the table of remind delays and the functions around it: choosing a row for a time,
 * dropping rows as the time left shrinks, keeping the selection inside the shorter list, and
 * turning it into the answer line. The selection, the "immediately" flag and the row count are
 * process-wide, and the RemindState fixture resets them. The list texts are built once per
 * process, so those tests build them in a child process whose exit code reports the failed checks.
 */
#include "dialogs/RemindChoices.h"
#include "texts/Xlate.h"

#include "format/FormatOverride.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <string>

namespace {

// The remind state is process-wide; each test starts from the dialog's start.
class RemindState : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        // No row selected; the answer is then a bare "REMIND".
        remindIndex = -1;
        gRemindImmediately = false;
        inRemindListCount = cRemindChoiceCount;
    }
};

TEST(RemindChoices, TheSeventeenDelays) {
    const struct {
        unsigned int seconds;
        const char *text;
    } rows[] = {
        {60, " in 1 minute"},    {300, " in 5 minutes"},   {600, " in 10 minutes"},
        {900, " in 15 minutes"}, {1800, " in 30 minutes"}, {2700, " in 45 minutes"},
        {3600, " in 1 hour"},    {7200, " in 2 hours"},    {14400, " in 4 hours"},
        {21600, " in 6 hours"},  {28800, " in 8 hours"},   {57600, " in 16 hours"},
        {86400, " in 1 day"},    {172800, " in 2 days"},   {259200, " in 3 days"},
        {345600, " in 4 days"},  {432000, " in 5 days"},
    };
    // The loop below runs to cRemindChoiceCount and indexes rows with it, so a changed table must
    // stop the build here.
    static_assert(sizeof rows / sizeof rows[0] == cRemindChoiceCount, "17 rows");
    for (int i = 0; i < cRemindChoiceCount; i++) {
        EXPECT_EQ(gRemindChoices[i].index, i);
        EXPECT_EQ(gRemindChoices[i].seconds, rows[i].seconds) << i;
        EXPECT_STREQ(gRemindEnglishTexts[i], rows[i].text) << i;
        // Holds in whatever order the tests run, because the builds happen in child processes and
        // leave this one untouched.
        EXPECT_EQ(gRemindChoices[i].listText.GetLength(), 0u) << "untranslated at start";
    }
    EXPECT_STREQ(cRemindImmediatelyText, " immediately");
}

// Takes the first row whose delay is at least t: 3599 and 3600 both give row 6 (3600), and 3601
// gives row 7. A time beyond the last row's 432000 seconds falls back to row 0.
TEST(RemindIndexForSeconds, FirstRowThatIsLongEnough) {
    const struct {
        unsigned int t;
        int index;
    } cases[] = {
        {0, 0},       {1, 0},      {60, 0},     {61, 1},       {300, 1},    {599, 2},
        {600, 2},     {3599, 6},   {3600, 6},   {3601, 7},     {86400, 12}, {431999, 16},
        {432000, 16}, {432001, 0}, {500000, 0}, {UINT_MAX, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RemindIndexForSeconds(c.t), c.index) << c.t;
}

// A row stays only if its delay is strictly shorter than the time left. With 3600 seconds left the
// row of 3600 goes and rows 0 to 5 stay, so the result is 6. It never exceeds the count passed in,
// and a count outside 0 to 17 gives 0.
TEST(RemindRowsToKeep, RowsShorterThanTheTimeLeft) {
    const struct {
        int count, secondsLeft, keep;
    } cases[] = {
        {17, 500000, 17}, {17, 432001, 17}, {17, 432000, 16}, {17, 3601, 7},   {17, 3600, 6},
        {17, 3599, 6},    {17, 2701, 6},    {17, 2700, 5},    {17, 61, 1},     {17, 60, 0},
        {17, 1, 0},       {6, 3599, 6},     {6, 2700, 5},     {6, 1000000, 6}, {1, 61, 1},
        {1, 60, 0},       {0, 100, 0},      {-1, 100, 0},     {18, 100, 0},    {INT_MIN, 5, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RemindRowsToKeep(c.count, c.secondsLeft), c.keep)
            << c.count << " rows, " << c.secondsLeft << " s left";
}

// An index off either end becomes the last row, not the nearest one: -1 in a list of 6 gives 5,
// just as 6 does. The cases keep the count at 1 or more.
TEST(ClampRemindIndex, SelectionStaysInsideTheList) {
    const struct {
        int index, count, clamped;
    } cases[] = {
        {-1, 6, 5}, {6, 6, 5},  {5, 6, 5}, {3, 6, 3},
        {0, 6, 0},  {16, 1, 0}, {0, 1, 0}, {INT_MIN, 3, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClampRemindIndex(c.index, c.count), c.clamped) << c.index << " in " << c.count;
}

// The flag wins over any index, even one that is out of range. Without it, an index outside 0 to
// 16 gives the answer without a number.
TEST_F(RemindState, AnswerLines) {
    char line[32];
    const struct {
        int index;
        bool immediately;
        const char *answer;
    } cases[] = {
        {0, false, "REMIND:60"}, {5, false, "REMIND:2700"}, {16, false, "REMIND:432000"},
        {-1, false, "REMIND"},   {17, false, "REMIND"},     {INT_MAX, false, "REMIND"},
        {5, true, "REMIND:0"},   {-1, true, "REMIND:0"},
    };
    for (const auto &c : cases) {
        remindIndex = c.index;
        gRemindImmediately = c.immediately;
        EXPECT_STREQ(RemindAnswerLine(line, sizeof line), c.answer) << c.index;
    }
}

// REMINDTIME and MAXREMINDTIME 3600: " in 1 hour" first, then one second later
// the list keeps six rows and the answer is 2700 seconds.
TEST_F(RemindState, OneTrimmingStepMovesTheSelection) {
    remindIndex = RemindIndexForSeconds(3600);
    EXPECT_EQ(remindIndex, 6);
    int keep = RemindRowsToKeep(inRemindListCount, 3600 - 1);
    // The row of 3600 is no longer shorter than the 3599 seconds left, so index 6 now lies one
    // past the end and is clamped to 5.
    ASSERT_EQ(keep, 6);
    remindIndex = ClampRemindIndex(remindIndex, keep);
    char line[32];
    EXPECT_STREQ(RemindAnswerLine(line, sizeof line), "REMIND:2700");
}

// Once per process, so it runs in a child of its own each time.
TEST(BuildRemindListStrings, EnglishTextsOnceAndForAll) {
    // The child adds up its failed checks and exits with the sum, so 0 means that all held. The
    // untranslated list is compared by pointer, as it must refer to the English texts themselves.
    EXPECT_EXIT(
        {
            xlateEnable = false;
            int failures = BuildRemindListStrings() != 0;
            failures += inRemindListCount != cRemindChoiceCount;
            for (int i = 0; i < cRemindChoiceCount; i++)
                failures += gRemindListStrings[i] != gRemindEnglishTexts[i];
            // Later calls keep the first result, even with translation turned on.
            xlateEnable = true;
            inRemindListCount = 3;
            failures += BuildRemindListStrings() != 0;
            failures += inRemindListCount != 3;
            failures += gRemindChoices[0].listText.GetLength() != 0;
            exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(BuildRemindListStrings, TranslatedTextsInTheLocaleEncoding) {
    // Exit code 100 sets a missing locale apart from a small count of failures. The two UTF-8
    // bytes of the umlaut must arrive as the single byte e4, and row 16, which the table leaves
    // out, keeps its English text.
    EXPECT_EXIT(
        {
            if (!setlocale(LC_CTYPE, "de_DE.ISO-8859-1"))
                exit(100); // the locale is missing
            static const char table[] = " in 1 minute\t in 1 Minute\n"
                                        " in 2 days\t in 2 Tagen (\xc3\xa4)\n";
            static FormatOverrideSet set(CStringRef(table));
            static FormatOverrideScope scope(set, GlobalFormatOverrideContext());
            xlateEnable = true;
            int failures = BuildRemindListStrings() != 0;
            failures += inRemindListCount != cRemindChoiceCount;
            failures += strcmp(gRemindListStrings[0], " in 1 Minute") != 0;
            failures += strcmp(gRemindListStrings[13], " in 2 Tagen (\xe4)") != 0;
            failures += strcmp(gRemindListStrings[16], " in 5 days") != 0;
            failures +=
                gRemindListStrings[0] != static_cast<const char *>(gRemindChoices[0].listText);
            exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(BuildRemindListStrings, AFailureIsKeptAndNamesItsText) {
    // A character the locale cannot hold gives code 3. The second call must return the same code,
    // since the build is not tried again, and gLastXlateText holds the English text of the row
    // that failed.
    EXPECT_EXIT(
        {
            // The euro sign has no place in ISO-8859-1.
            if (!setlocale(LC_CTYPE, "de_DE.ISO-8859-1"))
                exit(100); // the locale is missing
            static const char table[] = " in 4 hours\t in 4 Stunden \xe2\x82\xac\n";
            static FormatOverrideSet set(CStringRef(table));
            static FormatOverrideScope scope(set, GlobalFormatOverrideContext());
            xlateEnable = true;
            int failures = BuildRemindListStrings() != 3;
            failures += gLastXlateText == nullptr || strcmp(gLastXlateText, " in 4 hours") != 0;
            failures += BuildRemindListStrings() != 3;
            failures += gRemindListError != 3;
            exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(BuildRemindListStrings, MalformedTranslationIsCodeOne) {
    // The byte ff never occurs in UTF-8, so the translation itself is broken. That must give code
    // 1 and not the 3 of a character without a place in the locale.
    EXPECT_EXIT(
        {
            if (!setlocale(LC_CTYPE, "C.UTF-8"))
                exit(100);
            static const char table[] = " in 1 day\t in 1 \xff\xfe\n";
            static FormatOverrideSet set(CStringRef(table));
            static FormatOverrideScope scope(set, GlobalFormatOverrideContext());
            xlateEnable = true;
            exit(BuildRemindListStrings() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
