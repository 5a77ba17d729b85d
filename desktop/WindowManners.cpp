// How a dialog window presents itself to a window manager, and asks for the
// keyboard once mapped.

#include "desktop/WindowManners.h"

#include "desktop/DesktopState.h"
#include "desktop/ErrorTrap.h"
#include "desktop/PersonBusy.h"
#include "desktop/WindowIcon.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Long enough for a window manager to act on the request, short enough that
// the task bar flags the dialog while the user still looks for it.
const unsigned long cFocusGraceMs = 750;

const long cSourcePager = 2; // a request on the user's behalf

bool Quiet(Window w) {
    for (Window q : gDesktop.manners.quiet)
        if (q == w)
            return true;
    return false;
}

// The display of the windows whose focus is checked late; set when one maps.
Display *gMannersDisplay = nullptr;

Atom Intern(Display *display, const char *name) {
    return XInternAtom(display, name, False);
}

void SetAtoms(Display *display, Window w, const char *property, const char *const *names,
              int count) {
    Atom atoms[4];
    for (int i = 0; i < count; i++)
        atoms[i] = Intern(display, names[i]);
    XChangeProperty(display, w, Intern(display, property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(atoms), count);
}

void SetClientMachine(Display *display, Window w) {
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0 || !host[0])
        return;
    char *list[] = {host};
    XTextProperty text;
    if (!XStringListToTextProperty(list, 1, &text))
        return;
    XSetWMClientMachine(display, w, &text);
    XFree(text.value);
}

// A property of one 32-bit item of that type; false when it is missing or other.
bool ReadOne(Display *display, Window w, Atom property, Atom wanted, unsigned long &value) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    bool found = XGetWindowProperty(display, w, property, 0, 1, False, wanted, &type, &format,
                                    &items, &after, &data) == Success &&
                 type == wanted && format == 32 && items == 1;
    if (found)
        value = reinterpret_cast<unsigned long *>(data)[0];
    if (data)
        XFree(data);
    return found;
}

// An EWMH window manager names its check window on the root and on itself.
bool EwmhWindowManager(Display *display) {
    Atom check = Intern(display, "_NET_SUPPORTING_WM_CHECK");
    auto read = [&](Window w) -> Window {
        unsigned long found = None;
        return ReadOne(display, w, check, XA_WINDOW, found) ? static_cast<Window>(found) : None;
    };
    Window child = read(DefaultRootWindow(display));
    if (child == None)
        return false;
    // A stale check window left by a window manager that died.
    ErrorTrap trap(display);
    return read(child) == child && !trap.Caught();
}

// Any window manager frames the window; without one it stays a child of the root.
bool Framed(Display *display, Window w) {
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    return parent != root;
}

bool HasFocus(Display *display, Window w) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The focus may be in another program's window that closes meanwhile.
    ErrorTrap trap(display);
    while (focus != None && focus != PointerRoot) {
        if (focus == w)
            return true;
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, focus, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        if (focus == root)
            return false;
        focus = parent;
    }
    return false;
}

} // namespace

// The window manager drops requests stamped with no time.
Time ServerTime(Widget shell) {
    Display *display = XtDisplay(shell);
    Window w = XtWindow(shell);
    Atom stamp = Intern(display, "_ORVUI_TIMESTAMP");
    XWindowAttributes attributes;
    XGetWindowAttributes(display, w, &attributes);
    XSelectInput(display, w, attributes.your_event_mask | PropertyChangeMask);
    XChangeProperty(display, w, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XIfEvent(
        display, &event,
        [](Display *, XEvent *e, XPointer arg) -> Bool {
            return e->type == PropertyNotify && e->xproperty.atom == *reinterpret_cast<Atom *>(arg);
        },
        reinterpret_cast<XPointer>(&stamp));
    XDeleteProperty(display, w, stamp);
    XSelectInput(display, w, attributes.your_event_mask);
    return event.xproperty.time;
}

namespace {

void SendToRoot(Display *display, Window w, Atom type, long a, long b, long c) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = a;
    event.xclient.data.l[1] = b;
    event.xclient.data.l[2] = c;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void SetAttention(Widget shell, bool demand) {
    Display *display = XtDisplay(shell);
    XtVaSetValues(shell, XtNurgency, demand ? True : False, nullptr);
    const long remove = 0, add = 1;
    SendToRoot(display, XtWindow(shell), Intern(display, "_NET_WM_STATE"), demand ? add : remove,
               static_cast<long>(Intern(display, "_NET_WM_STATE_DEMANDS_ATTENTION")), 0);
    XFlush(display);
}

// The keyboard came late, or the user came to the dialog: the flag has done its work.
void OnFocusIn(Widget shell, XtPointer, XEvent *event, Boolean *) {
    if (event->type != FocusIn)
        return;
    XtRemoveEventHandler(shell, FocusChangeMask, False, OnFocusIn, nullptr);
    SetAttention(shell, false);
}

// Keyed by the window, not the widget: the preview may be gone by now.
void DemandAttentionUnlessFocused(XtPointer client_data, XtIntervalId *) {
    Window w = static_cast<Window>(reinterpret_cast<uintptr_t>(client_data));
    Widget shell = gMannersDisplay ? XtWindowToWidget(gMannersDisplay, w) : nullptr;
    if (!shell || HasFocus(XtDisplay(shell), w))
        return;
    SetAttention(shell, true);
    XtAddEventHandler(shell, FocusChangeMask, False, OnFocusIn, nullptr);
}

void ActivateNow(Widget shell) {
    Display *display = XtDisplay(shell);
    Window w = XtWindow(shell);
    if (EwmhWindowManager(display)) {
        Time now = ServerTime(shell);
        // What a quiet open held back: the person may be interrupted now.
        long userTime = static_cast<long>(now);
        XChangeProperty(display, w, Intern(display, "_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char *>(&userTime), 1);
        SendToRoot(display, w, Intern(display, "_NET_WM_STATE"), 1,
                   static_cast<long>(Intern(display, "_NET_WM_STATE_ABOVE")), 0);
        SendToRoot(display, w, Intern(display, "_NET_ACTIVE_WINDOW"), cSourcePager,
                   static_cast<long>(now), 0);
    }
    XFlush(display);
    XtAppAddTimeOut(XtWidgetToApplicationContext(shell), cFocusGraceMs,
                    DemandAttentionUnlessFocused, reinterpret_cast<XtPointer>(uintptr_t{w}));
}

// Keyed by the window: the preview may be gone by the time the person is free.
void ComeForward(Display *display, Window w) {
    Widget shell = XtWindowToWidget(display, w);
    gDesktop.manners.quiet.erase(
        std::remove(gDesktop.manners.quiet.begin(), gDesktop.manners.quiet.end(), w),
        gDesktop.manners.quiet.end());
    if (shell && !HasFocus(display, w))
        ActivateNow(shell);
}

void OnMapped(Widget shell, XtPointer, XEvent *event, Boolean *) {
    if (event->type != MapNotify)
        return;
    XtRemoveEventHandler(shell, StructureNotifyMask, False, OnMapped, nullptr);
    Display *display = XtDisplay(shell);
    gMannersDisplay = display;
    Window w = XtWindow(shell);
    bool ewmh = EwmhWindowManager(display);
    if (!ewmh && !Framed(display, w))
        return; // no window manager: the keyboard follows the pointer as it always did
    if (Quiet(w)) {
        CallWhenFree(display, w, ComeForward);
        return;
    }
    if (ewmh)
        SendToRoot(display, w, Intern(display, "_NET_ACTIVE_WINDOW"), cSourcePager,
                   static_cast<long>(ServerTime(shell)), 0);
    XFlush(display);
    XtAppAddTimeOut(XtWidgetToApplicationContext(shell), cFocusGraceMs,
                    DemandAttentionUnlessFocused, reinterpret_cast<XtPointer>(uintptr_t{w}));
}

} // namespace

void ShowOnTheWorkspaceInView(Widget shell) {
    // On every workspace already (i3 keeps such a window in sight itself).
    if (gDesktop.manners.sticky)
        return;
    Display *display = XtDisplay(shell);
    Window w = XtWindow(shell);
    unsigned long desktop = 0;
    if (!ReadOne(display, DefaultRootWindow(display), Intern(display, "_NET_CURRENT_DESKTOP"),
                 XA_CARDINAL, desktop))
        return;
    SendToRoot(display, w, Intern(display, "_NET_WM_DESKTOP"), static_cast<long>(desktop),
               cSourcePager, 0);
    gMannersDisplay = display;
    DemandAttentionUnlessFocused(reinterpret_cast<XtPointer>(uintptr_t{w}), nullptr);
}

void StickToEveryWorkspace() {
    gDesktop.manners.sticky = true;
}

void SetWindowManners(Widget shell) {
    Display *display = XtDisplay(shell);
    Window w = XtWindow(shell);
    // The toolkit keeps WM_HINTS; through it the urgency flag later joins input.
    XtVaSetValues(shell, XtNinput, True, nullptr);
    static const char *const type[] = {"_NET_WM_WINDOW_TYPE_DIALOG"};
    SetAtoms(display, w, "_NET_WM_WINDOW_TYPE", type, 1);
    // Busy: neither above a full-screen window nor with the keyboard; typing:
    // above, but without the keyboard. Either way it asks for attention. Only
    // a window manager that speaks EWMH acts on any of it. A native window's
    // full screen is out of sight: beneath whatever has the keyboard there.
    const bool ewmh = EwmhWindowManager(display);
    const bool busy = ewmh && PersonBusy();
    const bool quiet = ewmh && (busy || PersonTyping());
    const bool beneath = busy || (quiet && KeyboardInNativeWindow());
    const char *state[3];
    int states = 0;
    if (!beneath)
        state[states++] = "_NET_WM_STATE_ABOVE";
    if (quiet)
        state[states++] = "_NET_WM_STATE_DEMANDS_ATTENTION";
    if (gDesktop.manners.sticky)
        state[states++] = "_NET_WM_STATE_STICKY";
    SetAtoms(display, w, "_NET_WM_STATE", state, states);
    if (quiet) {
        XtVaSetValues(shell, XtNurgency, True, nullptr);
        // Zero: the window manager must not give it the keyboard at map.
        long never = 0;
        XChangeProperty(display, w, Intern(display, "_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char *>(&never), 1);
        if (!Quiet(w))
            gDesktop.manners.quiet.push_back(w);
        XtAddEventHandler(shell, FocusChangeMask, False, OnFocusIn, nullptr);
    }
    if (gDesktop.manners.sticky) {
        // Window managers that ignore the state read the desktop instead.
        long everyDesktop = 0xFFFFFFFF;
        XChangeProperty(display, w, Intern(display, "_NET_WM_DESKTOP"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char *>(&everyDesktop), 1);
    }
    long pid = static_cast<long>(getpid());
    XChangeProperty(display, w, Intern(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&pid), 1);
    SetClientMachine(display, w);
    SetWindowIcon(shell);
}

void ActivateWhenMapped(Widget shell) {
    XtAddEventHandler(shell, StructureNotifyMask, False, OnMapped, nullptr);
    gMannersDisplay = XtDisplay(shell);
}
