#pragma once

// Windows that stay where a person can see them when the monitors change
// under them: a monitor unplugged, the screen resized, a resolution changed.

#include <X11/Intrinsic.h>

// Puts a window back in view; given the shell.
using PlaceShell = void (*)(Widget shell);

// From now on, a little after each change of the screen or its monitors, the
// shell (once mapped), when its frame no longer lies wholly inside one
// monitor, is handed to place; a shell still wholly visible is left where it
// is. A mapped shell that the window manager hid with its monitor (its
// workspace moved out of sight) is asked onto the workspace in view first.
// Without RandR nothing changes.
void KeepOnAMonitor(Widget shell, PlaceShell place);
