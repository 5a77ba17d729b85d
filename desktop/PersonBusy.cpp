// Follows the active window, the outputs and the server's idle time through
// events, never by asking again and again.

#include "desktop/PersonBusy.h"

#include "core/Integers.h"
#include "desktop/DesktopState.h"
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

// Gives an empty list when the property is absent or of another type, so callers need no separate
// failure case.
std::vector<Atom> AtomList(Display *display, Window w, Atom property) {
    std::vector<Atom> atoms;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // The length counts 32-bit units, so at most 64 atoms are read. Xlib hands format 32 items
    // over as an array of longs, whatever the size of a long, hence the cast.
    if (XGetWindowProperty(display, w, property, 0, 64, False, XA_ATOM, &type, &format, &items,
                           &after, &data) == Success &&
        type == XA_ATOM && format == 32)
        for (unsigned long i = 0; i < items; i++)
            atoms.push_back(static_cast<Atom>(reinterpret_cast<unsigned long *>(data)[i]));
    // Xlib may allocate a buffer even when the type or format is not the wanted one, so it is
    // freed outside the test.
    if (data)
        XFree(data);
    return atoms;
}

// Reads what the window manager last wrote on the root window. None stands both for no active
// window and for a property that is missing or malformed.
Window ActiveWindow(Display *display) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    Window active = None;
    if (XGetWindowProperty(display, DefaultRootWindow(display), gDesktop.busy.activeAtom, 0, 1,
                           False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && items == 1)
        active = static_cast<Window>(reinterpret_cast<unsigned long *>(data)[0]);
    if (data)
        XFree(data);
    return active;
}

// An empty rectangle overlaps nothing.
bool Overlap(const ScreenArea &a, const ScreenArea &b) {
    // The comparisons are strict, so neighbours do not overlap: with a at x 0, 1920 wide, and b at
    // x 1920, the test 1920 < 0 + 1920 fails.
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width &&
           b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Our own windows never make the person busy.
bool Ours(Display *display, Window w) {
    return XtWindowToWidget(display, w) != nullptr;
}

// Rebuilds everything known about the active window from nothing instead of adjusting it, so it
// can be called after any notice. The callers follow it with ReleaseWaiting, since the answer may
// have changed.
void LookAtActiveWindow(Display *display) {
    Window active = ActiveWindow(display);
    // The watched window is never one of our own, so clearing its event mask cannot take events
    // from the toolkit. It may already be destroyed; the trap's destructor syncs, which catches
    // that error too.
    if (active != gDesktop.busy.watched && gDesktop.busy.watched != None) {
        Window old = gDesktop.busy.watched;
        ErrorTrap trap(display);
        XSelectInput(display, old, NoEventMask);
    }
    // Reset before the early returns below, so that a window that is ours, absent or gone leaves
    // no full-screen state behind.
    gDesktop.busy.watched = None;
    gDesktop.busy.fullScreen = false;
    gDesktop.busy.fullScreenAreas.clear();
    gDesktop.busy.oursActive = active != None && Ours(display, active);
    gDesktop.busy.xKeyboard = active != None;
    if (active == None || gDesktop.busy.oursActive)
        return;
    std::vector<Atom> state;
    XWindowAttributes a{};
    int rootX = 0, rootY = 0;
    bool placed = false;
    {
        // The window may vanish at any moment.
        ErrorTrap trap(display);
        // Events are selected before the state is read: a change in between then brings a notice
        // instead of being lost.
        XSelectInput(display, active, PropertyChangeMask);
        state = AtomList(display, active, gDesktop.busy.stateAtom);
        Window child = None;
        // The attributes give a position relative to the parent, often the window manager's frame,
        // so the origin is translated to root coordinates to compare with monitors.
        placed = XGetWindowAttributes(display, active, &a) &&
                 XTranslateCoordinates(display, active, DefaultRootWindow(display), 0, 0, &rootX,
                                       &rootY, &child);
        // XSelectInput has no reply, so its error only shows after the sync in Caught(). On
        // failure watched stays None and the person does not count as busy with this window.
        if (trap.Caught())
            return;
    }
    gDesktop.busy.watched = active;
    gDesktop.busy.fullScreen =
        std::find(state.begin(), state.end(), gDesktop.busy.fullScreenAtom) != state.end();
    // Without a position the person still counts as busy, but no area is recorded and
    // QuietDialogArea keeps its first choice.
    if (!gDesktop.busy.fullScreen || !placed)
        return;
    gDesktop.busy.fullScreenAreas.push_back({rootX, rootY, a.width, a.height});
}

void LookAtOutputs(Display *display) {
    gDesktop.busy.mirrored = false;
    if (gDesktop.busy.randrEvent < 0)
        return;
    // The Current variant returns what the server already knows, without probing the outputs
    // again, which could be slow.
    XRRScreenResources *resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources)
        return;
    std::vector<busy::Crtc> crtcs;
    for (int i = 0; i < resources->ncrtc; i++) {
        XRRCrtcInfo *info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (!info)
            continue;
        // A CRTC that is switched off has no mode or no outputs; its rectangle must not take part
        // in the overlap test.
        if (info->mode != None && info->noutput > 0)
            crtcs.push_back({info->x, info->y, static_cast<int>(info->width),
                             static_cast<int>(info->height), info->noutput});
        XRRFreeCrtcInfo(info);
    }
    XRRFreeScreenResources(resources);
    gDesktop.busy.mirrored = busy::Mirrored(crtcs);
}

// Without a counter the answer is cRestMs, which PersonTyping reads as at rest. Otherwise a window
// could wait for an alarm that ArmRestAlarm cannot create.
int64 IdleMs(Display *display) {
    XSyncValue value;
    if (gDesktop.busy.idle == None || !XSyncQueryCounter(display, gDesktop.busy.idle, &value))
        return cRestMs;
    // The low half goes in unsigned, since a set top bit would otherwise spread over the high
    // half. High 1 and low 5 give 4294967301.
    return (static_cast<int64>(XSyncValueHigh32(value)) << 32) |
           static_cast<uint32>(XSyncValueLow32(value));
}

// The server tells once the idle time reaches a second; no asking meanwhile.
void ArmRestAlarm(Display *display) {
    // At most one alarm exists at a time; OnAlarm clears the field so that the next wait can arm
    // another.
    if (gDesktop.busy.idle == None || gDesktop.busy.alarm != None)
        return;
    XSyncAlarmAttributes a{};
    a.trigger.counter = gDesktop.busy.idle;
    a.trigger.value_type = XSyncAbsolute;
    XSyncIntToValue(&a.trigger.wait_value, cRestMs);
    // Fires at once should the second have passed meanwhile.
    a.trigger.test_type = XSyncPositiveComparison;
    // With a delta of 0 the alarm fires once and goes inactive rather than moving its threshold
    // on.
    XSyncIntToValue(&a.delta, 0);
    a.events = True;
    gDesktop.busy.alarm = XSyncCreateAlarm(display,
                                           XSyncCACounter | XSyncCAValueType | XSyncCAValue |
                                               XSyncCATestType | XSyncCADelta | XSyncCAEvents,
                                           &a);
    XFlush(display);
}

// Every change to the person's state ends here. The waiting windows are called only when the
// person is neither busy nor typing; otherwise they stay listed for a later notice.
void ReleaseWaiting(Display *display) {
    if (gDesktop.busy.waiting.empty())
        return;
    // No alarm is needed while busy: the end of that state comes with a notice of its own, and
    // typing is judged then.
    if (PersonBusy())
        return;
    if (PersonTyping()) {
        // Else the compositor's signal, or the keyboard coming to X, says when.
        if (busy::WhoSaysRest(gDesktop.busy.wayland, gDesktop.busy.rested.has_value(),
                              gDesktop.busy.xKeyboard) == busy::RestFrom::XServer)
            ArmRestAlarm(display);
        return;
    }
    // The list is emptied before the calls, because a callback may reach CallWhenFree, which
    // changes it and would invalidate a loop over it.
    auto waiting = std::move(gDesktop.busy.waiting);
    gDesktop.busy.waiting.clear();
    for (const auto &entry : waiting)
        entry.second(display, entry.first);
}

void OnNotifications(const bus::SessionFacts &facts) {
    gDesktop.busy.doNotDisturb = busy::DoNotDisturb(facts);
    if (gDesktop.busy.display)
        ReleaseWaiting(gDesktop.busy.display);
}

void OnBanners(bool shown) {
    gDesktop.busy.bannersOff = !shown;
    if (gDesktop.busy.display)
        ReleaseWaiting(gDesktop.busy.display);
}

// The value may also become empty, in which case WhoSaysRest stops relying on the compositor.
void OnRest(const bus::SessionFacts &facts) {
    gDesktop.busy.rested = facts.compositorRested;
    if (gDesktop.busy.display)
        ReleaseWaiting(gDesktop.busy.display);
}

// Stands in for the toolkit's dispatcher of all PropertyNotify events, so whatever is not about
// the active window or its state must go on to the previous one.
Boolean OnProperty(XEvent *event) {
    const XPropertyEvent &p = event->xproperty;
    if (p.display == gDesktop.busy.display &&
        p.window == DefaultRootWindow(gDesktop.busy.display) &&
        p.atom == gDesktop.busy.activeAtom) {
        LookAtActiveWindow(gDesktop.busy.display);
        ReleaseWaiting(gDesktop.busy.display);
        return True;
    }
    if (p.display == gDesktop.busy.display && gDesktop.busy.watched != None &&
        p.window == gDesktop.busy.watched && p.atom == gDesktop.busy.stateAtom) {
        LookAtActiveWindow(gDesktop.busy.display);
        ReleaseWaiting(gDesktop.busy.display);
        return True;
    }
    return gDesktop.busy.previousProperty(event);
}

Boolean OnRandr(XEvent *event) {
    // The two RandR event types have separate dispatchers, so each event goes back to the one it
    // was taken from.
    XtEventDispatchProc previous = event->type == gDesktop.busy.randrEvent + RRScreenChangeNotify
                                       ? gDesktop.busy.previousScreen
                                       : gDesktop.busy.previousRandr;
    // The earlier dispatcher runs first, so whatever it updates for this notice is in place before
    // the outputs are read again.
    Boolean handled = previous(event);
    if (event->xany.display == gDesktop.busy.display) {
        LookAtOutputs(gDesktop.busy.display);
        // A full-screen window follows the monitor it is on.
        LookAtActiveWindow(gDesktop.busy.display);
        ReleaseWaiting(gDesktop.busy.display);
    }
    return handled;
}

Boolean OnAlarm(XEvent *event) {
    auto *alarm = reinterpret_cast<XSyncAlarmNotifyEvent *>(event);
    if (event->xany.display != gDesktop.busy.display || alarm->alarm != gDesktop.busy.alarm)
        return gDesktop.busy.previousAlarm(event);
    // The alarm is cleared before ReleaseWaiting, which may find the person typing again and arm a
    // new one; ArmRestAlarm does nothing while the field is set.
    XSyncDestroyAlarm(gDesktop.busy.display, gDesktop.busy.alarm);
    gDesktop.busy.alarm = None;
    ReleaseWaiting(gDesktop.busy.display);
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
            gDesktop.busy.idle = counters[i].counter;
    if (counters)
        XSyncFreeSystemCounterList(counters);
    // Leaving idle at None also keeps ArmRestAlarm from creating alarms whose events nobody here
    // would handle.
    if (gDesktop.busy.idle == None)
        return;
    gDesktop.busy.syncEvent = eventBase;
    gDesktop.busy.previousAlarm =
        XtSetEventDispatcher(display, gDesktop.busy.syncEvent + XSyncAlarmNotify, OnAlarm);
}

} // namespace

// Sets up the watches once per process; later calls return at once, even for another shell. The
// atoms, masks and dispatchers come before the first looks, which depend on them.
void WatchThePerson(Widget shell, const bus::SessionFacts &facts) {
    Display *display = XtDisplay(shell);
    if (gDesktop.busy.display)
        return;
    gDesktop.busy.display = display;
    gDesktop.busy.doNotDisturb = busy::DoNotDisturb(facts);
    bus::SetListener(bus::Change::Notifications, OnNotifications);
    gDesktop.busy.wayland = facts.wayland;
    gDesktop.busy.rested = facts.compositorRested;
    bus::SetListener(bus::Change::Rest, OnRest);
    gDesktop.busy.activeAtom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    gDesktop.busy.stateAtom = XInternAtom(display, "_NET_WM_STATE", False);
    gDesktop.busy.fullScreenAtom = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Window root = DefaultRootWindow(display);
    XWindowAttributes a{};
    XGetWindowAttributes(display, root, &a);
    // XSelectInput replaces this client's whole mask on the root, so the events already selected
    // there are kept by adding to them.
    XSelectInput(display, root, a.your_event_mask | PropertyChangeMask);
    gDesktop.busy.previousProperty = XtSetEventDispatcher(display, PropertyNotify, OnProperty);
    int errorBase = 0;
    if (XRRQueryExtension(display, &gDesktop.busy.randrEvent, &errorBase)) {
        XRRSelectInput(display, root,
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask |
                           RROutputChangeNotifyMask);
        gDesktop.busy.previousScreen =
            XtSetEventDispatcher(display, gDesktop.busy.randrEvent + RRScreenChangeNotify, OnRandr);
        gDesktop.busy.previousRandr =
            XtSetEventDispatcher(display, gDesktop.busy.randrEvent + RRNotify, OnRandr);
    } else {
        // LookAtOutputs takes a negative base as no RandR, so whatever the query left in the field
        // is overwritten.
        gDesktop.busy.randrEvent = -1;
    }
    FindIdleCounter(display);
    // The first looks come after the events are selected, so a change during setup is either seen
    // here or announced later.
    LookAtActiveWindow(display);
    LookAtOutputs(display);
    // Read where the portal leaves it out; a few milliseconds, only on GNOME.
    if (!facts.gnomeShowBanners && busy::GnomeDesktop(getenv("XDG_CURRENT_DESKTOP"))) {
        auto shown =
            gsettings::FollowBoolean(XtWidgetToApplicationContext(shell),
                                     "org.gnome.desktop.notifications", "show-banners", OnBanners);
        // Only a definite false turns the banners off; no answer counts as shown.
        gDesktop.busy.bannersOff = shown && !*shown;
    }
}

// Reads only remembered state and asks the server nothing, so it is as current as the last notice.
bool PersonBusy() {
    return gDesktop.busy.fullScreen || gDesktop.busy.mirrored || gDesktop.busy.doNotDisturb ||
           gDesktop.busy.bannersOff;
}

bool PersonTyping() {
    if (!gDesktop.busy.display || gDesktop.busy.oursActive)
        return false;
    switch (busy::WhoSaysRest(gDesktop.busy.wayland, gDesktop.busy.rested.has_value(),
                              gDesktop.busy.xKeyboard)) {
    case busy::RestFrom::Compositor:
        // rested holds a value here: WhoSaysRest names the compositor only when has_value() was
        // true.
        return !*gDesktop.busy.rested;
    case busy::RestFrom::Nobody:
        // With no source to tell, typing is assumed. The wait ends when the compositor starts
        // answering or an X window gets the keyboard, as either changes the source.
        return true;
    default:
        // Exactly cRestMs counts as rest, in step with the alarm, which fires on reaching that
        // value, and with the fallback in IdleMs.
        return IdleMs(gDesktop.busy.display) < cRestMs;
    }
}

bool KeyboardInNativeWindow() {
    return gDesktop.busy.display && gDesktop.busy.wayland && !gDesktop.busy.xKeyboard;
}

// Only full-screen areas move the dialog; mirroring or do-not-disturb say nothing about which
// monitor is free.
ScreenArea QuietDialogArea(Display *display, Screen *screen) {
    ScreenArea asked = DialogArea(display, screen);
    if (gDesktop.busy.fullScreenAreas.empty())
        return asked;
    return busy::FreeArea(asked, MonitorAreas(display, screen), gDesktop.busy.fullScreenAreas);
}

// A window has at most one entry: asking again replaces its callback and puts it last. The call
// may happen before this returns, when the person is already free.
void CallWhenFree(Display *display, Window w, WhenFree call) {
    gDesktop.busy.waiting.erase(std::remove_if(gDesktop.busy.waiting.begin(),
                                               gDesktop.busy.waiting.end(),
                                               [w](const auto &entry) { return entry.first == w; }),
                                gDesktop.busy.waiting.end());
    gDesktop.busy.waiting.emplace_back(w, call);
    ReleaseWaiting(display);
}

namespace busy {

namespace {

ScreenArea Area(const Crtc &c) {
    return {c.x, c.y, c.width, c.height};
}

} // namespace

// Under Wayland without a compositor's answer, an X window with the keyboard gives XServer and a
// native one gives Nobody.
RestFrom WhoSaysRest(bool wayland, bool compositorAnswers, bool xKeyboard) {
    if (!wayland)
        return RestFrom::XServer;
    // It sees the input to native windows and to XWayland's alike.
    if (compositorAnswers)
        return RestFrom::Compositor;
    // XWayland counts only what reaches its own windows.
    return xKeyboard ? RestFrom::XServer : RestFrom::Nobody;
}

// One CRTC driving two outputs is enough, and so are two that overlap in part: one 1920 wide at x
// 0 and another at x 1280 share 640 columns if their rows meet.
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

// Compares whole entries of the colon-separated list: "ubuntu:GNOME" fails on "ubuntu", then
// matches on the rest, while "GNOME-Classic" alone does not match. Null or empty gives false.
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
    // A missing fact counts as undisturbed: no inhibition, banners shown.
    return facts.notificationsInhibited.value_or(false) || !facts.gnomeShowBanners.value_or(true);
}

// With monitors at x 0 and x 1920, both 1920 wide, and a full-screen window on the first, asking
// for the first gives the second.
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
    // Every monitor is covered, so the dialog stays where it was asked for.
    return asked;
}

} // namespace busy
