#pragma once

// The dialogs' colours: the palette of the scheme the desktop asks for, merged
// under the resources an administrator set, and repainted when it changes.

#include "appearance/ColorScheme.h"

#include <X11/Intrinsic.h>

// Before any widget below the shell exists: picks the scheme (the colorScheme
// resource, the portal's answer, XSETTINGS) and puts its palette file
// (app-defaults "OrvUI-<scheme>") into the display's database. Where the
// database already names any colour for us (an edited app-defaults file, xrdb,
// -xrm), that look stays whole and no palette is merged.
void StartColorScheme(Widget shell, const PortalAppearance &portal);

// Once the windows exist: a scheme change from XSETTINGS or from
// SetPortalAppearance repaints every window of the application.
void FollowColorScheme(Widget shell);
void SetPortalAppearance(const PortalAppearance &portal);

ColorScheme CurrentColorScheme();
