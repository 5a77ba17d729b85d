/*
 * Checks how a colour scheme is picked from three sources: the resource text, the desktop portal's
 * settings and the theme name. Each source has its own function that yields a scheme, or nullopt
 * when it has nothing to say. ChooseColorScheme asks them in that order, takes the first scheme it
 * gets and falls back to Light. The first three tests run tables through the single functions, and
 * the last one checks the order between them.
 */
#include "appearance/ColorScheme.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using S = ColorScheme;
const std::optional<std::string> cNoTheme;

// Case and surrounding spaces do not matter, but spelling does: "highcontrast" without its hyphen
// is unknown and gives nullopt, just like "auto".
TEST(ColorScheme, ResourceNamesEachSchemeAndAutoOrUnknownLeaveItToTheDesktop) {
    const struct {
        const char *text;
        std::optional<S> scheme;
    } cases[] = {
        {"light", S::Light},
        {"dark", S::Dark},
        {" Dark ", S::Dark},
        {"high-contrast", S::HighContrast},
        {"high-contrast-dark", S::HighContrastDark},
        {"HIGH-CONTRAST-DARK", S::HighContrastDark},
        {"auto", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
        {"black", std::nullopt},
        {"highcontrast", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(SchemeOfResource(c.text), c.scheme);
        if (c.scheme) {
            // Whatever spelling was read, the scheme's own name must lead back to the same scheme.
            EXPECT_EQ(SchemeOfResource(SchemeName(*c.scheme)), c.scheme) << "names round-trip";
        }
    }
}

// The values are the colour scheme (1 dark, 2 light, others no preference), the contrast and
// GNOME's high-contrast switch. Either of the last two is enough for high contrast, and colour
// scheme 1 then selects its dark form: {1, 0, true} gives HighContrastDark although the contrast
// is 0.
TEST(ColorScheme, PortalColourSchemeContrastAndGnomeHighContrast) {
    const struct {
        PortalAppearance portal;
        std::optional<S> scheme;
    } cases[] = {
        {{}, std::nullopt},
        {{0u, std::nullopt, std::nullopt}, std::nullopt},
        {{1u, std::nullopt, std::nullopt}, S::Dark},
        {{2u, std::nullopt, std::nullopt}, S::Light},
        {{7u, std::nullopt, std::nullopt}, std::nullopt},
        {{0u, 0u, false}, std::nullopt},
        {{0u, 1u, std::nullopt}, S::HighContrast},
        {{1u, 1u, std::nullopt}, S::HighContrastDark},
        {{2u, 1u, std::nullopt}, S::HighContrast},
        {{std::nullopt, std::nullopt, true}, S::HighContrast},
        {{1u, 0u, true}, S::HighContrastDark},
        {{1u, 0u, false}, S::Dark},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SchemeOfPortal(cases[i].portal), cases[i].scheme);
    }
}

// "dark" counts anywhere in the name and in any case, as in "Mint-Y-Dark-Aqua".
// HighContrastInverse is dark without containing the word. A plain name such as "Adwaita" gives
// nullopt, not Light, so it makes no choice of its own.
TEST(ColorScheme, ThemeNames) {
    const struct {
        std::optional<std::string> theme;
        std::optional<S> scheme;
    } cases[] = {
        {"HighContrast", S::HighContrast}, {"HighContrastInverse", S::HighContrastDark},
        {"Adwaita-dark", S::Dark},         {"Mint-Y-Dark-Aqua", S::Dark},
        {"Breeze-DARK", S::Dark},          {"Adwaita", std::nullopt},
        {"Greybird", std::nullopt},        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.theme.value_or("(none)"));
        EXPECT_EQ(SchemeOfThemeName(c.theme), c.scheme);
    }
}

TEST(ColorScheme, FirstThatSaysSomethingWins) {
    const PortalAppearance dark{1u, std::nullopt, std::nullopt};
    // Zeros that are present, unlike the empty {} used further down; both must let the next source
    // decide.
    const PortalAppearance noPreference{0u, 0u, std::nullopt};
    const std::optional<std::string> inverse("HighContrastInverse");
    EXPECT_EQ(ChooseColorScheme("light", dark, inverse), S::Light) << "the resource first";
    EXPECT_EQ(ChooseColorScheme("auto", dark, inverse), S::Dark) << "then the portal";
    EXPECT_EQ(ChooseColorScheme(nullptr, noPreference, inverse), S::HighContrastDark)
        << "a portal without preference leaves it to XSETTINGS";
    EXPECT_EQ(ChooseColorScheme("bogus", {}, std::string("Adwaita")), S::Light)
        << "the app-defaults' light look last";
    EXPECT_EQ(ChooseColorScheme(nullptr, {}, cNoTheme), S::Light);
}

} // namespace
