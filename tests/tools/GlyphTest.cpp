// The glyph check against the installed fonts and against configurations of
// fontconfig's that hold only some of them: what it finds missing no font the
// dialogs can use draws, and every shipped translation is drawn.

#include "ToolRun.h"
#include "tests/support/ShippedLanguages.h"
#include "tests/support/TempDir.h"
#include "tools/glyphs/InstalledFontGlyphs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A fontconfig configuration with only the fonts of one folder.
std::string OnlyFontsOf(TempDir &dir, std::string const &fonts) {
    return dir.Write("fonts.conf", "<?xml version=\"1.0\"?>\n"
                                   "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                   "<fontconfig><dir>" +
                                       fonts + "</dir><cachedir>" + dir.Path() +
                                       "/cache</cachedir></fontconfig>\n");
}

char const cDejaVu[] = "/usr/share/fonts/truetype/dejavu";
// Thai fonts without the bidi isolates, the Arabic letter mark and the
// variation selectors.
char const cThai[] = "/usr/share/fonts/truetype/tlwg";
// The PCF fonts of the X server, which fontconfig lists too.
char const cMiscBitmaps[] = "/usr/share/fonts/X11/misc";

// Without a display and with nothing on standard error missed.
ToolRun Tool(std::string const &environment, std::string const &arguments) {
    TempDir dir;
    return RunXlat("env -u DISPLAY " + environment, arguments, dir.Path() + "/err");
}

TEST(InstalledFontGlyphs, CoverTheScriptsOfTheShippedLanguagesAndNoMore) {
    InstalledFontGlyphs const installed;
    ASSERT_EQ(installed.Problem(), "");
    struct Case {
        char const *what;
        uint32 point;
        bool has;
    } const cases[] = {
        {"Latin", 'A', true},
        {"Hebrew alef", 0x05D0, true},
        {"Arabic alef", 0x0627, true},
        {"Devanagari ka", 0x0915, true},
        {"Devanagari virama", 0x094D, true},
        {"Thai ko kai", 0x0E01, true},
        {"Han", 0x4E2D, true},
        {"Hangul", 0xD55C, true},
        {"private use", 0xE000, false},
        {"private use, plane 16", 0x10FFFD, false},
        {"unassigned", 0x0378, false},
    };
    for (Case const &c : cases)
        EXPECT_EQ(installed.Has(c.point), c.has) << c.what;
}

TEST(InstalledFontGlyphs, FollowTheFontsOfTheConfiguration) {
    TempDir dir;
    InstalledFontGlyphs const dejaVu(OnlyFontsOf(dir, cDejaVu));
    ASSERT_EQ(dejaVu.Problem(), "");
    EXPECT_GT(dejaVu.Fonts(), 0);
    EXPECT_TRUE(dejaVu.Has('A'));
    EXPECT_TRUE(dejaVu.Has(0x05D0));
    EXPECT_FALSE(dejaVu.Has(0x0915)) << "DejaVu has no Devanagari";
    EXPECT_FALSE(dejaVu.Has(0x0E01)) << "DejaVu has no Thai";
    EXPECT_LT(dejaVu.Fonts(), InstalledFontGlyphs().Fonts());
}

// Fonts without these characters: the text engine draws nothing for them.
TEST(InstalledFontGlyphs, CharactersThatTakeNoGlyphAreNeverMissing) {
    TempDir dir;
    InstalledFontGlyphs const thai(OnlyFontsOf(dir, cThai));
    ASSERT_EQ(thai.Problem(), "");
    EXPECT_TRUE(thai.Has(0x0E01));
    EXPECT_FALSE(thai.Has(0x0915));
    for (uint32 point : {0x0Au, 0x061Cu, 0x2068u, 0xFE0Fu, 0xE0001u})
        EXPECT_TRUE(thai.Has(point)) << std::hex << point;
}

// The text engine draws with OpenType fonts only; bitmap fonts that cover a
// character do not count.
TEST(InstalledFontGlyphs, BitmapFontsDoNotCount) {
    TempDir dir;
    InstalledFontGlyphs const bitmaps(OnlyFontsOf(dir, cMiscBitmaps));
    EXPECT_EQ(bitmaps.Problem(), "fontconfig lists no TrueType or OpenType font");
    EXPECT_EQ(bitmaps.Fonts(), 0);
    EXPECT_FALSE(bitmaps.Has('A'));
}

TEST(InstalledFontGlyphs, ConfigurationThatDoesNotLoad) {
    TempDir dir;
    InstalledFontGlyphs const broken(dir.Write("fonts.conf", "<fontconfig><dir>"));
    EXPECT_EQ(broken.Problem(), "fontconfig cannot load its configuration");
    EXPECT_FALSE(broken.Has('A'));
}

TEST(GlyphTool, WarnsOfEachCharacterNoFontHasOnceAndNamesThem) {
    TempDir dir;
    // A private-use character twice, then seven unassigned ones, a blank and a
    // right-to-left mark, which need no glyph.
    std::string const file = dir.Write("xx.xlat", "Hide\tId\xEE\x80\x80h\xEE\x80\x80n\n"
                                                  "Cancel\tBatal\n"
                                                  "Remind Again\t\xCD\xB8\xCD\xB9\xCE\x80\xCE\x81"
                                                  " \xE2\x80\x8F\xCE\x82\xCE\x83\xCE\x8B\n");
    for (char const *more : {"", " --app-defaults /nonexistent", " --app-defaults=/nonexistent"}) {
        ToolRun const r = Tool("", "check " + file + " --locale en_US.UTF-8" + more);
        EXPECT_EQ(r.status, 0) << more;
        EXPECT_EQ(r.err, "") << more;
        EXPECT_EQ(r.out,
                  file +
                      ":1: warning: no installed font has a glyph for U+E000 '\xEE\x80\x80': "
                      "the dialogs show a box instead\n" +
                      file +
                      ":3: warning: no installed font has a glyph for U+0378 '\xCD\xB8', U+0379 "
                      "'\xCD\xB9', U+0380 '\xCE\x80', U+0381 '\xCE\x81', U+0382 '\xCE\x82', "
                      "U+0383 '\xCE\x83' and 1 more: the dialogs show a box instead\n")
            << more;
    }
    // As before, a check without a locale looks at no glyph.
    EXPECT_EQ(Tool("", "check " + file).out, "");
}

TEST(GlyphTool, ChecksTheFontsFontconfigGivesIt) {
    TempDir dir;
    // Devanagari and Thai, which DejaVu lacks, and Hebrew, which it has.
    std::string const file = dir.Write("xx.xlat", "Hide\t\xE0\xA4\x95\xE0\xA4\xBE\n"
                                                  "Cancel\t\xE0\xB8\x81\n"
                                                  "Remind Again\t\xD7\x90\n");
    std::string const arguments = "check " + file + " --locale en_US.UTF-8";
    ToolRun const dejaVu = Tool("FONTCONFIG_FILE=" + OnlyFontsOf(dir, cDejaVu) + " ", arguments);
    EXPECT_EQ(dejaVu.err, "");
    EXPECT_EQ(dejaVu.out, file +
                              ":1: warning: no installed font has a glyph for U+0915 "
                              "'\xE0\xA4\x95', U+093E '\xE0\xA4\xBE': the dialogs show a box "
                              "instead\n" +
                              file +
                              ":2: warning: no installed font has a glyph for U+0E01 "
                              "'\xE0\xB8\x81': the dialogs show a box instead\n");
    ToolRun const installed = Tool("", arguments);
    EXPECT_EQ(installed.err, "");
    EXPECT_EQ(installed.out, "");
}

TEST(GlyphTool, SaysWhenItCannotCheck) {
    TempDir dir;
    std::string const file = dir.Write("xx.xlat", "Hide\tId\xEE\x80\x80n\n");
    ToolRun const r = Tool("FONTCONFIG_FILE=" + OnlyFontsOf(dir, cMiscBitmaps) + " ",
                           "check " + file + " --locale en_US.UTF-8");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "orvui-xlat: cannot check glyphs: fontconfig lists no TrueType or OpenType "
                     "font\n");
}

// Every shipped translation, in its own locale, with the installed fonts.
class ShippedGlyphs : public ::testing::TestWithParam<ShippedLanguage> {};

TEST_P(ShippedGlyphs, EveryCharacterHasItsGlyph) {
    ShippedLanguage const &l = GetParam();
    ToolRun const r = Tool("", std::string("check ") + ORV_XLAT_DIR + "/" + l.file +
                                   ".xlat --locale " + l.locale + ".UTF-8");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedGlyphs, ::testing::ValuesIn(kShippedLanguages),
                         [](::testing::TestParamInfo<ShippedLanguage> const &info) {
                             return std::string(info.param.file);
                         });

} // namespace
