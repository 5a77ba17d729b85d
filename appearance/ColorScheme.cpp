// The rules that pick a palette.

#include "appearance/ColorScheme.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Read in both directions, by SchemeName and SchemeOfResource. The names must stay lower case,
// since the word compared with them has been lowered.
const struct {
    ColorScheme scheme;
    const char *name;
} cNames[] = {
    {ColorScheme::Light, "light"},
    {ColorScheme::Dark, "dark"},
    {ColorScheme::HighContrast, "high-contrast"},
    {ColorScheme::HighContrastDark, "high-contrast-dark"},
};

// The text must not be null; both callers check first. " Dark " becomes "dark", while blanks
// inside the text stay.
std::string Trimmed(const char *text) {
    std::string s(text);
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    // base() points just past the last non-blank character. A text of blanks only is already empty
    // here, so nothing is left to erase.
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

const char *SchemeName(ColorScheme scheme) {
    for (const auto &n : cNames)
        if (n.scheme == scheme)
            return n.name;
    return "light";
}

std::optional<ColorScheme> SchemeOfResource(const char *text) {
    if (!text)
        return std::nullopt;
    std::string word = Trimmed(text);
    for (const auto &n : cNames)
        if (word == n.name)
            return n.scheme;
    return std::nullopt;
}

std::optional<ColorScheme> SchemeOfPortal(const PortalAppearance &portal) {
    // An empty optional compares unequal to any value, so an answer the portal did not give never
    // counts as high contrast.
    bool high = portal.contrast == 1u || portal.gnomeHighContrast == true;
    if (high)
        return portal.colorScheme == 1u ? ColorScheme::HighContrastDark : ColorScheme::HighContrast;
    // "No preference" says nothing: a theme named below may still say dark.
    if (portal.colorScheme == 1u)
        return ColorScheme::Dark;
    if (portal.colorScheme == 2u)
        return ColorScheme::Light;
    return std::nullopt;
}

std::optional<ColorScheme> SchemeOfThemeName(const std::optional<std::string> &theme) {
    if (!theme)
        return std::nullopt;
    // The two high-contrast names must match exactly, case included; only the search for "dark"
    // ignores case, so "Adwaita-Dark" gives Dark.
    if (*theme == "HighContrast")
        return ColorScheme::HighContrast;
    if (*theme == "HighContrastInverse")
        return ColorScheme::HighContrastDark;
    std::string lower = Trimmed(theme->c_str());
    if (lower.find("dark") != std::string::npos)
        return ColorScheme::Dark;
    return std::nullopt;
}

// With the resource "auto", a portal colorScheme of 0 and the theme "Adwaita-dark", the first two
// rules yield nothing and the theme gives Dark. A portal value of 2 would have settled on Light
// before the theme was looked at.
ColorScheme ChooseColorScheme(const char *resource, const PortalAppearance &portal,
                              const std::optional<std::string> &theme) {
    if (auto s = SchemeOfResource(resource))
        return *s;
    if (auto s = SchemeOfPortal(portal))
        return *s;
    if (auto s = SchemeOfThemeName(theme))
        return *s;
    return ColorScheme::Light;
}
