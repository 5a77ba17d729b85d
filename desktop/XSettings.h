#pragma once

// The session's XSETTINGS: what its settings daemon (the owner of the
// _XSETTINGS_S<screen> selection) says about the theme and the text size.

#include "core/Integers.h"

#include <cstddef>
#include <optional>
#include <string>

// Kept free of Xlib's macros, so that its parsing is tested beside GoogleTest.
typedef struct _XDisplay Display;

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

// The _XSETTINGS_SETTINGS property's bytes, in either byte order; nothing when
// they are cut short or malformed. Other settings are passed over.
std::optional<XSettingsValues> ParseXSettings(const unsigned char *data, size_t size);

// The settings of the display's default screen, read on the first call; empty
// values when no daemon runs. Later calls give what the last change said.
const XSettingsValues &SessionXSettings(Display *display);

// From now on, a change of the settings or a new daemon calls changed with the
// values read anew; no polling, the daemon's own notices drive it.
void FollowXSettings(Display *display, void (*changed)(const XSettingsValues &values));
