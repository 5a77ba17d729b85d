#pragma once

// What the session's XSETTINGS say, as read from its daemon.

#include "core/Integers.h"

#include <optional>
#include <string>

struct XSettingsValues {
    uint32 serial = 0;
    std::optional<std::string> themeName;    // Net/ThemeName
    std::optional<int32> xftDpi;             // Xft/DPI, 1024 times the dots per inch
    std::optional<std::string> fontName;     // Gtk/FontName, a Pango font description
    std::optional<int32> xftAntialias;       // Xft/Antialias: 1 on, 0 off, -1 default
    std::optional<int32> xftHinting;         // Xft/Hinting: 1 on, 0 off, -1 default
    std::optional<std::string> xftHintStyle; // Xft/HintStyle: hintnone ... hintfull
    std::optional<std::string> xftRgba;      // Xft/RGBA: none, rgb, bgr, vrgb, vbgr
};
