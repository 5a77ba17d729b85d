/*
 * Pins down how a display scale is read, chosen and applied. The first tables feed setting texts
 * and DPI values to the parsers, the next tests check which source wins and how pixel counts
 * round, and the font tests rewrite font names for a scale. The font tests need no X server: a
 * fake one holds a list of sizes per name pattern, hands out a lister function that answers from
 * it, and logs each pattern asked. Results are compared exactly, which works for doubles here
 * because halves have an exact binary form.
 */
#include "desktop/Scale.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// One row of both parser tables: the input text and the scale it must give. An empty optional
// means the text is rejected, which differs from being clamped to 1.
struct Setting {
    const char *text;
    std::optional<double> scale;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The null check is
// needed because one row holds a null text, and streaming a null char pointer is undefined.
void PrintTo(const Setting &s, std::ostream *os) {
    *os << '"' << (s.text ? s.text : "(null)") << '"';
}

class AdministratorSetting : public ::testing::TestWithParam<Setting> {};

// Ties go up: 1.25 is 2.5 halves, which becomes 3 halves or 1.5, while 1.2 is 2.4 halves and falls
// to 1.0. Positive values out of range are clamped (0.5 to 1, 9 to 4), but zero and negative ones
// are rejected. Blanks around the number are accepted; trailing letters, a decimal comma, nan, inf
// and an overflowing 1e999 are not.
TEST_P(AdministratorSetting, IsRoundedToHalvesWithinOneToFourOrRejected) {
    EXPECT_EQ(ParseScaleSetting(GetParam().text), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(
    Values, AdministratorSetting,
    ::testing::Values(Setting{"2", 2.0}, Setting{"1", 1.0}, Setting{"1.5", 1.5},
                      Setting{" 2 ", 2.0}, Setting{"1.25", 1.5}, Setting{"1.2", 1.0},
                      Setting{"1.74", 1.5}, Setting{"0.5", 1.0}, Setting{"3e0", 3.0},
                      Setting{"9", 4.0}, Setting{"0", std::nullopt}, Setting{"-2", std::nullopt},
                      Setting{"", std::nullopt}, Setting{"   ", std::nullopt},
                      Setting{nullptr, std::nullopt}, Setting{"2x", std::nullopt},
                      Setting{"two", std::nullopt}, Setting{"nan", std::nullopt},
                      Setting{"inf", std::nullopt}, Setting{"1e999", std::nullopt},
                      Setting{"2,5", std::nullopt}));

class XftDpi : public ::testing::TestWithParam<Setting> {};

// The text is divided by 96 and then rounded to halves: 120 gives 1.25 and so 1.5, 110 gives about
// 1.15 and so 1.0, 168 gives 1.75 and so 2.0. 1000 would be above 10 and is held at 4.
TEST_P(XftDpi, GivesDpiOver96InHalvesNeverBelowOne) {
    EXPECT_EQ(ScaleFromXftDpi(GetParam().text), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(Values, XftDpi,
                         ::testing::Values(Setting{"96", 1.0}, Setting{"144", 1.5},
                                           Setting{"192", 2.0}, Setting{"192.0", 2.0},
                                           Setting{"120", 1.5}, Setting{"110", 1.0},
                                           Setting{"168", 2.0}, Setting{"288", 3.0},
                                           Setting{"72", 1.0}, Setting{"1000", 4.0},
                                           Setting{"0", std::nullopt}, Setting{"-96", std::nullopt},
                                           Setting{"dpi", std::nullopt},
                                           Setting{"", std::nullopt}));

TEST(DisplayScale, EnvironmentBeatsResourceBeatsXftDpi) {
    // The winning source has the smallest value here, so taking the maximum of the three would
    // fail.
    EXPECT_EQ(ChooseDisplayScale("1", "3", "192"), 1.0);
    EXPECT_EQ(ChooseDisplayScale(nullptr, "3", "192"), 3.0);
    EXPECT_EQ(ChooseDisplayScale(nullptr, nullptr, "192"), 2.0);
    EXPECT_EQ(ChooseDisplayScale(nullptr, nullptr, nullptr), 1.0);
}

TEST(DisplayScale, AnInvalidSettingPassesToTheNextSource) {
    EXPECT_EQ(ChooseDisplayScale("big", "1.5", "192"), 1.5);
    // An empty text and a negative number both count as no setting, so the DPI decides: 192 / 96 =
    // 2. With every source invalid the result is 1, as with none at all.
    EXPECT_EQ(ChooseDisplayScale("", "-1", "192"), 2.0);
    EXPECT_EQ(ChooseDisplayScale("x", "y", "z"), 1.0);
}

TEST(DisplayScale, XSettingsDpiIsTheScaledDpiTimes1024) {
    const struct {
        std::optional<int32> value;
        const char *text;
        double scale;
    } cases[] = {
        {98304, "96", 1.0},
        {147456, "144", 1.5},
        // A session at window scale 2 says 192 here already; it is not doubled again.
        {196608, "192", 2.0},
        {110592, "108", 1.0},
        {0, "", 1.0},
        {-196608, "", 1.0},
        {std::nullopt, "", 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = XSettingsDpiText(c.value);
        EXPECT_EQ(text, c.text);
        // An empty text is passed on as a null pointer, that is, as no DPI source, so the scale
        // falls back to 1. The local string keeps the characters alive during the call.
        EXPECT_EQ(ChooseDisplayScale(nullptr, nullptr, text.empty() ? nullptr : text.c_str()),
                  c.scale);
    }
}

TEST(DisplayScale, PixelsRoundToTheNearestAndStayExactAtOne) {
    EXPECT_EQ(ScalePixels(800, 1), 800);
    EXPECT_EQ(ScalePixels(7, 1), 7);
    EXPECT_EQ(ScalePixels(800, 2), 1600);
    // 7 * 1.5 = 10.5, and the half goes up to 11.
    EXPECT_EQ(ScalePixels(7, 1.5), 11);
    EXPECT_EQ(ScalePixels(10, 1.5), 15);
    EXPECT_EQ(ScalePixels(0, 3), 0);
}

// A server's fonts by pattern; records what was asked.
struct FakeServer {
    // Keyed by the exact pattern text, so a test must spell the pattern as the code under test
    // builds it. A size of 0 stands for a scalable form of the family.
    std::map<std::string, std::vector<int>> sizes;
    std::vector<std::string> asked;
    // The returned function captures this, so the server must outlive it. It looks the sizes up at
    // each call, so a test may change them between calls. An unknown pattern gives an empty list,
    // without adding an entry to the map.
    FontSizeLister Lister() {
        return [this](const std::string &pattern) {
            asked.push_back(pattern);
            auto it = sizes.find(pattern);
            return it == sizes.end() ? std::vector<int>{} : it->second;
        };
    }
};

// The patterns have wildcards for pixel size, point size, both resolutions and average width;
// family, style, spacing and charset stay fixed.
const char cHelvetica[] = "-adobe-helvetica-medium-r-normal--*-*-*-*-p-*-iso8859-1";
const char cFixed[] = "-misc-fixed-medium-r-normal--*-*-*-*-c-*-iso8859-1";

FakeServer Bitmaps() {
    FakeServer s;
    s.sizes[cHelvetica] = {8, 10, 11, 12, 14, 17, 18, 20, 24, 25, 34, 0};
    // Keep the 0 last: a test below removes the scalable form with pop_back.
    s.sizes[cFixed] = {6, 7, 8, 9, 10, 12, 13, 14, 15, 18, 20, 0};
    return s;
}

TEST(FontName, TakesTheNearestBitmapSizeOfTheSameFamily) {
    FakeServer s = Bitmaps();
    // 14 * 2 = 28 is wanted: 25 is 3 away and 34 is 6 away, so 25 wins. The scalable form is on
    // offer too, but a near bitmap goes first.
    EXPECT_EQ(
        ScaleFontName("-adobe-helvetica-medium-r-normal--14-*-*-*-p-*-iso8859-1", 2, s.Lister()),
        "-adobe-helvetica-medium-r-normal--25-*-*-*-p-*-iso8859-1");
    // One query with the wildcard pattern is enough to learn every size of the family.
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(s.asked[0], cHelvetica);
    // 21 wanted: 20 is nearer than 24.
    EXPECT_EQ(ScaleFontName("-adobe-helvetica-medium-r-normal--14-140-75-75-p-77-iso8859-1", 1.5,
                            s.Lister()),
              "-adobe-helvetica-medium-r-normal--20-*-*-*-p-*-iso8859-1");
    // 36 wanted: 34.
    EXPECT_EQ(
        ScaleFontName("-adobe-helvetica-medium-r-normal--12-*-*-*-p-*-iso8859-1", 3, s.Lister()),
        "-adobe-helvetica-medium-r-normal--34-*-*-*-p-*-iso8859-1");
}

// 10 * 2 = 20 lies 2 from both 18 and 22. The list has no 0, so no scalable form can supply 20
// itself.
TEST(FontName, BreaksATieTowardsTheLargerSize) {
    FakeServer s;
    s.sizes["-x-y-medium-r-normal--*-*-*-*-p-*-iso8859-1"] = {18, 22};
    EXPECT_EQ(ScaleFontName("-x-y-medium-r-normal--10-*-*-*-p-*-iso8859-1", 2, s.Lister()),
              "-x-y-medium-r-normal--22-*-*-*-p-*-iso8859-1");
}

TEST(FontName, TakesTheExactSizeWhereTheFamilysBitmapsStopShortAndItScales) {
    FakeServer s = Bitmaps();
    // The largest bitmap, 20, is 8 short of the wanted 28, so the scalable form supplies 28.
    EXPECT_EQ(ScaleFontName("-misc-fixed-medium-r-normal--14-*-*-*-c-*-iso8859-1", 2, s.Lister()),
              "-misc-fixed-medium-r-normal--28-*-*-*-c-*-iso8859-1");
    // Without a scalable form the largest bitmap is the nearest there is.
    s.sizes[cFixed].pop_back();
    EXPECT_EQ(ScaleFontName("-misc-fixed-medium-r-normal--14-*-*-*-c-*-iso8859-1", 2, s.Lister()),
              "-misc-fixed-medium-r-normal--20-*-*-*-c-*-iso8859-1");
    // Only scalable: the exact size, in the proportions of the original.
    s.sizes[cFixed] = {0};
    EXPECT_EQ(ScaleFontName("-misc-fixed-medium-r-normal--13-*-*-*-c-*-iso8859-1", 2, s.Lister()),
              "-misc-fixed-medium-r-normal--26-*-*-*-c-*-iso8859-1");
    // The average width doubles with the size, 70 to 140, so the scaled glyphs keep their shape.
    // Point size and resolutions become wildcards, since their old values no longer fit 26 pixels.
    EXPECT_EQ(
        ScaleFontName("-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1", 2, s.Lister()),
        "-misc-fixed-medium-r-normal--26-*-*-*-c-140-iso8859-1");
}

// Returned unchanged are names without the full set of fields, names whose pixel size is a
// wildcard or 0, and names for which the lister finds no sizes.
TEST(FontName, LeavesNamesItCannotScaleAlone) {
    FakeServer s = Bitmaps();
    for (const char *name : {"fixed", "*", "-adobe-helvetica-medium-r-normal--*-120-*-*-p-*-*-*",
                             "-adobe-helvetica-medium-r-normal--0-0-0-0-p-0-iso8859-1",
                             "-adobe-helvetica-medium-r-normal--14-*-*", ""})
        EXPECT_EQ(ScaleFontName(name, 2, s.Lister()), name);
    // A family the server does not have.
    EXPECT_EQ(ScaleFontName("-none-such-medium-r-normal--14-*-*-*-p-*-iso8859-1", 2, s.Lister()),
              "-none-such-medium-r-normal--14-*-*-*-p-*-iso8859-1");
}

TEST(FontName, AtScaleOneNothingIsAskedOrChanged) {
    FakeServer s = Bitmaps();
    const char name[] = "-adobe-helvetica-medium-r-normal--14-*-*-*-p-*-iso8859-1";
    EXPECT_EQ(ScaleFontName(name, 1, s.Lister()), name);
    // The tab after the comma must survive: at scale 1 the list comes back as it was, not split
    // and joined again.
    const char set[] = "-adobe-helvetica-medium-r-normal--14-*-*-*-p-*-*-*,\t*";
    EXPECT_EQ(ScaleFontSetNames(set, 1, s.Lister()), set);
    EXPECT_TRUE(s.asked.empty());
}

TEST(FontSetNames, ScalesEachBaseNameAndKeepsTheOthers) {
    FakeServer s = Bitmaps();
    s.sizes["-adobe-helvetica-medium-r-normal--*-*-*-*-p-*-*-*"] = {14, 25, 34};
    s.sizes["-*-*-medium-r-normal--*-*-*-*-*-*-*-*"] = {16, 24, 32, 0};
    // The first name wants 28 and gets 25, the second wants 32 and finds it. Names that cannot be
    // scaled stay in their places, as the order of a font set's base names matters. Blanks and
    // tabs around the names are dropped.
    EXPECT_EQ(ScaleFontSetNames("-adobe-helvetica-medium-r-normal--14-*-*-*-p-*-*-*,\t"
                                "-*-*-medium-r-normal--16-*-*-*-*-*-*-*, fixed ,*",
                                2, s.Lister()),
              "-adobe-helvetica-medium-r-normal--25-*-*-*-p-*-*-*,"
              "-*-*-medium-r-normal--32-*-*-*-*-*-*-*,fixed,*");
}

} // namespace
