#pragma once

// The icon task bars, window switchers and title bars show for a dialog
// (_NET_WM_ICON): the built-in one in several sizes, or the images of the PAM
// file the resource iconFile names (OrvUI.iconFile, ORVProgress.iconFile).

#include <X11/Intrinsic.h>

// Sets the icon on a realized shell, before it is first mapped. A file that
// cannot be read or is malformed leaves the built-in icon, with a warning on
// standard error.
void SetWindowIcon(Widget shell);
