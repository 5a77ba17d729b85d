#pragma once

// Which of the dialogs' palettes the person's desktop asks for. X-free, so
// that the rules are tested in-process.

#include "core/Integers.h"

#include <optional>
#include <string>

enum class ColorScheme { Light, Dark, HighContrast, HighContrastDark };

// The name an administrator writes in the colorScheme resource and in the
// palette's file name: light, dark, high-contrast, high-contrast-dark.
const char *SchemeName(ColorScheme scheme);

// The colorScheme resource: one of the names above; "auto", nothing or an
// unknown word leave the choice to the desktop.
std::optional<ColorScheme> SchemeOfResource(const char *text);

// What the settings portal says; each value empty when it said nothing.
struct PortalAppearance {
    std::optional<uint32> colorScheme; // 0 no preference, 1 dark, 2 light
    std::optional<uint32> contrast;    // 0 normal, 1 high
    std::optional<bool> gnomeHighContrast;
};
std::optional<ColorScheme> SchemeOfPortal(const PortalAppearance &portal);

// XSETTINGS' Net/ThemeName: HighContrast, HighContrastInverse, or a name
// holding "dark" in any case.
std::optional<ColorScheme> SchemeOfThemeName(const std::optional<std::string> &theme);

// The first that says something: the resource, the portal, the theme name;
// else light.
ColorScheme ChooseColorScheme(const char *resource, const PortalAppearance &portal,
                              const std::optional<std::string> &theme);
