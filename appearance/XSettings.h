#pragma once

// The session's XSETTINGS: what its settings daemon (the owner of the
// _XSETTINGS_S<screen> selection) says about the theme and the text size.

#include "appearance/XSettingsValues.h"

#include <cstddef>
#include <optional>

// Kept free of Xlib's macros, so that its parsing is tested beside GoogleTest.
typedef struct _XDisplay Display;

// The _XSETTINGS_SETTINGS property's bytes, in either byte order; nothing when
// they are cut short or malformed. Other settings are passed over.
std::optional<XSettingsValues> ParseXSettings(const unsigned char *data, size_t size);

// The settings of the display's default screen, read on the first call; empty
// values when no daemon runs. Later calls give what the last change said.
const XSettingsValues &SessionXSettings(Display *display);

// From now on, a change of the settings or a new daemon calls changed with the
// values read anew; no polling, the daemon's own notices drive it.
void FollowXSettings(Display *display, void (*changed)(const XSettingsValues &values));
