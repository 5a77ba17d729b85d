// The helper's translated texts and the exit of a failed translation.

#include "texts/Xlate.h"

#include "files/FileLocation.h"
#include "files/StoragePath.h"
#include "format/FormattedObject.h"
#include "format/TimeInterval.h"
#include "format/TimeIntervalFormatter.h"

#include <cstdio>

bool xlateEnable = false;
// Holds the caller's pointer, not a copy, so a text given to XlateFormat must stay valid until the
// exit line has been written.
const char *gLastXlateText = nullptr;

const char cDefaultXlateLibLocation[] = "/opt/ORVClient/ORVLib";

void SetXlateLibLocation(const char *directory) {
    if (!directory || !*directory)
        directory = cDefaultXlateLibLocation;
    StoragePath::SetLibLocation(MakeFileLocation(directory));
}

FormatPlusArguments<0> XlateFormat(const char *text) {
    // Recorded before UFormat runs, so that a failure in the lookup or in a later expansion is
    // still reported with this text.
    gLastXlateText = text;
    return UFormat(CStringRef(text), CStringRef(text));
}

AutoUString<UTF8> XlateText(const char *text) {
    return MakeUString(XlateFormat(text));
}

AutoUString<UTF8> XlateHideLabel() {
    return XlateText("Hide");
}
AutoUString<UTF8> XlateCancelLabel() {
    return XlateText("Cancel");
}
AutoUString<UTF8> XlatePreviewLabel() {
    return XlateText("Preview Action...");
}
AutoUString<UTF8> XlateRemindAgainLabel() {
    return XlateText("Remind Again");
}
// The leading blank belongs to the lookup key; the catalog lists the text with it.
AutoUString<UTF8> XlateImmediatelyLabel() {
    return XlateText(" immediately");
}

AutoUString<UTF8> XlateMessageWithCount(const char *text, unsigned int count) {
    // The text for a count of 1 is expanded with no arguments, so it must be worded without a
    // placeholder for the count.
    if (count == 1)
        return XlateText(text);
    // Looked up first, so the error line names the message.
    FormatPlusArguments<0> format = XlateFormat(text);
    AutoUString<UTF8> argument = ObjectFormatter<uint64>()(count);
    return MakeUString(FormatPlusArguments<1>(format, argument));
}

AutoUString<UTF8> XlateCountdown(const char *format, int64 seconds) {
    FormatPlusArguments<0> chosen = XlateFormat(format);
    // The constructor takes millionths of a second: 90 seconds become 90000000.
    AutoUString<UTF8> interval = ObjectFormatter<TimeInterval>()(TimeInterval(seconds * 1000000));
    return MakeUString(FormatPlusArguments<1>(chosen, interval));
}

Stringy MakeLocaleText(const AutoUString<UTF8> &text) {
    AutoUString<MBCSTextEncoding> local = MakeMBCSString(text);
    return Stringy(local.begin(), local.size());
}

void TranslationErrorExitCleanup(TranslationError code) {
    char line[1024];
    // A text too long for the buffer is cut to 1023 bytes in all plus the terminator; before the
    // first lookup the text part is empty.
    snprintf(line, sizeof line, "TranslationError: %d %s", code,
             gLastXlateText ? gLastXlateText : "");
    ExitCleanup(-1, line);
}
