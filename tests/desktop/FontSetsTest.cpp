// The X-free rules of the fast font sets: which lists have one, which texts
// they draw, and that every shipped font set of the app-defaults is among them.
#include <gtest/gtest.h>
// After GoogleTest, whose templates use the names of Xlib's macros.
#include "desktop/FontSets.h"

#include <X11/Xresource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Without ORV_SOURCE_DIR the paths are relative to the working directory, so the tests must then
// be run from the top of the source tree.
std::string SourceDir() {
    const char *dir = std::getenv("ORV_SOURCE_DIR");
    return dir ? dir : ".";
}

TEST(FastFontSets, BaseNamesAreReadAsXlibReadsThem) {
    // Spaces, tabs and newlines around the commas vanish, and the next case drops empty entries as
    // well. Lists that differ only in layout thus become equal strings, the form handed to
    // FastBaseNamesFor below.
    EXPECT_EQ(NormalizedBaseNames(" -a-b ,\t-c-d,\n\t*"), "-a-b,-c-d,*");
    EXPECT_EQ(NormalizedBaseNames("-a-b,,  ,-c"), "-a-b,-c");
    EXPECT_EQ(NormalizedBaseNames(""), "");
    EXPECT_EQ(NormalizedBaseNames(nullptr), "");
}

// The fontSet that each international widget of the dialogs gets from the
// package's app-defaults, looked up as the toolkit looks it up.
TEST(FastFontSets, EveryShippedFontSetHasItsFastList) {
    struct Widget {
        // cls is the file name under app-defaults. name and classes describe the same path by
        // instance and by class, so they need the same number of components, as XrmGetResource
        // matches them level by level.
        const char *cls, *name, *classes;
    } const widgets[] = {
        {"OrvUI", "OrvUI.form.textmain.textSink.fontSet", "OrvUI.Form.Text.MultiSink.FontSet"},
        {"OrvUI", "OrvUI.ORVagentPreview.popupform.textpopup.textSink.fontSet",
         "OrvUI.TransientShell.Form.Text.MultiSink.FontSet"},
        {"OrvUI", "OrvUI.form.ok.fontSet", "OrvUI.Form.Command.FontSet"},
        {"OrvUI", "OrvUI.ORVagentPreview.popupform.okx.fontSet",
         "OrvUI.TransientShell.Form.Command.FontSet"},
        {"OrvUI", "OrvUI.form.text3.fontSet", "OrvUI.Form.Label.FontSet"},
        {"OrvUI", "OrvUI.form.viewport.list.fontSet", "OrvUI.Form.Viewport.List.FontSet"},
        {"ORVProgress", "ORVProgress.form.text.fontSet", "ORVProgress.Form.Label.FontSet"},
        {"ORVProgress", "ORVProgress.form.button.fontSet", "ORVProgress.Form.Command.FontSet"},
    };
    // The resource manager has to be initialized before its other functions are used.
    XrmInitialize();
    for (const Widget &w : widgets) {
        SCOPED_TRACE(w.name);
        std::string file = SourceDir() + "/packaging/app-defaults/" + w.cls;
        XrmDatabase db = XrmGetFileDatabase(file.c_str());
        ASSERT_NE(db, nullptr) << file;
        char *type = nullptr;
        XrmValue value{};
        ASSERT_TRUE(XrmGetResource(db, w.name, w.classes, &type, &value));
        // value.addr points into the database's own memory, so the text is copied into names
        // before the database is destroyed.
        std::string names = NormalizedBaseNames(value.addr);
        XrmDestroyDatabase(db);
        const char *fast = FastBaseNamesFor(names);
        ASSERT_NE(fast, nullptr) << names;
        // The fast list must be a different list and must admit to leaving some charsets out.
        EXPECT_NE(std::string(fast), names);
        EXPECT_FALSE(FastFontSetGaps(fast).empty());
    }
    // The counterexample: a list without a fast version gives a null pointer, and no gaps are
    // reported for it.
    EXPECT_EQ(FastBaseNamesFor("-misc-fixed-medium-r-normal--14-*-*-*-c-*-*-*"), nullptr);
    EXPECT_TRUE(FastFontSetGaps("-misc-fixed-medium-r-normal--14-*-*-*-c-*-*-*").empty());
}

TEST(FastFontSets, LeaveOutOnlyCharsetsOfTheLocale) {
    const std::vector<std::string> &locale = FastFontSetLocaleCharsets();
    // Pins the size of the locale's charset list; a change to that list has to be made here too.
    ASSERT_EQ(locale.size(), 17u);
    EXPECT_EQ(locale.back(), "ISO10646-1");
    const std::string shipped = NormalizedBaseNames(
        "-misc-fixed-medium-r-normal--14-*-*-*-c-*-*-*, -*-*-medium-r-normal--16-*-*-*-*-*-*-*, *");
    const char *fast = FastBaseNamesFor(shipped);
    ASSERT_NE(fast, nullptr);
    // A gap must be spelled exactly as in the locale's list. Latin-1 and the Unicode charset are
    // in that list but may not be gaps.
    for (const std::string &gap : FastFontSetGaps(fast)) {
        EXPECT_NE(std::find(locale.begin(), locale.end(), gap), locale.end()) << gap;
        EXPECT_NE(gap, "ISO8859-1");
        EXPECT_NE(gap, "ISO10646-1");
    }
}

struct Text {
    const char *name;
    const char *utf8;
    bool covered;
};

TEST(FastFontSets, CoverLatinGreekCyrillicAndPunctuation) {
    // Malformed UTF-8 counts as not covered, even where a lax decoder would find a plain
    // character: C0 AF and E0 80 AF both decode to 2F, the slash, and ED A0 80 to the surrogate
    // U+D800. Among control characters, newline and tab are accepted and 01 is not.
    const Text texts[] = {
        {"empty", "", true},
        {"ascii with lines and tabs", "Run now\n\tor later", true},
        {"german, dash, euro", "Größe – 5 € „gut“ »Erneut«", true},
        {"cyrillic", "Привет, обновление", true},
        {"greek", "Ενημερώσεις λογισμικού", true},
        {"romanian comma below", "Actualizări ș ț", true},
        {"vietnamese", "Cập nhật phần mềm", true},
        {"han", "中文", false},
        {"kana", "ひらがな", false},
        {"hangul", "한국어", false},
        // Xlib's generic UTF-8 table gives these to Japanese or Korean fonts.
        {"ellipsis", "Wait…", false},
        {"trade mark", "Name™", false},
        {"arrow", "a → b", false},
        {"emoji", "ok \xF0\x9F\x98\x80", false},
        {"invalid byte", "Gr\xC3", false},
        {"lone continuation", "a\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"control", "a\x01", false},
    };
    for (const Text &t : texts)
        EXPECT_EQ(CoveredByFastFontSets(t.utf8), t.covered) << t.name;
}

// The languages of Latin, Greek and Cyrillic script take the fast sets with
// ":XLATE"; Japanese, Korean and Chinese do not.
TEST(FastFontSets, ShippedTranslations) {
    // The flag states whether the whole translation is covered; one line that is not is enough to
    // make it false.
    const struct {
        const char *file;
        bool covered;
    } files[] = {{"de", true},  {"fr", true},     {"pl", true},    {"cs", true}, {"ro", true},
                 {"tr", true},  {"el", true},     {"ru", true},    {"uk", true}, {"ja", false},
                 {"ko", false}, {"zh_CN", false}, {"zh_TW", false}};
    for (const auto &f : files) {
        std::ifstream in(SourceDir() + "/xlat/" + f.file + ".xlat");
        // Without this stop an unreadable file would yield no lines and pass as covered.
        ASSERT_TRUE(in) << f.file;
        bool covered = true;
        for (std::string line; std::getline(in, line);) {
            // Only the text after the first tab is examined; a line without a tab has no influence
            // on the result.
            size_t tab = line.find('\t');
            // Once covered is false the short circuit keeps it false, so later lines cannot undo
            // it.
            if (tab != std::string::npos)
                covered = covered && CoveredByFastFontSets(line.c_str() + tab + 1);
        }
        EXPECT_EQ(covered, f.covered) << f.file;
    }
}

} // namespace
