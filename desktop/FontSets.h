#pragma once

// Font sets that the server need not scan. In a UTF-8 locale Xlib asks the
// server for a font per charset of the locale, and the server reads the whole
// file of each Japanese, Korean and Chinese font to answer. For each font set
// that the app-defaults ship there is a list that leaves those fonts out and
// gives every other charset the very font the shipped list gives it, with the
// same extents; a widget whose texts only reach such charsets takes it and
// draws exactly what the shipped set draws. Any other fontSet in effect (an
// administrator's) is used as it stands.

#include <X11/Intrinsic.h>

#include <string>
#include <vector>

// X-free rules, tested in-process.

// A base font name list as Xlib reads it: each name without surrounding
// blanks, joined by commas.
std::string NormalizedBaseNames(const char *names);

// The list that draws like the shipped list (normalized) at scale 1, or null
// for any list that was not shipped.
const char *FastBaseNamesFor(const std::string &shippedNames);

// The charsets of the locale that a set of the fast list leaves out by design,
// in the locale's order.
std::vector<std::string> FastFontSetGaps(const char *fastNames);

// The charsets, in order, of the locales whose character routing the
// code point table below was verified in (the generic UTF-8 table of Xlib).
const std::vector<std::string> &FastFontSetLocaleCharsets();

// Every character of this UTF-8 text is one that each fast set draws with the
// same font as its shipped set, in a locale with those charsets. False for
// bytes that are no UTF-8.
bool CoveredByFastFontSets(const char *utf8);

// With the application open: the fast font set for a widget about to be
// created under parent, international and showing text (null: its texts are
// all translations); null when the resources and its fontSet decide as always.
// Sets are made once per list and locale and shared; they live until exit.
XFontSet FastFontSetFor(Widget parent, const char *name, WidgetClass widgetClass, const char *text);
