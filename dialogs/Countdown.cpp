// The countdown's seconds and its text.

#include "dialogs/Countdown.h"

#include "core/Buffer.h"
#include "core/Integers.h"
#include "format/TimeInterval.h"
#include "texts/Xlate.h"

#include <cstring>

// Holds the seconds left and renders them into one fixed buffer, which the label then shows. With
// translation on, the whole sentence is composed in UTF-8 and converted to the locale's encoding;
// otherwise a prefix is followed by the plain interval. Both ways go through CopyCut, which cuts
// to the limit and ends the text with a NUL. The texts use gCount as it stands, so it must be
// changed before an update.
int gCount = 0;
char gCountdownString[cCountdownStringSize];
char *gAutoMessageString = nullptr;

const char cRemindCountdownPrefix[] = "The 'Remind again' button will automatically activate in ";
const char cRemindCountdownFormat[] =
    "The 'Remind again' button will automatically activate in {x}";

namespace {

const size_t cCountdownTextLimit = cCountdownStringSize - 1;

void CopyCut(const char *text, size_t length) {
    if (length > cCountdownTextLimit)
        length = cCountdownTextLimit;
    // Skipping the copy at length 0 keeps an empty text's pointer, which may be null, away from
    // memcpy.
    if (length > 0)
        memcpy(gCountdownString, text, length);
    gCountdownString[length] = '\0';
}

TimeInterval CountdownInterval() {
    // Seconds become microseconds, widened first so the product cannot overflow an int: 90 gives
    // 90,000,000.
    return TimeInterval(static_cast<int64>(gCount) * 1000000);
}

// The prefix followed by the plain interval text; the interval is left out
// when the two do not fit together.
void ComposePlainCountdown(const char *prefix) {
    unsigned char area[64];
    Buffer out(area, area + sizeof area);
    out << CountdownInterval();
    size_t intervalLength = out.WrittenLength();
    size_t prefixLength = strlen(prefix);
    CopyCut(prefix, prefixLength);
    // A prefix of 15,990 bytes leaves room for an interval of 8, as 15,990 + 8 + 1 = 15,999, but
    // not of 9. A prefix that was itself cut fails this test too.
    if (prefixLength + intervalLength + 1 <= cCountdownTextLimit) {
        memcpy(gCountdownString + prefixLength, area, intervalLength);
        gCountdownString[prefixLength + intervalLength] = '\0';
    }
}

void ComposeTranslatedCountdown(const AutoUString<UTF8> &text) {
    AutoUString<MBCSTextEncoding> local = MakeMBCSString(text);
    CopyCut(local.begin(), local.size());
}

} // namespace

AutoUString<UTF8> XlateRemindCountdownString() {
    return XlateCountdown(cRemindCountdownFormat, gCount);
}

AutoUString<UTF8> XlateAutoCountdownString() {
    return XlateCountdown(gAutoMessageString ? gAutoMessageString : "", gCount);
}

void UpdateRemindCountdownString() {
    if (xlateEnable)
        ComposeTranslatedCountdown(XlateRemindCountdownString());
    else
        ComposePlainCountdown(cRemindCountdownPrefix);
}

void UpdateOKCountdownString() {
    if (xlateEnable)
        ComposeTranslatedCountdown(XlateAutoCountdownString());
    else
        ComposePlainCountdown(gAutoMessageString ? gAutoMessageString : "");
}
