/*
 * Pins down how a display scale is read, derived and chosen, and how pixel lengths follow it. Two
 * tables run one text each through a parser, ParseScaleSetting for a scale or ScaleFromXftDpi for
 * a dpi, expecting a multiple of one half from 1 to 4, or nothing. The DisplayScale tests pass
 * such texts to ChooseDisplayScale, where a source that yields nothing hands over to the next and
 * 1.0 remains when none is valid. XSettingsDpiText makes dpi text from an integer, which enters
 * that chain as its last source.
 */
#include "appearance/Scale.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// A null text is a setting that is absent; an empty scale means the text must be rejected.
struct Setting {
    const char *text;
    std::optional<double> scale;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in Setting's namespace. Null
// needs its own branch because streaming a null char pointer is undefined.
void PrintTo(const Setting &s, std::ostream *os) {
    *os << '"' << (s.text ? s.text : "(null)") << '"';
}

class AdministratorSetting : public ::testing::TestWithParam<Setting> {};

TEST_P(AdministratorSetting, IsRoundedToHalvesWithinOneToFourOrRejected) {
    EXPECT_EQ(ParseScaleSetting(GetParam().text), GetParam().scale);
}

// Rounding comes with halves going up: 1.25 is midway and gives 1.5, 1.2 gives 1.0. Positive
// values out of range are clamped, 0.5 to 1 and 9 to 4, but zero, negatives and non-finite values
// are rejected, including 1e999, which overflows a double.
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

TEST_P(XftDpi, GivesDpiOver96InHalvesNeverBelowOne) {
    EXPECT_EQ(ScaleFromXftDpi(GetParam().text), GetParam().scale);
}

// 120 / 96 = 1.25 rounds up to 1.5, 110 / 96 = 1.15 falls to 1.0, and 1000 / 96 = 10.4 is capped
// at 4.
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
    EXPECT_EQ(ChooseDisplayScale("1", "3", "192"), 1.0);
    EXPECT_EQ(ChooseDisplayScale(nullptr, "3", "192"), 3.0);
    EXPECT_EQ(ChooseDisplayScale(nullptr, nullptr, "192"), 2.0);
    EXPECT_EQ(ChooseDisplayScale(nullptr, nullptr, nullptr), 1.0);
}

TEST(DisplayScale, AnInvalidSettingPassesToTheNextSource) {
    EXPECT_EQ(ChooseDisplayScale("big", "1.5", "192"), 1.5);
    // Empty and negative are both passed over, leaving 192 / 96 = 2.0.
    EXPECT_EQ(ChooseDisplayScale("", "-1", "192"), 2.0);
    EXPECT_EQ(ChooseDisplayScale("x", "y", "z"), 1.0);
}

// 110592 / 1024 = 108, and 108 / 96 = 1.125 rounds to 1.0. Zero, negative and absent values give
// an empty text.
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
        // An empty text goes in as null, so the dpi source counts as absent.
        EXPECT_EQ(ChooseDisplayScale(nullptr, nullptr, text.empty() ? nullptr : text.c_str()),
                  c.scale);
    }
}

TEST(DisplayScale, PixelsRoundToTheNearestAndStayExactAtOne) {
    EXPECT_EQ(ScalePixels(800, 1), 800);
    EXPECT_EQ(ScalePixels(7, 1), 7);
    EXPECT_EQ(ScalePixels(800, 2), 1600);
    // 7 * 1.5 = 10.5 goes up to 11; truncating would give 10.
    EXPECT_EQ(ScalePixels(7, 1.5), 11);
    EXPECT_EQ(ScalePixels(10, 1.5), 15);
    EXPECT_EQ(ScalePixels(0, 3), 0);
}

} // namespace
