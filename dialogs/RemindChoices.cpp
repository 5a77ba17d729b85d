// The remind table, the list texts and the trimming arithmetic.

#include "dialogs/RemindChoices.h"

#include "texts/Xlate.h"

#include <cstdio>

// Holds the table of delays and the arithmetic on it, without touching a widget.
// BuildRemindListStrings prepares the row texts, RemindIndexForSeconds picks the starting row,
// RemindRowsToKeep and ClampRemindIndex shrink list and selection as time runs out, and
// RemindAnswerLine turns the selection into the reply. The table, the English texts and the list
// strings share one index, and the seconds must stay ascending because the searches stop at the
// first match.
RemindChoice gRemindChoices[cRemindChoiceCount] = {
    {0, 60, Stringy()},      {1, 300, Stringy()},     {2, 600, Stringy()},
    {3, 900, Stringy()},     {4, 1800, Stringy()},    {5, 2700, Stringy()},
    {6, 3600, Stringy()},    {7, 7200, Stringy()},    {8, 14400, Stringy()},
    {9, 21600, Stringy()},   {10, 28800, Stringy()},  {11, 57600, Stringy()},
    {12, 86400, Stringy()},  {13, 172800, Stringy()}, {14, 259200, Stringy()},
    {15, 345600, Stringy()}, {16, 432000, Stringy()},
};

const char *const gRemindEnglishTexts[cRemindChoiceCount] = {
    " in 1 minute",   " in 5 minutes", " in 10 minutes", " in 15 minutes", " in 30 minutes",
    " in 45 minutes", " in 1 hour",    " in 2 hours",    " in 4 hours",    " in 6 hours",
    " in 8 hours",    " in 16 hours",  " in 1 day",      " in 2 days",     " in 3 days",
    " in 4 days",     " in 5 days",
};

const char cRemindImmediatelyText[] = " immediately";

const char *gRemindListStrings[cRemindChoiceCount];
int inRemindListCount = 0;
int remindIndex = -1;
bool gRemindImmediately = false;
int gSecondsToRemindCountdown = 0;
bool gDisableRemindAllowed = false;
TranslationError gRemindListError = 0;

TranslationError BuildRemindListStrings() {
    static bool built = false;
    if (built)
        return gRemindListError;
    // Set before the work, so a failed translation is not tried again.
    built = true;
    if (!xlateEnable) {
        for (int i = 0; i < cRemindChoiceCount; i++)
            gRemindListStrings[i] = gRemindEnglishTexts[i];
        inRemindListCount = cRemindChoiceCount;
        return 0;
    }
    gRemindListError = TryTranslation([] {
        for (int i = 0; i < cRemindChoiceCount; i++) {
            gRemindChoices[i].listText = MakeLocaleText(XlateText(gRemindEnglishTexts[i]));
            // A null Stringy still reads as "", never as a null pointer.
            gRemindListStrings[i] = gRemindChoices[i].listText;
        }
        inRemindListCount = cRemindChoiceCount;
    });
    return gRemindListError;
}

// Rounds up to the next delay offered: 400 gives row 2 (600 seconds), while 300 gives row 1
// exactly. A value above 432000 matches no row and falls back to row 0.
int RemindIndexForSeconds(unsigned int t) {
    for (int i = 0; i < cRemindChoiceCount; i++)
        if (t <= gRemindChoices[i].seconds)
            return i;
    return 0;
}

// With 17 rows and 1000 seconds left, rows 0 to 3 are shorter and the result is 4; at exactly 900
// the strict comparison drops row 3 as well and gives 3.
int RemindRowsToKeep(int count, int secondsLeft) {
    if (count < 1 || count > cRemindChoiceCount)
        return 0;
    int last = count - 1;
    // secondsLeft is positive whenever the list is trimmed.
    unsigned int left = static_cast<unsigned int>(secondsLeft);
    if (gRemindChoices[last].seconds < left)
        return count;
    int n = 0;
    while (n <= last && gRemindChoices[n].seconds < left)
        n++;
    return n;
}

// As unsigned, -1 becomes the largest value, so one comparison catches both ends: index 5 or -1
// with count 4 gives 3.
int ClampRemindIndex(int index, int count) {
    if (static_cast<unsigned int>(index) > static_cast<unsigned int>(count - 1))
        return count - 1;
    return index;
}

const char *RemindAnswerLine(char *line, unsigned int size) {
    // Tested first, because remindIndex is 0 in that state and would otherwise be answered as 60
    // seconds.
    if (gRemindImmediately)
        return "REMIND:0";
    if (remindIndex >= 0 && remindIndex < cRemindChoiceCount) {
        snprintf(line, size, "REMIND:%d", static_cast<int>(gRemindChoices[remindIndex].seconds));
        return line;
    }
    return "REMIND";
}
