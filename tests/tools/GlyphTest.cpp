// The glyph check against a real X server with the installed fonts: what it
// finds missing is missing, what it passes is drawn, and every shipped
// translation is drawn in its own locale with the shipped app-defaults.

#include "ToolRun.h"
#include "tests/support/ShippedLanguages.h"
#include "tests/support/XHarness.h"
#include "tools/glyphs/FontSetGlyphs.h"

#include <gtest/gtest.h>
// After GoogleTest, whose templates use the names of Xlib's macros.
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

ToolRun Tool(std::string const &display, std::string const &arguments) {
    TempDir dir;
    return RunXlat(display.empty() ? "env -u DISPLAY " : "env DISPLAY=" + display + " ", arguments,
                   dir.Path() + "/err");
}

std::string const cAppDefaults = ORV_APPDEFAULTS_SOURCE;

// One server for the whole suite; the open connection keeps it from resetting
// between the tool's runs.
class Glyphs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        theServer = new XServer();
        theDisplay = XOpenDisplay(theServer->Name().c_str());
    }
    static void TearDownTestSuite() {
        if (theDisplay != nullptr)
            XCloseDisplay(theDisplay);
        delete theServer;
    }
    void SetUp() override { ASSERT_NE(theDisplay, nullptr) << "no Xvfb"; }

    static std::string ShippedFontSet(char const *resource) {
        for (auto const &s : AppDefaultsFontSets(cAppDefaults, {"OrvUI", "ORVProgress"}))
            if (s.first == resource)
                return s.second;
        return "";
    }

    static XServer *theServer;
    static Display *theDisplay;
};

XServer *Glyphs::theServer = nullptr;
Display *Glyphs::theDisplay = nullptr;

TEST(GlyphTables, EveryFontSetOfTheAppDefaults) {
    auto const sets = AppDefaultsFontSets(cAppDefaults, {"OrvUI", "ORVProgress"});
    std::vector<std::string> names;
    for (auto const &s : sets) {
        names.push_back(s.first);
        EXPECT_NE(s.second.find("misc-fixed"), std::string::npos) << s.first << ": " << s.second;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ORVProgress*Command.fontSet", "ORVProgress*fontSet",
                                               "OrvUI*Command.fontSet", "OrvUI*Text*fontSet",
                                               "OrvUI*fontSet"}));
    EXPECT_TRUE(AppDefaultsFontSets("/nonexistent", {"OrvUI"}).empty());
}

// The order decides which font draws a character, whatever else the set holds.
TEST(GlyphTables, CharsetOrderOfTheLocale) {
    {
        ScopedLocale const l("zh_TW.UTF-8");
        ASSERT_TRUE(l.Ok());
        EXPECT_EQ(LocaleFontCharsets(),
                  (std::vector<std::string>{"ISO8859-1", "BIG5-0", "ISO10646-1"}));
    }
    {
        ScopedLocale const l("ko_KR.UTF-8");
        ASSERT_TRUE(l.Ok());
        std::vector<std::string> const c = LocaleFontCharsets();
        auto const ksc = std::find(c.begin(), c.end(), "KSC5601.1987-0");
        auto const jis = std::find(c.begin(), c.end(), "JISX0208.1983-0");
        EXPECT_TRUE(ksc != c.end() && jis != c.end() && ksc < jis);
        EXPECT_EQ(c.back(), "ISO10646-1");
    }
    {
        // Its name holds a Turkish dotted i, which toupper leaves alone there.
        ScopedLocale const l("tr_TR.UTF-8");
        ASSERT_TRUE(l.Ok());
        EXPECT_EQ(LocaleFontCharsets().front(), "ISO8859-1");
    }
}

TEST(GlyphTables, FontCodes) {
    struct Case {
        char const *charset;
        uint32 point;
        bool encodes;
        uint32 code;
    } const cases[] = {
        {"ISO8859-1", 0xE9, true, 0xE9},          {"ISO8859-1", 0x391, false, 0},
        {"ISO8859-7", 0x391, true, 0xC1},         {"KOI8-R", 0x430, true, 0xC1},
        {"KSC5601.1987-0", 0xD55C, true, 0x4751}, {"KSC5601.1987-0", 0x5E, false, 0},
        {"GB2312.1980-0", 0x4E2D, true, 0x5650},  {"JISX0208.1983-0", 0x3042, true, 0x2422},
        {"BIG5-0", 0x518D, true, 0xA641},         {"BIG5-0", 0xD55C, false, 0},
        {"JISX0201.1976-0", 0xFF71, true, 0xB1},  {"ISO10646-1", 0xA9A0, true, 0xA9A0},
        {"ISO10646-1", 0x1F600, false, 0},        {"NO-SUCH-CHARSET", 0x41, false, 0},
    };
    for (Case const &c : cases) {
        uint32 code = 0;
        EXPECT_EQ(FontCodeOf(c.charset, c.point, code), c.encodes) << c.charset << " " << c.point;
        if (c.encodes) {
            EXPECT_EQ(code, c.code) << c.charset << " " << c.point;
        }
    }
}

// A set without a font for the charset that the locale routes a character to.
TEST_F(Glyphs, NoFontOfTheCharset) {
    ScopedLocale const l("el_GR.UTF-8");
    ASSERT_TRUE(l.Ok());
    // Helvetica has no Greek charset, and Xlib then leaves ISO8859-7 out.
    FontSetGlyphs latin(theDisplay, "-adobe-helvetica-medium-r-normal--14-*-*-*-p-*-*-*");
    ASSERT_TRUE(latin.Created());
    EXPECT_FALSE(latin.MissingCharsets().empty());
    EXPECT_EQ(latin.WhyNoGlyph('a'), "");
    EXPECT_NE(latin.WhyNoGlyph(0x391).find("no font of charset ISO8859-7"), std::string::npos)
        << latin.WhyNoGlyph(0x391);

    FontSetGlyphs shipped(theDisplay, ShippedFontSet("OrvUI*fontSet"));
    ASSERT_TRUE(shipped.Created());
    EXPECT_EQ(shipped.WhyNoGlyph(0x391), "");
    EXPECT_EQ(shipped.WhyNoGlyph(0x3CE), ""); // omega with tonos
}

// A font that draws the charset but lacks this one glyph: XmbTextEscapement
// would still give the width of the font's default glyph.
TEST_F(Glyphs, FontWithoutTheGlyph) {
    ScopedLocale const l("en_US.UTF-8");
    ASSERT_TRUE(l.Ok());
    for (char const *resource : {"OrvUI*fontSet", "OrvUI*Command.fontSet", "OrvUI*Text*fontSet"}) {
        FontSetGlyphs set(theDisplay, ShippedFontSet(resource));
        ASSERT_TRUE(set.Created()) << resource;
        EXPECT_EQ(set.WhyNoGlyph(0x201E), "") << resource; // low double quote, in ISO10646-1
        EXPECT_EQ(set.WhyNoGlyph(0xE9), "") << resource;
        // Javanese: no installed X font has it.
        EXPECT_NE(set.WhyNoGlyph(0xA9A0).find("has no glyph for it"), std::string::npos)
            << resource;
        EXPECT_EQ(set.WhyNoGlyph(0x1F600), "no charset of the locale holds it") << resource;
    }
}

// An alias can name a font for a charset it is not indexed by; the glyphs it
// has are then those of other characters.
TEST_F(Glyphs, FontNamedForAnotherCharset) {
    ScopedLocale const l("zh_TW.UTF-8");
    ASSERT_TRUE(l.Ok());
    char const wqy[] = "-wenquanyi-wenquanyi bitmap song-medium-r-normal--0-0-75-75-p-0-big5-0";
    int count = 0;
    char **names = XListFonts(theDisplay, wqy, 1, &count);
    if (names != nullptr)
        XFreeFontNames(names);
    if (count == 0)
        GTEST_SKIP() << "no alias " << wqy << " (xfonts-wqy and update-fonts-alias make it)";
    FontSetGlyphs aliased(theDisplay, wqy);
    ASSERT_TRUE(aliased.Created());
    EXPECT_NE(aliased.WhyNoGlyph(0x518D).find("is indexed as ISO10646-1"), std::string::npos)
        << aliased.WhyNoGlyph(0x518D);
    // The Big5 font of the shipped set is indexed as its name says.
    FontSetGlyphs shipped(theDisplay, ShippedFontSet("OrvUI*fontSet"));
    EXPECT_EQ(shipped.WhyNoGlyph(0x518D), "");
}

TEST_F(Glyphs, ToolWarnsOfMissingGlyphsAndNamesThem) {
    TempDir dir;
    std::string const file = dir.Write("jv.xlat", "Hide\tIdh\xEA\xA6\xA0"
                                                  "en\nCancel\tBatal\n");
    ToolRun const r = Tool(theServer->Name(), "check " + file + " --locale en_US.UTF-8 " +
                                                  "--app-defaults " + cAppDefaults);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find(file + ":1: warning: no glyph for U+A9A0 '\xEA\xA6\xA0' in OrvUI*"), 0u)
        << r.out;
    EXPECT_NE(r.out.find("has no glyph for it"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(":2:"), std::string::npos) << r.out;
}

TEST_F(Glyphs, ToolSaysWhenItCannotCheck) {
    TempDir dir;
    std::string const file = dir.Write("jv.xlat", "Hide\tIdh\xEA\xA6\xA0n\n");
    ToolRun const noDisplay =
        Tool("", "check " + file + " --locale en_US.UTF-8 --app-defaults " + cAppDefaults);
    EXPECT_EQ(noDisplay.status, 0);
    EXPECT_EQ(noDisplay.out, "");
    EXPECT_EQ(noDisplay.err, "orvui-xlat: cannot check glyphs: no X display\n");
    ToolRun const noFiles = Tool(
        theServer->Name(), "check " + file + " --locale en_US.UTF-8 --app-defaults " + dir.Path());
    EXPECT_EQ(noFiles.out, "");
    EXPECT_NE(noFiles.err.find("cannot check glyphs: no fontSet resources"), std::string::npos)
        << noFiles.err;
}

// Every shipped translation, in its own locale, with the shipped app-defaults.
class ShippedGlyphs : public Glyphs, public ::testing::WithParamInterface<std::string> {};

TEST_P(ShippedGlyphs, EveryCharacterHasItsGlyph) {
    std::string const l = GetParam();
    std::string const language =
        l.find('_') == 2 && l != "pt_BR" && l != "pt_PT" && l != "zh_CN" && l != "zh_TW"
            ? l.substr(0, 2)
            : l;
    ToolRun const r = Tool(theServer->Name(), std::string("check ") + ORV_XLAT_DIR + "/" +
                                                  language + ".xlat --locale " + l +
                                                  ".UTF-8 --app-defaults " + cAppDefaults);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedGlyphs, ::testing::ValuesIn(ShippedLocales()),
                         [](::testing::TestParamInfo<std::string> const &info) {
                             return info.param;
                         });

} // namespace
