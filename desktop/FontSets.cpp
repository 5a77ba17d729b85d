#include "desktop/FontSets.h"

#include "core/Integers.h"
#include "desktop/Scale.h"
#include "files/FileLocation.h"
#include "files/StoragePath.h"
#include "format/XLateInitializer.h"
#include "texts/LocaleText.h"
#include "texts/Xlate.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <langinfo.h>
#include <map>
#include <utility>

namespace {

struct ShippedList {
    const char *shipped; // normalized, as in packaging/app-defaults
    const char *fast;
    std::vector<std::string> gaps; // what a set of the fast list lacks
};

// The fast lists name the same families as the shipped ones, but no pattern
// that reaches a Japanese, Korean or Chinese font (a fixed width of 7 keeps
// misc-fixed off its 14-pixel JIS X 0208 font), except the message's Korean
// font: its 16-pixel height sets the line height of the text, as in the
// shipped set.
const ShippedList cShippedLists[] = {
    {"-adobe-helvetica-medium-r-normal--14-*-*-*-p-*-*-*,-misc-fixed-medium-r-normal--14-*-*-*-*-*-"
     "*-*,-*-*-medium-r-normal--16-*-*-*-*-*-*-*,*",
     "-adobe-helvetica-medium-r-normal--14-*-*-*-p-*-*-*,-misc-fixed-medium-r-normal--14-*-*-*-c-7?"
     "-"
     "*-*",
     {"JISX0208.1983-0", "KSC5601.1987-0", "GB2312.1980-0"}},
    {"-adobe-helvetica-bold-r-normal--14-*-*-*-p-*-*-*,-misc-fixed-bold-r-normal--14-*-*-*-*-*-*-*,"
     "-*-*-medium-r-normal--16-*-*-*-*-*-*-*,*",
     "-adobe-helvetica-bold-r-normal--14-*-*-*-p-*-*-*,-misc-fixed-bold-r-normal--14-*-*-*-c-7?-*-"
     "*",
     {"KOI8-R", "JISX0208.1983-0", "KSC5601.1987-0", "GB2312.1980-0", "JISX0201.1976-0"}},
    {"-misc-fixed-medium-r-normal--14-*-*-*-c-*-*-*,-*-*-medium-r-normal--16-*-*-*-*-*-*-*,*",
     "-misc-fixed-medium-r-normal--14-*-*-*-c-7?-*-*,-daewoo-gothic-medium-r-normal--16-*-*-*-c-*-*"
     "-*",
     {"JISX0208.1983-0", "GB2312.1980-0"}},
};

// Code points that every fast set above draws with the font its shipped set
// draws them with, in Xlib's generic UTF-8 locale on the fonts of
// scripts/install-deps.sh: Latin, Greek, Cyrillic, general punctuation,
// currency and letterlike symbols, less those Xlib gives to a left-out
// charset. tests/desktop/fonts draws each with both sets and compares.
const uint32 cCovered[][2] = {
    {0x0009, 0x000A}, {0x0020, 0x007E}, {0x00A0, 0x0131}, {0x0134, 0x013E}, {0x0141, 0x0148},
    {0x014A, 0x01CD}, {0x01CF, 0x01CF}, {0x01D1, 0x01D1}, {0x01D3, 0x01D3}, {0x01D5, 0x01D5},
    {0x01D7, 0x01D7}, {0x01D9, 0x01D9}, {0x01DB, 0x01DB}, {0x01DD, 0x02C8}, {0x02CA, 0x02CF},
    {0x02D1, 0x02D9}, {0x02DB, 0x052F}, {0x1E00, 0x1FFF}, {0x200C, 0x200F}, {0x2011, 0x2015},
    {0x2017, 0x201F}, {0x2022, 0x2024}, {0x2027, 0x202F}, {0x2031, 0x2031}, {0x2034, 0x203A},
    {0x203C, 0x203D}, {0x203F, 0x2073}, {0x2075, 0x207E}, {0x2080, 0x2080}, {0x2085, 0x2102},
    {0x2104, 0x2108}, {0x210A, 0x2112}, {0x2114, 0x2120}, {0x2123, 0x2125}, {0x2127, 0x212A},
    {0x212C, 0x214F},
};

bool Covered(uint32 c) {
    auto above = std::upper_bound(std::begin(cCovered), std::end(cCovered), c,
                                  [](uint32 v, const uint32(&r)[2]) { return v < r[0]; });
    return above != std::begin(cCovered) && c <= (*(above - 1))[1];
}

std::string Trim(const std::string &s) {
    const char *blanks = " \t\n";
    size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Whether fast sets may be used at all in this process; decided once.
enum class Allowed { Unknown, Yes, No };
Allowed gAllowed = Allowed::Unknown;

bool SameCharsets(Display *display) {
    XOM om = XOpenOM(display, nullptr, nullptr, nullptr);
    if (!om)
        return false;
    XOMCharSetList charsets{};
    bool same = false;
    if (!XGetOMValues(om, XNRequiredCharSet, &charsets, nullptr)) {
        std::vector<std::string> have(charsets.charset_list,
                                      charsets.charset_list + charsets.charset_count);
        same = have == FastFontSetLocaleCharsets();
    }
    XCloseOM(om);
    return same;
}

// With ":XLATE" the labels, the list and the countdown show translations that
// change while the dialog is up, so every translation of the file counts.
bool TranslationsCovered() {
    if (!xlateEnable)
        return true;
    FileLocation chosen =
        ChooseXLateFile(std::setlocale(LC_CTYPE, nullptr), StoragePath::GetLibLocation());
    if (!chosen.IsSet())
        return true; // the English texts
    // C streams: the program links the C++ library statically, and its
    // streams would triple the program's size.
    FILE *in = std::fopen(chosen.FullPathName(), "r");
    if (!in)
        return false;
    char *line = nullptr;
    size_t capacity = 0;
    bool covered = true;
    for (ssize_t n; covered && (n = getline(&line, &capacity, in)) >= 0;) {
        if (n > 0 && line[n - 1] == '\n')
            line[n - 1] = '\0';
        const char *tab = std::strchr(line, '\t');
        covered = !tab || CoveredByFastFontSets(tab + 1);
    }
    std::free(line);
    std::fclose(in);
    return covered;
}

bool FastFontSetsAllowed(Display *display) {
    if (gAllowed == Allowed::Unknown) {
        bool yes = gDisplayScale == 1 && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 &&
                   SameCharsets(display) && TranslationsCovered();
        gAllowed = yes ? Allowed::Yes : Allowed::No;
    }
    return gAllowed == Allowed::Yes;
}

// The fontSet value the resources give the widget (for a text widget, its
// sink, which draws), as the toolkit would look it up; empty when none.
std::string FontSetInEffect(Widget parent, const char *name, WidgetClass widgetClass) {
    std::vector<XrmQuark> names, classes;
    for (Widget w = parent; w; w = XtParent(w)) {
        if (!XtParent(w)) {
            String appName = nullptr, appClass = nullptr;
            XtGetApplicationNameAndClass(XtDisplay(w), &appName, &appClass);
            names.push_back(XrmStringToQuark(appName ? appName : ""));
            classes.push_back(XrmStringToQuark(appClass ? appClass : ""));
        } else {
            names.push_back(XrmStringToQuark(XtName(w)));
            classes.push_back(XrmStringToQuark(XtClass(w)->core_class.class_name));
        }
    }
    std::reverse(names.begin(), names.end());
    std::reverse(classes.begin(), classes.end());
    names.push_back(XrmStringToQuark(name));
    classes.push_back(XrmStringToQuark(widgetClass->core_class.class_name));
    if (std::strcmp(widgetClass->core_class.class_name, "Text") == 0) {
        names.push_back(XrmPermStringToQuark("textSink"));
        classes.push_back(XrmPermStringToQuark("MultiSink"));
    }
    names.push_back(XrmPermStringToQuark("fontSet"));
    classes.push_back(XrmPermStringToQuark("FontSet"));
    names.push_back(NULLQUARK);
    classes.push_back(NULLQUARK);
    XrmRepresentation type = NULLQUARK;
    XrmValue value{};
    if (!XrmQGetResource(XtScreenDatabase(XtScreen(parent)), names.data(), classes.data(), &type,
                         &value) ||
        !value.addr || type != XrmPermStringToQuark(XtRString))
        return "";
    return std::string(value.addr, strnlen(value.addr, value.size));
}

// One set per list and locale for the whole process; null for a list whose
// set lacks more than it should (fonts not installed), remembered as well.
XFontSet CachedFastSet(Display *display, const char *fastNames) {
    // Never destroyed: the sets stay reachable until the process ends.
    static auto &sets = *new std::map<std::pair<std::string, std::string>, XFontSet>;
    auto key =
        std::make_pair(std::string(fastNames), std::string(std::setlocale(LC_CTYPE, nullptr)));
    auto known = sets.find(key);
    if (known != sets.end())
        return known->second;
    char **missing = nullptr;
    int missingCount = 0;
    char *defaultString = nullptr;
    XFontSet set = XCreateFontSet(display, fastNames, &missing, &missingCount, &defaultString);
    std::vector<std::string> lacking(missing, missing + missingCount);
    if (missing)
        XFreeStringList(missing);
    if (set && lacking != FastFontSetGaps(fastNames)) {
        XFreeFontSet(display, set);
        set = nullptr;
    }
    return sets[key] = set;
}

} // namespace

std::string NormalizedBaseNames(const char *names) {
    std::string out, all = names ? names : "";
    size_t start = 0;
    for (;;) {
        size_t comma = all.find(',', start);
        std::string base =
            Trim(all.substr(start, comma == std::string::npos ? comma : comma - start));
        if (!base.empty()) {
            if (!out.empty())
                out += ',';
            out += base;
        }
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

const char *FastBaseNamesFor(const std::string &shippedNames) {
    for (const ShippedList &l : cShippedLists)
        if (shippedNames == l.shipped)
            return l.fast;
    return nullptr;
}

std::vector<std::string> FastFontSetGaps(const char *fastNames) {
    for (const ShippedList &l : cShippedLists)
        if (fastNames && std::strcmp(fastNames, l.fast) == 0)
            return l.gaps;
    return {};
}

const std::vector<std::string> &FastFontSetLocaleCharsets() {
    static const std::vector<std::string> charsets = {
        "ISO8859-1",       "ISO8859-1",  "ISO8859-2",       "ISO8859-3",      "ISO8859-4",
        "ISO8859-5",       "KOI8-R",     "ISO8859-7",       "ISO8859-9",      "ISO8859-13",
        "ISO8859-14",      "ISO8859-15", "JISX0208.1983-0", "KSC5601.1987-0", "GB2312.1980-0",
        "JISX0201.1976-0", "ISO10646-1"};
    return charsets;
}

bool CoveredByFastFontSets(const char *utf8) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(utf8 ? utf8 : "");
    while (*p) {
        uint32 c = *p;
        int more = c < 0x80 ? 0 : c < 0xC2 ? -1 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : c < 0xF5 ? 3 : -1;
        if (more < 0)
            return false;
        if (more > 0)
            c &= 0x3Fu >> more;
        ++p;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xC0) != 0x80)
                return false;
            c = c << 6 | (*p & 0x3F);
        }
        // Overlong forms and surrogates are no characters.
        static const uint32 cLeast[] = {0, 0x80, 0x800, 0x10000};
        if (c < cLeast[more] || (c >= 0xD800 && c < 0xE000) || !Covered(c))
            return false;
    }
    return true;
}

XFontSet FastFontSetFor(Widget parent, const char *name, WidgetClass widgetClass,
                        const char *text) {
    if (!parent || (!xlateEnable && !LocaleTextOn()))
        return nullptr;
    if (text && !CoveredByFastFontSets(text))
        return nullptr;
    Display *display = XtDisplay(parent);
    if (!FastFontSetsAllowed(display))
        return nullptr;
    std::string inEffect = FontSetInEffect(parent, name, widgetClass);
    const char *fast = FastBaseNamesFor(NormalizedBaseNames(inEffect.c_str()));
    return fast ? CachedFastSet(display, fast) : nullptr;
}
