// The fast font sets on a real X server with the fonts of scripts/install-deps.sh:
// each draws every covered character exactly as its shipped set does, with the
// same extents, and a widget gets one only where the rules say so.
#include "tests/support/XHarness.h"

#include <gtest/gtest.h>
// After GoogleTest, whose templates use the names of Xlib's macros.
#include "desktop/FontSets.h"
#include "texts/LocaleText.h"

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/AsciiText.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string cAppDefaults = ORV_APPDEFAULTS_SOURCE;

// The distinct fontSet lists of the package's app-defaults.
std::set<std::string> ShippedLists() {
    // Filled by the callback below. A set, because several widgets may name the same list.
    std::set<std::string> lists;
    XrmInitialize();
    for (const char *cls : {"OrvUI", "ORVProgress"}) {
        // A file that cannot be read is skipped here; the drawing test notices by the number of
        // lists.
        XrmDatabase db = XrmGetFileDatabase((cAppDefaults + "/" + cls).c_str());
        if (!db)
            continue;
        // Empty name and class prefixes make the enumeration cover the whole database.
        XrmQuark none[] = {NULLQUARK};
        // Xlib takes a plain function pointer, so the lambda may capture nothing and the result
        // set travels through the closure argument.
        XrmEnumerateDatabase(
            db, none, none, XrmEnumAllLevels,
            [](XrmDatabase *, XrmBindingList, XrmQuarkList quarks, XrmRepresentation *,
               XrmValue *value, XPointer closure) -> Bool {
                // Finds the last component of the resource name; the quark list ends with
                // NULLQUARK.
                int last = 0;
                while (quarks[last + 1] != NULLQUARK)
                    ++last;
                if (std::strcmp(XrmQuarkToString(quarks[last]), "fontSet") == 0)
                    reinterpret_cast<std::set<std::string> *>(closure)->insert(
                        NormalizedBaseNames(value->addr));
                // True would end the enumeration at this entry.
                return False;
            },
            reinterpret_cast<XPointer>(&lists));
        XrmDestroyDatabase(db);
    }
    return lists;
}

// Encodes up to three bytes, so it holds only below U+10000; the callers stay under U+3000.
// U+00F6, for example, gives 0xC0 | 3 and 0x80 | 0x36, the bytes C3 B6.
std::string Utf8(uint32 c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | c >> 6);
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xE0 | c >> 12);
        s += char(0x80 | (c >> 6 & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

// The caller owns the set and must free it with XFreeFontSet; the missing charsets are copies.
struct Created {
    XFontSet set = nullptr;
    std::vector<std::string> missing;
};

// Xlib allocates the list of missing charsets, which is copied and then freed. The default string
// stays Xlib's own and must not be freed. With nothing missing, the null pointer and zero count
// make an empty range.
Created Create(Display *d, const std::string &names) {
    Created c;
    char **missing = nullptr;
    int count = 0;
    char *defaultString = nullptr;
    c.set = XCreateFontSet(d, names.c_str(), &missing, &count, &defaultString);
    c.missing.assign(missing, missing + count);
    if (missing)
        XFreeStringList(missing);
    return c;
}

// One X server and one connection serve all tests of the suite. The shared set-up only records
// what it got, and SetUp turns a missing locale or display into a failure of each test.
class FastFontSetsOnX : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must come before setlocale, which reads the environment when given an empty name.
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        theLocaleOk = std::setlocale(LC_ALL, "") != nullptr && XSupportsLocale();
        theServer = new XServer();
        theDisplay = XOpenDisplay(theServer->Name().c_str());
    }
    static void TearDownTestSuite() {
        // The connection is closed while its server still runs.
        if (theDisplay)
            XCloseDisplay(theDisplay);
        delete theServer;
    }
    void SetUp() override {
        ASSERT_TRUE(theLocaleOk) << "no de_DE.UTF-8";
        ASSERT_NE(theDisplay, nullptr) << "no Xvfb";
    }

    static bool theLocaleOk;
    static XServer *theServer;
    static Display *theDisplay;
};

bool FastFontSetsOnX::theLocaleOk = false;
XServer *FastFontSetsOnX::theServer = nullptr;
Display *FastFontSetsOnX::theDisplay = nullptr;

// Strings of up to 16 covered characters, drawn side by side by both sets.
TEST_F(FastFontSetsOnX, DrawEveryCoveredCharacterAsTheShippedSet) {
    std::vector<uint32> covered;
    // Starts at 1 because a zero character would end the C string.
    for (uint32 c = 1; c < 0x3000; ++c)
        if (CoveredByFastFontSets(Utf8(c).c_str()))
            covered.push_back(c);
    // Keeps the test from passing with little or nothing to compare.
    ASSERT_GT(covered.size(), 2000u);
    const int width = 800, height = 60;
    // Depth 1 leaves one bit per pixel, so two drawings can be compared as plain bytes.
    Pixmap pixmap = XCreatePixmap(theDisplay, DefaultRootWindow(theDisplay), width, height, 1);
    GC gc = XCreateGC(theDisplay, pixmap, 0, nullptr);
    // Clears the shared pixmap, draws the text and returns a copy of the pixels, so nothing of the
    // previous string remains. The advance width goes out through the last parameter.
    auto draw = [&](XFontSet set, const std::string &text, int &escapement) {
        XSetForeground(theDisplay, gc, 0);
        XFillRectangle(theDisplay, pixmap, gc, 0, 0, width, height);
        XSetForeground(theDisplay, gc, 1);
        Xutf8DrawString(theDisplay, pixmap, set, gc, 20, 36, text.data(), int(text.size()));
        escapement = Xutf8TextEscapement(set, text.data(), int(text.size()));
        XImage *image = XGetImage(theDisplay, pixmap, 0, 0, width, height, 1, XYPixmap);
        std::string bits(image->data, size_t(image->bytes_per_line) * height);
        XDestroyImage(image);
        return bits;
    };
    std::set<std::string> lists = ShippedLists();
    // Also fails when an app-defaults file was not found. A newly shipped list needs its own fast
    // set and a new count here.
    ASSERT_EQ(lists.size(), 3u);
    for (const std::string &shipped : lists) {
        SCOPED_TRACE(shipped);
        const char *fastNames = FastBaseNamesFor(shipped);
        ASSERT_NE(fastNames, nullptr);
        Created full = Create(theDisplay, shipped), fast = Create(theDisplay, fastNames);
        ASSERT_NE(full.set, nullptr);
        ASSERT_NE(fast.set, nullptr);
        EXPECT_TRUE(full.missing.empty());
        // A fast set may lack charsets, but exactly those declared for it.
        EXPECT_EQ(fast.missing, FastFontSetGaps(fastNames));
        // The widgets place and space their lines by these.
        XFontSetExtents a = *XExtentsOfFontSet(full.set), b = *XExtentsOfFontSet(fast.set);
        // Only vertical extents are compared; the advance of each string is checked separately
        // below.
        EXPECT_EQ(a.max_ink_extent.y, b.max_ink_extent.y);
        EXPECT_EQ(a.max_ink_extent.height, b.max_ink_extent.height);
        EXPECT_EQ(a.max_logical_extent.y, b.max_logical_extent.y);
        EXPECT_EQ(a.max_logical_extent.height, b.max_logical_extent.height);
        // Stops after five differing strings per list, so that a wrong font does not flood the
        // report.
        int differing = 0;
        for (size_t i = 0; i < covered.size() && differing < 5; i += 16) {
            std::string text;
            // A blank follows each character except control characters, keeping neighbours apart
            // in the drawing.
            for (size_t j = i; j < covered.size() && j < i + 16; ++j)
                text += Utf8(covered[j]) + (covered[j] < 0x20 ? "" : " ");
            int e1 = 0, e2 = 0;
            std::string p1 = draw(full.set, text, e1), p2 = draw(fast.set, text, e2);
            // The advance is compared too, because characters without ink can differ in width
            // while the pixels agree.
            if (p1 != p2 || e1 != e2) {
                ++differing;
                // Names the first character of the group; the differing one may be any of the 16.
                ADD_FAILURE() << "drawn otherwise from U+" << std::hex << covered[i];
            }
        }
        XFreeFontSet(theDisplay, full.set);
        XFreeFontSet(theDisplay, fast.set);
    }
    XFreeGC(theDisplay, gc);
    XFreePixmap(theDisplay, pixmap);
}

// The table holds for the locales that route characters as de_DE.UTF-8 does.
TEST_F(FastFontSetsOnX, LocaleCharsets) {
    // Returns the charsets Xlib requires in a locale, or an empty list if the locale or its output
    // method is not available.
    auto charsets = [&](const char *locale) {
        std::vector<std::string> names;
        // Copied, because a later setlocale call may overwrite the returned string.
        const std::string old = std::setlocale(LC_CTYPE, nullptr);
        if (std::setlocale(LC_CTYPE, locale) && XSupportsLocale()) {
            if (XOM om = XOpenOM(theDisplay, nullptr, nullptr, nullptr)) {
                XOMCharSetList list{};
                // XGetOMValues returns null on success. The names belong to the output method, so
                // they are copied before it is closed.
                if (!XGetOMValues(om, XNRequiredCharSet, &list, nullptr))
                    names.assign(list.charset_list, list.charset_list + list.charset_count);
                XCloseOM(om);
            }
        }
        std::setlocale(LC_CTYPE, old.c_str());
        return names;
    };
    for (const char *same : {"de_DE.UTF-8", "el_GR.UTF-8", "tr_TR.UTF-8", "uk_UA.UTF-8"})
        EXPECT_EQ(charsets(same), FastFontSetLocaleCharsets()) << same;
    for (const char *other : {"ru_RU.UTF-8", "pt_BR.UTF-8", "ja_JP.UTF-8", "ko_KR.UTF-8"}) {
        std::vector<std::string> c = charsets(other);
        // Without this a locale that is not installed would pass as different.
        EXPECT_FALSE(c.empty()) << other;
        EXPECT_NE(c, FastFontSetLocaleCharsets()) << other;
    }
}

// In a toolkit application with the package's app-defaults: a widget of a
// shipped fontSet gets its fast set when its text is covered, the same set as
// every other widget of that list; any other fontSet in effect decides alone.
TEST_F(FastFontSetsOnX, ChosenForWidgetsOfTheShippedFontSets) {
    // Both variables must be set before the toolkit opens the application. Xt puts the class name
    // in place of %N, and so finds the package's file.
    setenv("XFILESEARCHPATH", (cAppDefaults + "/%N%S").c_str(), 1);
    setenv("DISPLAY", theServer->Name().c_str(), 1);
    char text[] = "Gr\xC3\xB6\xC3\x9F"
                  "e \xE2\x80\x93 5 \xE2\x82\xAC";
    char *texts[] = {text};
    SetUpLocaleText(texts, 1);
    ASSERT_TRUE(LocaleTextOn());
    XtAppContext app = nullptr;
    int argc = 1;
    char name[] = "orvui";
    char *argv[] = {name, nullptr};
    Widget top = XtOpenApplication(&app, "OrvUI", nullptr, 0, &argc, argv, nullptr,
                                   applicationShellWidgetClass, nullptr, 0);
    ASSERT_NE(top, nullptr);
    Widget form = XtCreateManagedWidget("form", formWidgetClass, top, nullptr, 0);

    // The text, button and label widgets are never created: parent, name and class are enough to
    // look up the fontSet that would apply.
    XFontSet message = FastFontSetFor(form, "textmain", asciiTextWidgetClass, text);
    XFontSet button = FastFontSetFor(form, "ok", commandWidgetClass, "Jetzt ausf\xC3\xBChren");
    XFontSet label = FastFontSetFor(form, "text3", labelWidgetClass, text);
    ASSERT_NE(message, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(label, nullptr);
    // The three widgets use different shipped lists, so their sets must differ. Below, a second
    // widget of the same list must get the very same pointer, not an equal set.
    EXPECT_NE(message, button);
    EXPECT_NE(button, label);
    EXPECT_EQ(FastFontSetFor(form, "textpopup", asciiTextWidgetClass, "Paket"), message);
    EXPECT_EQ(FastFontSetFor(form, "cancel", commandWidgetClass, "Abbrechen"), button);
    char **names = nullptr;
    XFontStruct **fonts = nullptr;
    // The names and font structures belong to the font set and are not freed here.
    ASSERT_GT(XFontsOfFontSet(message, &fonts, &names), 0);
    EXPECT_NE(std::string(names[0]).find("-misc-fixed-"), std::string::npos) << names[0];

    EXPECT_EQ(FastFontSetFor(form, "textmain", asciiTextWidgetClass, "\xE4\xB8\xAD"), nullptr)
        << "a Han character needs the shipped set";
    // An administrator's font set is used as it stands.
    XrmDatabase db = XtScreenDatabase(XtScreen(top));
    // This overrides buttons alone, so the button loses its fast set while the label keeps the one
    // it had.
    XrmPutStringResource(&db, "OrvUI*Command.fontSet",
                         "-adobe-helvetica-bold-r-normal--14-*-*-*-p-*-*-*,*");
    EXPECT_EQ(FastFontSetFor(form, "ok", commandWidgetClass, "Jetzt"), nullptr);
    EXPECT_EQ(FastFontSetFor(form, "text3", labelWidgetClass, text), label);
    // A text widget takes its font from its textSink child, so the resource is set there. It names
    // textmain only, and textpopup must still get the shared set.
    XrmPutStringResource(&db, "OrvUI*textmain.textSink.fontSet",
                         "-misc-fixed-medium-r-normal--14-*-*-*-c-*-*-*,*");
    EXPECT_EQ(FastFontSetFor(form, "textmain", asciiTextWidgetClass, text), nullptr);
    EXPECT_EQ(FastFontSetFor(form, "textpopup", asciiTextWidgetClass, text), message);
    XtDestroyApplicationContext(app);
}

} // namespace
