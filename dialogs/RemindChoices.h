#pragma once

// The delays the remind list offers, the list texts, and the arithmetic of the
// once-a-second trimming. The widgets of the remind row live in RemindRow.

#include "core/Stringy.h"
#include "protocol/ExitCleanup.h"

constexpr int cRemindChoiceCount = 17;

struct RemindChoice {
    int index;
    unsigned int seconds;
    Stringy listText; // the translated text; empty unless translation is on
};

extern RemindChoice gRemindChoices[cRemindChoiceCount];
extern const char *const gRemindEnglishTexts[cRemindChoiceCount];
extern const char cRemindImmediatelyText[]; // " immediately"

extern const char *gRemindListStrings[cRemindChoiceCount];
extern int inRemindListCount;
extern int remindIndex; // -1: nothing selected yet
extern bool gRemindImmediately;
extern int gSecondsToRemindCountdown;
extern bool gDisableRemindAllowed;
extern TranslationError gRemindListError;

// Fills gRemindListStrings once; later calls return the first call's code.
TranslationError BuildRemindListStrings();

// The row preselected for a preferred delay t.
int RemindIndexForSeconds(unsigned int t);

// How many leading rows of a list showing count rows are shorter than
// secondsLeft: count when nothing has to go, 0 when nothing is left (also for
// a count outside the table).
int RemindRowsToKeep(int count, int secondsLeft);

// The selection once the list holds only count rows (-1 counts as beyond).
int ClampRemindIndex(int index, int count);

// The answer for the current selection: "REMIND:0", "REMIND:<seconds>" or
// "REMIND"; line must hold 32 bytes.
const char *RemindAnswerLine(char *line, unsigned int size);
