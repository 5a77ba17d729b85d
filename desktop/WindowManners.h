#pragma once

// How a dialog window presents itself to a window manager: a dialog kept
// above ordinary windows, that takes the keyboard, and that asks for
// attention when the window manager will not give it the keyboard.

#include <X11/Intrinsic.h>

// The windows set up from now on stay on every workspace, so that a dialog
// whose countdown answers by itself follows the user who switches workspace.
void StickToEveryWorkspace();

// Before the window is first mapped: window type and state, the process and
// host, the icon, and that it takes keyboard input. While the person is busy or typing
// it opens quietly: without the keyboard, asking for attention, and while
// busy not above other windows.
void SetWindowManners(Widget shell);

// Once the window manager has mapped the window (a quiet one: once the person
// is free), asks it to raise and activate the window; where it still lacks
// the keyboard a moment later, flags it urgent. Without a window manager
// nothing changes.
void ActivateWhenMapped(Widget shell);

// A mapped window its window manager hid with a monitor that went away: the
// workspace it stood on moved to a monitor that shows another one. Asks the
// window manager to move it to the workspace in view, where it asks for
// attention unless it has the keyboard; it takes no keyboard itself.
void ShowOnTheWorkspaceInView(Widget shell);

// The server's time now, read from the notice of a property change the window
// makes itself; the window must be realized.
Time ServerTime(Widget shell);
