// Follows the active window, the outputs and the server's idle time through
// events, never by asking again and again.

#include "desktop/PersonBusy.h"

#include "core/Integers.h"
#include "desktop/ErrorTrap.h"
#include "gsettings/GnomeSettings.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/sync.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

namespace {

using bus::cRestMs;

Display *gDisplay = nullptr;
Atom gActiveAtom = None, gStateAtom = None, gFullScreenAtom = None;

// The other program's window that had the keyboard when last looked at, and
// whose state is followed.
Window gWatched = None;
bool gFullScreen = false;
// One of the dialog's own windows has the keyboard: input is the person
// answering it (a key that opens the preview), not typing elsewhere.
bool gOursActive = false;
// Where it is: the monitors it covers are busy.
std::vector<ScreenArea> gFullScreenAreas;
bool gMirrored = false;
bool gDoNotDisturb = false;
// GNOME's show-banners off, as GSettings has it.
bool gBannersOff = false;
// Under XWayland: the compositor's word on rest, and whether any X window has
// the keyboard (a native window's focus reads as none).
bool gWayland = false;
std::optional<bool> gRested;
bool gXKeyboard = false;

int gRandrEvent = -1;
int gSyncEvent = -1;
XSyncCounter gIdle = None;
XSyncAlarm gAlarm = None;

XtEventDispatchProc gPreviousProperty = nullptr;
XtEventDispatchProc gPreviousScreen = nullptr, gPreviousRandr = nullptr;
XtEventDispatchProc gPreviousAlarm = nullptr;

std::vector<std::pair<Window, WhenFree>> gWaiting;

std::vector<Atom> AtomList(Display *display, Window w, Atom property) {
    std::vector<Atom> atoms;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, w, property, 0, 64, False, XA_ATOM, &type, &format, &items,
                           &after, &data) == Success &&
        type == XA_ATOM && format == 32)
        for (unsigned long i = 0; i < items; i++)
            atoms.push_back(static_cast<Atom>(reinterpret_cast<unsigned long *>(data)[i]));
    if (data)
        XFree(data);
    return atoms;
}

Window ActiveWindow(Display *display) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    Window active = None;
    if (XGetWindowProperty(display, DefaultRootWindow(display), gActiveAtom, 0, 1, False, XA_WINDOW,
                           &type, &format, &items, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && items == 1)
        active = static_cast<Window>(reinterpret_cast<unsigned long *>(data)[0]);
    if (data)
        XFree(data);
    return active;
}

// An empty rectangle overlaps nothing.
bool Overlap(const ScreenArea &a, const ScreenArea &b) {
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width &&
           b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Our own windows never make the person busy.
bool Ours(Display *display, Window w) {
    return XtWindowToWidget(display, w) != nullptr;
}

void LookAtActiveWindow(Display *display) {
    Window active = ActiveWindow(display);
    if (active != gWatched && gWatched != None) {
        Window old = gWatched;
        ErrorTrap trap(display);
        XSelectInput(display, old, NoEventMask);
    }
    gWatched = None;
    gFullScreen = false;
    gFullScreenAreas.clear();
    gOursActive = active != None && Ours(display, active);
    gXKeyboard = active != None;
    if (active == None || gOursActive)
        return;
    std::vector<Atom> state;
    XWindowAttributes a{};
    int rootX = 0, rootY = 0;
    bool placed = false;
    {
        // The window may vanish at any moment.
        ErrorTrap trap(display);
        XSelectInput(display, active, PropertyChangeMask);
        state = AtomList(display, active, gStateAtom);
        Window child = None;
        placed = XGetWindowAttributes(display, active, &a) &&
                 XTranslateCoordinates(display, active, DefaultRootWindow(display), 0, 0, &rootX,
                                       &rootY, &child);
        if (trap.Caught())
            return;
    }
    gWatched = active;
    gFullScreen = std::find(state.begin(), state.end(), gFullScreenAtom) != state.end();
    if (!gFullScreen || !placed)
        return;
    gFullScreenAreas.push_back({rootX, rootY, a.width, a.height});
}

void LookAtOutputs(Display *display) {
    gMirrored = false;
    if (gRandrEvent < 0)
        return;
    XRRScreenResources *resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources)
        return;
    std::vector<busy::Crtc> crtcs;
    for (int i = 0; i < resources->ncrtc; i++) {
        XRRCrtcInfo *info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (!info)
            continue;
        if (info->mode != None && info->noutput > 0)
            crtcs.push_back({info->x, info->y, static_cast<int>(info->width),
                             static_cast<int>(info->height), info->noutput});
        XRRFreeCrtcInfo(info);
    }
    XRRFreeScreenResources(resources);
    gMirrored = busy::Mirrored(crtcs);
}

int64 IdleMs(Display *display) {
    XSyncValue value;
    if (gIdle == None || !XSyncQueryCounter(display, gIdle, &value))
        return cRestMs;
    return (static_cast<int64>(XSyncValueHigh32(value)) << 32) |
           static_cast<uint32>(XSyncValueLow32(value));
}

// The server tells once the idle time reaches a second; no asking meanwhile.
void ArmRestAlarm(Display *display) {
    if (gIdle == None || gAlarm != None)
        return;
    XSyncAlarmAttributes a{};
    a.trigger.counter = gIdle;
    a.trigger.value_type = XSyncAbsolute;
    XSyncIntToValue(&a.trigger.wait_value, cRestMs);
    // Fires at once should the second have passed meanwhile.
    a.trigger.test_type = XSyncPositiveComparison;
    XSyncIntToValue(&a.delta, 0);
    a.events = True;
    gAlarm = XSyncCreateAlarm(display,
                              XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType |
                                  XSyncCADelta | XSyncCAEvents,
                              &a);
    XFlush(display);
}

void ReleaseWaiting(Display *display) {
    if (gWaiting.empty())
        return;
    if (PersonBusy())
        return;
    if (PersonTyping()) {
        // Else the compositor's signal, or the keyboard coming to X, says when.
        if (busy::WhoSaysRest(gWayland, gRested.has_value(), gXKeyboard) == busy::RestFrom::XServer)
            ArmRestAlarm(display);
        return;
    }
    auto waiting = std::move(gWaiting);
    gWaiting.clear();
    for (const auto &entry : waiting)
        entry.second(display, entry.first);
}

void OnNotifications(const bus::SessionFacts &facts) {
    gDoNotDisturb = busy::DoNotDisturb(facts);
    if (gDisplay)
        ReleaseWaiting(gDisplay);
}

void OnBanners(bool shown) {
    gBannersOff = !shown;
    if (gDisplay)
        ReleaseWaiting(gDisplay);
}

void OnRest(const bus::SessionFacts &facts) {
    gRested = facts.compositorRested;
    if (gDisplay)
        ReleaseWaiting(gDisplay);
}

Boolean OnProperty(XEvent *event) {
    const XPropertyEvent &p = event->xproperty;
    if (p.display == gDisplay && p.window == DefaultRootWindow(gDisplay) && p.atom == gActiveAtom) {
        LookAtActiveWindow(gDisplay);
        ReleaseWaiting(gDisplay);
        return True;
    }
    if (p.display == gDisplay && gWatched != None && p.window == gWatched && p.atom == gStateAtom) {
        LookAtActiveWindow(gDisplay);
        ReleaseWaiting(gDisplay);
        return True;
    }
    return gPreviousProperty(event);
}

Boolean OnRandr(XEvent *event) {
    XtEventDispatchProc previous =
        event->type == gRandrEvent + RRScreenChangeNotify ? gPreviousScreen : gPreviousRandr;
    Boolean handled = previous(event);
    if (event->xany.display == gDisplay) {
        LookAtOutputs(gDisplay);
        // A full-screen window follows the monitor it is on.
        LookAtActiveWindow(gDisplay);
        ReleaseWaiting(gDisplay);
    }
    return handled;
}

Boolean OnAlarm(XEvent *event) {
    auto *alarm = reinterpret_cast<XSyncAlarmNotifyEvent *>(event);
    if (event->xany.display != gDisplay || alarm->alarm != gAlarm)
        return gPreviousAlarm(event);
    XSyncDestroyAlarm(gDisplay, gAlarm);
    gAlarm = None;
    ReleaseWaiting(gDisplay);
    return True;
}

void FindIdleCounter(Display *display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XSyncQueryExtension(display, &eventBase, &errorBase) ||
        !XSyncInitialize(display, &major, &minor))
        return;
    int count = 0;
    XSyncSystemCounter *counters = XSyncListSystemCounters(display, &count);
    for (int i = 0; i < count; i++)
        if (std::string_view(counters[i].name) == "IDLETIME")
            gIdle = counters[i].counter;
    if (counters)
        XSyncFreeSystemCounterList(counters);
    if (gIdle == None)
        return;
    gSyncEvent = eventBase;
    gPreviousAlarm = XtSetEventDispatcher(display, gSyncEvent + XSyncAlarmNotify, OnAlarm);
}

} // namespace

void WatchThePerson(Widget shell, const bus::SessionFacts &facts) {
    Display *display = XtDisplay(shell);
    if (gDisplay)
        return;
    gDisplay = display;
    gDoNotDisturb = busy::DoNotDisturb(facts);
    bus::SetListener(bus::Change::Notifications, OnNotifications);
    gWayland = facts.wayland;
    gRested = facts.compositorRested;
    bus::SetListener(bus::Change::Rest, OnRest);
    gActiveAtom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    gStateAtom = XInternAtom(display, "_NET_WM_STATE", False);
    gFullScreenAtom = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Window root = DefaultRootWindow(display);
    XWindowAttributes a{};
    XGetWindowAttributes(display, root, &a);
    XSelectInput(display, root, a.your_event_mask | PropertyChangeMask);
    gPreviousProperty = XtSetEventDispatcher(display, PropertyNotify, OnProperty);
    int errorBase = 0;
    if (XRRQueryExtension(display, &gRandrEvent, &errorBase)) {
        XRRSelectInput(display, root,
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask |
                           RROutputChangeNotifyMask);
        gPreviousScreen =
            XtSetEventDispatcher(display, gRandrEvent + RRScreenChangeNotify, OnRandr);
        gPreviousRandr = XtSetEventDispatcher(display, gRandrEvent + RRNotify, OnRandr);
    } else {
        gRandrEvent = -1;
    }
    FindIdleCounter(display);
    LookAtActiveWindow(display);
    LookAtOutputs(display);
    // Read where the portal leaves it out; a few milliseconds, only on GNOME.
    if (!facts.gnomeShowBanners && busy::GnomeDesktop(getenv("XDG_CURRENT_DESKTOP"))) {
        auto shown =
            gsettings::FollowBoolean(XtWidgetToApplicationContext(shell),
                                     "org.gnome.desktop.notifications", "show-banners", OnBanners);
        gBannersOff = shown && !*shown;
    }
}

bool PersonBusy() {
    return gFullScreen || gMirrored || gDoNotDisturb || gBannersOff;
}

bool PersonTyping() {
    if (!gDisplay || gOursActive)
        return false;
    switch (busy::WhoSaysRest(gWayland, gRested.has_value(), gXKeyboard)) {
    case busy::RestFrom::Compositor:
        return !*gRested;
    case busy::RestFrom::Nobody:
        return true;
    default:
        return IdleMs(gDisplay) < cRestMs;
    }
}

bool KeyboardInNativeWindow() {
    return gDisplay && gWayland && !gXKeyboard;
}

ScreenArea QuietDialogArea(Display *display, Screen *screen) {
    ScreenArea asked = DialogArea(display, screen);
    if (gFullScreenAreas.empty())
        return asked;
    return busy::FreeArea(asked, MonitorAreas(display, screen), gFullScreenAreas);
}

void CallWhenFree(Display *display, Window w, WhenFree call) {
    gWaiting.erase(std::remove_if(gWaiting.begin(), gWaiting.end(),
                                  [w](const auto &entry) { return entry.first == w; }),
                   gWaiting.end());
    gWaiting.emplace_back(w, call);
    ReleaseWaiting(display);
}

namespace busy {

namespace {

ScreenArea Area(const Crtc &c) {
    return {c.x, c.y, c.width, c.height};
}

} // namespace

RestFrom WhoSaysRest(bool wayland, bool compositorAnswers, bool xKeyboard) {
    if (!wayland)
        return RestFrom::XServer;
    // It sees the input to native windows and to XWayland's alike.
    if (compositorAnswers)
        return RestFrom::Compositor;
    // XWayland counts only what reaches its own windows.
    return xKeyboard ? RestFrom::XServer : RestFrom::Nobody;
}

bool Mirrored(const std::vector<Crtc> &crtcs) {
    for (size_t i = 0; i < crtcs.size(); i++) {
        if (crtcs[i].outputs > 1)
            return true;
        // Side by side they only touch; any shared pixel is shown twice.
        for (size_t j = i + 1; j < crtcs.size(); j++)
            if (Overlap(Area(crtcs[i]), Area(crtcs[j])))
                return true;
    }
    return false;
}

bool GnomeDesktop(const char *currentDesktop) {
    std::string_view rest = currentDesktop ? currentDesktop : "";
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        if (rest.substr(0, colon) == "GNOME")
            return true;
        rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

bool DoNotDisturb(const bus::SessionFacts &facts) {
    return facts.notificationsInhibited.value_or(false) || !facts.gnomeShowBanners.value_or(true);
}

ScreenArea FreeArea(const ScreenArea &asked, const std::vector<ScreenArea> &monitors,
                    const std::vector<ScreenArea> &fullScreen) {
    auto busyOn = [&](const ScreenArea &m) {
        return std::any_of(fullScreen.begin(), fullScreen.end(),
                           [&](const ScreenArea &b) { return Overlap(m, b); });
    };
    if (!busyOn(asked))
        return asked;
    for (const ScreenArea &m : monitors)
        if (!busyOn(m))
            return m;
    return asked;
}

} // namespace busy
