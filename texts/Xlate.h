#pragma once

// The helper's translated texts: lookup in the process-wide override context,
// expansion with arguments, conversion to the locale's multibyte text, and the
// mapping of any failure on that road to a TranslationError code.

#include "core/Integers.h"
#include "core/Stringy.h"
#include "format/FormatPlusArguments.h"
#include "protocol/ExitCleanup.h"
#include "unicode/MBCSTextEncoding.h"
#include "unicode/UStringRef.h"
#include "unicode/UTFEncodedPoint.h"

extern bool xlateEnable;
extern const char *gLastXlateText; // shown in the TranslationError line

extern const char cDefaultXlateLibLocation[];

// Null or empty: the default directory.
void SetXlateLibLocation(const char *directory);

FormatPlusArguments<0> XlateFormat(const char *text);
AutoUString<UTF8> XlateText(const char *text);
AutoUString<UTF8> XlateHideLabel();
AutoUString<UTF8> XlateCancelLabel();
AutoUString<UTF8> XlatePreviewLabel();
AutoUString<UTF8> XlateRemindAgainLabel();
AutoUString<UTF8> XlateImmediatelyLabel();
// The count is the text's one argument, except that a count of 1 gives none.
AutoUString<UTF8> XlateMessageWithCount(const char *text, unsigned int count);
// A countdown sentence: the format's one argument is the interval of seconds.
AutoUString<UTF8> XlateCountdown(const char *format, int64 seconds);

// The widget's copy of a translated text, in the locale's multibyte encoding.
Stringy MakeLocaleText(const AutoUString<UTF8> &text);

// Runs a translation step and gives 0, or the code of what it threw.
template <class Step> TranslationError TryTranslation(Step step) {
    try {
        step();
        return 0;
    } catch (const InvalidTextEncoding &) {
        return 1;
    } catch (...) {
        return 3;
    }
}

// Runs a translation step whose failure ends the helper with its code. The
// exit happens outside the handlers, so nothing it does is caught here.
template <class Step> void Translate(Step step) {
    TranslationError code = TryTranslation(step);
    if (code != 0)
        TranslationErrorExitCleanup(code);
}

// A widget text: the translation of produce() when translation is on, else
// the English text.
template <class Produce> Stringy WidgetText(const char *english, Produce produce) {
    if (!xlateEnable)
        return Stringy(english);
    Stringy text;
    Translate([&] { text = MakeLocaleText(produce()); });
    return text;
}
