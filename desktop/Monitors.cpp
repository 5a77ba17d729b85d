// The monitor under the pointer, through RandR.

#include "desktop/Monitors.h"

#include <X11/extensions/Xrandr.h>

namespace {

ScreenArea WholeScreen(Screen *screen) {
    ScreenArea area;
    area.width = WidthOfScreen(screen);
    area.height = HeightOfScreen(screen);
    return area;
}

bool Holds(const XRRMonitorInfo &m, int x, int y) {
    return x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height;
}

// Monitors came with RandR 1.5; older servers only know the whole screen.
bool HasMonitors(Display *display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase))
        return false;
    if (!XRRQueryVersion(display, &major, &minor))
        return false;
    return major > 1 || (major == 1 && minor >= 5);
}

} // namespace

ScreenArea DialogArea(Display *display, Screen *screen) {
    ScreenArea area = WholeScreen(screen);
    if (!HasMonitors(display))
        return area;
    Window root = RootWindowOfScreen(screen);
    int count = 0;
    XRRMonitorInfo *monitors = XRRGetMonitors(display, root, True, &count);
    if (!monitors)
        return area;
    // One monitor may show only part of the screen: a laptop's panel closed while docked.
    if (count > 0) {
        int chosen = -1;
        Window rootReturn = 0, child = 0;
        int x = 0, y = 0, winX = 0, winY = 0;
        unsigned int mask = 0;
        // False: the pointer is on another screen of the display.
        if (XQueryPointer(display, root, &rootReturn, &child, &x, &y, &winX, &winY, &mask))
            for (int i = 0; i < count && chosen < 0; i++)
                if (Holds(monitors[i], x, y))
                    chosen = i;
        for (int i = 0; i < count && chosen < 0; i++)
            if (monitors[i].primary)
                chosen = i;
        // Without a primary monitor the server lists the first one as such.
        if (chosen < 0)
            chosen = 0;
        area.x = monitors[chosen].x;
        area.y = monitors[chosen].y;
        area.width = monitors[chosen].width;
        area.height = monitors[chosen].height;
    }
    XRRFreeMonitors(monitors);
    return area;
}

std::vector<ScreenArea> MonitorAreas(Display *display, Screen *screen) {
    std::vector<ScreenArea> areas;
    int count = 0;
    XRRMonitorInfo *monitors =
        HasMonitors(display) ? XRRGetMonitors(display, RootWindowOfScreen(screen), True, &count)
                             : nullptr;
    for (int i = 0; i < count; i++)
        areas.push_back({monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height});
    if (monitors)
        XRRFreeMonitors(monitors);
    if (areas.empty())
        areas.push_back(WholeScreen(screen));
    return areas;
}
