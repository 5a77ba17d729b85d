// Watches RandR's notices on the root and checks the windows once they settle.

#include "desktop/MonitorChanges.h"

#include "desktop/DesktopState.h"
#include "desktop/ErrorTrap.h"
#include "desktop/Monitors.h"
#include "desktop/WindowManners.h"

#include <X11/extensions/Xrandr.h>

#include <vector>

namespace {

// A monitor unplugged comes as a burst of notices, and the window manager
// moves its windows in answer to the same notices: look once both are done.
const unsigned long cSettleMs = 200;

// The frame a window manager put around the window, or the window itself,
// viewable or not.
bool OuterRectangle(Display *display, Window w, ScreenArea &outer, bool &viewable) {
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    // A window manager may replace its frames while the monitors change.
    ErrorTrap trap(display);
    for (;;) {
        if (!XQueryTree(display, w, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            break;
        w = parent;
    }
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a))
        return false;
    viewable = a.map_state == IsViewable;
    outer.x = a.x;
    outer.y = a.y;
    outer.width = a.width + 2 * a.border_width;
    outer.height = a.height + 2 * a.border_width;
    return true;
}

bool Inside(const ScreenArea &inner, const ScreenArea &outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

void CheckKeptWindows(XtPointer, XtIntervalId *);

void CheckLater() {
    if (gDesktop.monitors.pending)
        XtRemoveTimeOut(gDesktop.monitors.pending);
    gDesktop.monitors.pending =
        XtAppAddTimeOut(XtDisplayToApplicationContext(gDesktop.monitors.display), cSettleMs,
                        CheckKeptWindows, nullptr);
}

bool Mapped(Display *display, Window w) {
    XWindowAttributes a;
    ErrorTrap trap(display);
    return XGetWindowAttributes(display, w, &a) && a.map_state != IsUnmapped;
}

void CheckKeptWindows(XtPointer, XtIntervalId *) {
    gDesktop.monitors.pending = 0;
    bool again = false;
    Display *display = gDesktop.monitors.display;
    std::vector<ScreenArea> monitors = MonitorAreas(display, DefaultScreenOfDisplay(display));
    // Keyed by the window: the preview may be gone by now.
    std::vector<DesktopState::Kept> still;
    for (DesktopState::Kept kept : gDesktop.monitors.kept) {
        Widget shell = XtWindowToWidget(display, kept.window);
        if (!shell)
            continue;
        ScreenArea outer;
        bool viewable = false;
        bool seen = false;
        if (OuterRectangle(display, kept.window, outer, viewable)) {
            for (const ScreenArea &m : monitors)
                seen = seen || Inside(outer, m);
        } else {
            seen = true; // gone or not yet framed: nothing to put right
        }
        if (!seen && viewable) {
            kept.place(shell);
        } else if (!seen && !kept.askedInView && Mapped(display, kept.window)) {
            // Its workspace went with the monitor to where another one shows (i3).
            ShowOnTheWorkspaceInView(shell);
            kept.askedInView = true;
            again = true;
        }
        still.push_back(kept);
    }
    gDesktop.monitors.kept = still;
    // Once moved, it may still stand where the monitor was.
    if (again)
        CheckLater();
    XFlush(display);
}

Boolean OnRandrNotice(XEvent *event) {
    // Xlib's idea of the screen size follows the notice only through this.
    XRRUpdateConfiguration(event);
    if (gDesktop.monitors.display && !gDesktop.monitors.kept.empty()) {
        for (DesktopState::Kept &kept : gDesktop.monitors.kept)
            kept.askedInView = false;
        CheckLater();
    }
    XtEventDispatchProc previous =
        event->type == gDesktop.monitors.randrEvent + RRScreenChangeNotify
            ? gDesktop.monitors.previousScreen
            : gDesktop.monitors.previousRandr;
    if (previous)
        previous(event);
    return True;
}

} // namespace

void KeepOnAMonitor(Widget shell, PlaceShell place) {
    Display *display = XtDisplay(shell);
    if (!gDesktop.monitors.display) {
        int eventBase = 0, errorBase = 0;
        if (!XRRQueryExtension(display, &eventBase, &errorBase))
            return;
        gDesktop.monitors.display = display;
        XRRSelectInput(display, DefaultRootWindow(display),
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask |
                           RROutputChangeNotifyMask);
        gDesktop.monitors.randrEvent = eventBase;
        gDesktop.monitors.previousScreen =
            XtSetEventDispatcher(display, eventBase + RRScreenChangeNotify, OnRandrNotice);
        gDesktop.monitors.previousRandr =
            XtSetEventDispatcher(display, eventBase + RRNotify, OnRandrNotice);
    }
    if (display != gDesktop.monitors.display)
        return;
    gDesktop.monitors.kept.push_back({XtWindow(shell), place, false});
}
