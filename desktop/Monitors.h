#pragma once

// Where a dialog is centred on a screen that spans several monitors.

#include <X11/Xlib.h>

#include <vector>

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The monitor that holds the pointer; the primary one when the pointer cannot
// be read or lies outside every monitor. With one monitor, or without RandR
// monitors, the whole screen.
ScreenArea DialogArea(Display *display, Screen *screen);

// Every monitor of the screen; without RandR monitors, the whole screen.
std::vector<ScreenArea> MonitorAreas(Display *display, Screen *screen);
