#pragma once

// The countdown of REMIND and ACTIONUI with ":AUTO": the seconds left and the
// text the countdown label shows. No X here; the label is CountdownLabel.

#include "unicode/MBCSTextEncoding.h"
#include "unicode/UStringRef.h"

// Holds at most 15,999 bytes of text and its NUL.
constexpr int cCountdownStringSize = 16000;

extern int gCount; // seconds before the automatic answer; 0 without a countdown
extern char gCountdownString[cCountdownStringSize];
extern char *gAutoMessageString; // ACTIONUI's AUTOMESSAGE, the prefix of its countdown

extern const char cRemindCountdownPrefix[];
extern const char cRemindCountdownFormat[]; // the translatable form, interval as {x}

// The translated countdown sentence for gCount seconds: the fixed REMIND
// sentence, or gAutoMessageString.
AutoUString<UTF8> XlateRemindCountdownString();
AutoUString<UTF8> XlateAutoCountdownString();

// Write the text for gCount seconds into gCountdownString. With translation on
// they may throw what the translation chain throws.
void UpdateRemindCountdownString();
void UpdateOKCountdownString();
