#pragma once

// What of the desktop's fonts and their rendering the text engine is given.

#include <X11/Intrinsic.h>

// Once, before the first text widget: the desktop's font (XSETTINGS
// Gtk/FontName), the display scale, and the rendering from the Xft.*
// resources, else XSETTINGS' Xft/*.
void StartTextEngine(Widget shell);
