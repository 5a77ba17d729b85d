// The keyboard model of the dialog windows: focus order, focus frame, key
// guard and the one key map of each window.

#include "input/FocusManager.h"

#include "widgets/TextList.h"
#include "widgets/WidgetText.h"

#include "appearance/Scale.h"
#include "core/Integers.h"
#include "desktop/WindowManners.h"
#include "input/Scrolling.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/XKBlib.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/Viewport.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One keyboard-operable window.
struct KeyWindow {
    Widget shell = nullptr;
    std::vector<Widget> widgets;
    Widget focused = nullptr;
    std::string closeAction;
    // The message text that the paging keys scroll, or null.
    Widget reading = nullptr;
    // Server time the window last got the keyboard; keys are dropped without it.
    bool hasKeyboard = false;
    uint32 keyboardTime = 0;
    // Keys already down then (XQueryKeymap's bits): they belong to another
    // window until released.
    char held[32] = {};
};

std::vector<std::unique_ptr<KeyWindow>> gKeyWindows;
void (*gFocusObserver)(Widget shell, Widget focused) = nullptr;

// Each list and the button that Return on it presses.
std::vector<std::pair<Widget, Widget>> gListButtons;

Widget ListButton(Widget w) {
    for (const auto &entry : gListButtons)
        if (entry.first == w)
            return entry.second;
    return nullptr;
}

// The window's one key map, bound on the shell, to which every key of the
// window goes (see RouteKeysToShell).
const char keyTranslations[] = "#override\n"
                               "~Shift<Key>Tab: FocusNext()\n"
                               "Shift<Key>Tab: FocusPrevious()\n"
                               "<Key>ISO_Left_Tab: FocusPrevious()\n"
                               "<Key>Return: FocusActivate()\n"
                               "<Key>KP_Enter: FocusActivate()\n"
                               "<Key>space: FocusActivate()\n"
                               "<Key>Up: FocusSelect(Up)\n"
                               "<Key>Down: FocusSelect(Down)\n"
                               "<Key>Home: FocusSelect(Home)\n"
                               "<Key>End: FocusSelect(End)\n"
                               ":<Key>KP_Home: FocusSelect(Home)\n"
                               ":<Key>KP_End: FocusSelect(End)\n"
                               "<Key>Prior: FocusRead(pageup)\n"
                               "<Key>Next: FocusRead(pagedown)\n"
                               ":<Key>KP_Prior: FocusRead(pageup)\n"
                               ":<Key>KP_Next: FocusRead(pagedown)\n"
                               "<Key>Escape: FocusClose()\n";

// The frame keeps a pixel of the form's background between itself and the
// widget's border and lies wholly in the form's spacing, so no widget moves,
// grows or draws differently.
constexpr int cRingGap = 1;
constexpr int cRingThickness = 2;

KeyWindow *WindowOf(Widget w) {
    while (w && !XtIsShell(w))
        w = XtParent(w);
    for (auto &k : gKeyWindows)
        if (k->shell == w)
            return k.get();
    return nullptr;
}

// The list is framed together with its viewport, which is what the user sees.
Widget Frame(Widget w) {
    Widget parent = XtParent(w);
    return XtIsSubclass(parent, viewportWidgetClass) ? parent : w;
}

void RingRectangles(Widget w, XRectangle rects[4]) {
    Widget frame = Frame(w);
    const int thickness = Scaled(cRingThickness);
    const int outside = Scaled(cRingGap) + thickness;
    int x = frame->core.x - outside, y = frame->core.y - outside;
    int width = frame->core.width + 2 * frame->core.border_width + 2 * outside;
    int height = frame->core.height + 2 * frame->core.border_width + 2 * outside;
    auto rect = [](int rx, int ry, int rw, int rh) {
        return XRectangle{static_cast<short>(rx), static_cast<short>(ry),
                          static_cast<unsigned short>(rw), static_cast<unsigned short>(rh)};
    };
    rects[0] = rect(x, y, width, thickness);
    rects[1] = rect(x, y + height - thickness, width, thickness);
    rects[2] = rect(x, y, thickness, height);
    rects[3] = rect(x + width - thickness, y, thickness, height);
}

void DrawRing(Widget w) {
    Widget parent = XtParent(Frame(w));
    if (!XtIsRealized(parent))
        return;
    // The widget's own foreground, so the frame shows in every look.
    Pixel foreground = 0;
    XtVaGetValues(w, XtNforeground, &foreground, nullptr);
    XGCValues values;
    values.foreground = foreground;
    GC gc = XtGetGC(parent, GCForeground, &values);
    XRectangle rects[4];
    RingRectangles(w, rects);
    XFillRectangles(XtDisplay(parent), XtWindow(parent), gc, rects, 4);
    XtReleaseGC(parent, gc);
}

void ClearRing(Widget w) {
    Widget parent = XtParent(Frame(w));
    if (!XtIsRealized(parent))
        return;
    XRectangle rects[4];
    RingRectangles(w, rects);
    for (const XRectangle &r : rects)
        XClearArea(XtDisplay(parent), XtWindow(parent), r.x, r.y, r.width, r.height, False);
}

void SetFocus(KeyWindow &k, Widget w) {
    if (w == k.focused)
        return;
    if (k.focused)
        ClearRing(k.focused);
    k.focused = w;
    if (w)
        DrawRing(w);
    if (gFocusObserver)
        gFocusObserver(k.shell, w);
}

// The focusable widgets top to bottom, each row in the language's reading
// direction: a mirrored window keeps its order.
std::vector<Widget> ReadingOrder(const KeyWindow &k) {
    std::vector<Widget> order = k.widgets;
    bool rightToLeft = RightToLeftLocale();
    std::stable_sort(order.begin(), order.end(), [rightToLeft](Widget a, Widget b) {
        Widget fa = Frame(a), fb = Frame(b);
        if (fa->core.y != fb->core.y)
            return fa->core.y < fb->core.y;
        return rightToLeft ? fa->core.x > fb->core.x : fa->core.x < fb->core.x;
    });
    return order;
}

void MoveFocus(KeyWindow &k, int step) {
    std::vector<Widget> order = ReadingOrder(k);
    int count = static_cast<int>(order.size());
    if (count == 0)
        return;
    int at = static_cast<int>(std::find(order.begin(), order.end(), k.focused) - order.begin());
    if (at == count) // nothing focused yet: start from the near end
        at = step > 0 ? -1 : count;
    for (int i = 1; i <= count; i++) {
        int next = ((at + step * i) % count + count) % count;
        if (XtIsSensitive(order[next])) {
            SetFocus(k, order[next]);
            return;
        }
    }
}

bool Held(const KeyWindow &k, unsigned int keycode) {
    return keycode < 256 && (k.held[keycode / 8] >> (keycode % 8)) & 1;
}

// The first second after the window got the keyboard, and a key held since before.
bool Guarded(const KeyWindow &k, XEvent *event) {
    if (!k.hasKeyboard || !event || (event->type != KeyPress && event->type != KeyRelease))
        return true;
    if (event->type == KeyPress && Held(k, event->xkey.keycode))
        return true;
    auto since = static_cast<int32>(static_cast<uint32>(event->xkey.time) - k.keyboardTime);
    return since < cKeyGuardMilliseconds;
}

KeyWindow *Unguarded(Widget w, XEvent *event) {
    KeyWindow *k = WindowOf(w);
    return k && !Guarded(*k, event) ? k : nullptr;
}

// What a click does: the button's own actions, so that its callbacks run
// with the same data and only when it is armed.
void Press(Widget button, XEvent *event) {
    if (!XtIsSensitive(button))
        return;
    XtCallActionProc(button, "set", event, nullptr, 0);
    XtCallActionProc(button, "notify", event, nullptr, 0);
    XtCallActionProc(button, "unset", event, nullptr, 0);
}

// A selection moved as a click on that row moves it.
void SelectRow(Widget list, const std::string &how) {
    int count = 0;
    String *items = nullptr;
    XtVaGetValues(list, XtNnumberStrings, &count, XtNlist, &items, nullptr);
    if (count <= 0 || !items)
        return;
    int current = XAW_LIST_NONE;
    if (XawListReturnStruct *shown = XawListShowCurrent(list)) {
        current = shown->list_index;
        XtFree(reinterpret_cast<char *>(shown));
    }
    int row = current;
    if (how == "Home")
        row = 0;
    else if (how == "End")
        row = count - 1;
    else if (how == "Up")
        row = current == XAW_LIST_NONE ? count - 1 : current - 1;
    else if (how == "Down")
        row = current == XAW_LIST_NONE ? 0 : current + 1;
    row = std::clamp(row, 0, count - 1);
    if (row == current)
        return;
    TextListHighlight(list, row);
    XawListReturnStruct chosen{items[row], row};
    XtCallCallbacks(list, XtNcallback, &chosen);
    ScrollListToCurrent(XtParent(list), list);
}

void FocusNext(Widget w, XEvent *event, String *, Cardinal *) {
    if (KeyWindow *k = Unguarded(w, event))
        MoveFocus(*k, 1);
}

void FocusPrevious(Widget w, XEvent *event, String *, Cardinal *) {
    if (KeyWindow *k = Unguarded(w, event))
        MoveFocus(*k, -1);
}

void FocusActivate(Widget w, XEvent *event, String *, Cardinal *) {
    KeyWindow *k = Unguarded(w, event);
    if (!k || !k->focused)
        return;
    // The list belongs to the remind button: choosing a delay and pressing
    // Return reminds with it.
    Widget button = ListButton(k->focused);
    Widget target = button ? button : k->focused;
    if (target)
        Press(target, event);
}

// Home and End belong to the list while it has the focus, else to the message.
void FocusSelect(Widget w, XEvent *event, String *params, Cardinal *count) {
    KeyWindow *k = Unguarded(w, event);
    if (!k || *count != 1)
        return;
    std::string how = params[0];
    if (k->focused && ListButton(k->focused))
        SelectRow(k->focused, how);
    else if (k->reading && (how == "Home" || how == "End"))
        ScrollTextByKey(k->reading, event, how == "Home" ? "home" : "end");
}

// Nothing else pages, so the message pages whatever has the focus.
void FocusRead(Widget w, XEvent *event, String *params, Cardinal *count) {
    KeyWindow *k = Unguarded(w, event);
    if (k && k->reading && *count == 1)
        ScrollTextByKey(k->reading, event, params[0]);
}

// The same request the window manager sends, through the same action.
void FocusClose(Widget w, XEvent *event, String *, Cardinal *) {
    KeyWindow *k = Unguarded(w, event);
    if (!k || k->closeAction.empty())
        return;
    Display *display = XtDisplay(k->shell);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.display = display;
    request.xclient.window = XtWindow(k->shell);
    request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    request.xclient.data.l[1] = static_cast<long>(event->xkey.time);
    XtCallActionProc(k->shell, k->closeAction.c_str(), &request, nullptr, 0);
}

void GuardedAction(Widget w, XEvent *event, String *params, Cardinal *count) {
    if (Unguarded(w, event) && *count == 1)
        XtCallActionProc(w, params[0], event, nullptr, 0);
}

XtActionsRec focusActions[] = {
    {const_cast<char *>("FocusNext"), FocusNext},
    {const_cast<char *>("FocusPrevious"), FocusPrevious},
    {const_cast<char *>("FocusActivate"), FocusActivate},
    {const_cast<char *>("FocusSelect"), FocusSelect},
    {const_cast<char *>("FocusRead"), FocusRead},
    {const_cast<char *>("FocusClose"), FocusClose},
    {const_cast<char *>("GuardedAction"), GuardedAction},
};

void GotKeyboard(Widget shell, KeyWindow &k, uint32 time) {
    if (k.hasKeyboard)
        return;
    k.hasKeyboard = true;
    k.keyboardTime = time;
    XQueryKeymap(XtDisplay(shell), k.held);
}

bool PointerRootFocus(Display *display) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == PointerRoot;
}

// Getting the keyboard starts the guard, timed by the server's clock, which
// key events carry too. The window manager's own grabs (Alt+Tab) leave the
// keyboard where it was. Where the keyboard follows the pointer, entering the
// window gets it.
void TrackKeyboard(Widget w, XtPointer client_data, XEvent *event, Boolean *) {
    auto *k = static_cast<KeyWindow *>(client_data);
    switch (event->type) {
    case FocusIn:
        if (event->xfocus.mode != NotifyGrab && event->xfocus.mode != NotifyUngrab &&
            event->xfocus.detail != NotifyInferior && event->xfocus.detail != NotifyPointerRoot &&
            event->xfocus.detail != NotifyDetailNone)
            GotKeyboard(w, *k, static_cast<uint32>(ServerTime(w)));
        break;
    case FocusOut:
        if (event->xfocus.mode != NotifyGrab && event->xfocus.mode != NotifyUngrab &&
            event->xfocus.detail != NotifyInferior)
            k->hasKeyboard = false;
        break;
    case EnterNotify:
        if (event->xcrossing.detail != NotifyInferior && PointerRootFocus(XtDisplay(w)))
            GotKeyboard(w, *k, static_cast<uint32>(event->xcrossing.time));
        break;
    case LeaveNotify:
        if (event->xcrossing.detail != NotifyInferior && PointerRootFocus(XtDisplay(w)))
            k->hasKeyboard = false;
        break;
    case KeyRelease:
        if (event->xkey.keycode < 256)
            k->held[event->xkey.keycode / 8] &=
                static_cast<char>(~(1 << (event->xkey.keycode % 8)));
        break;
    case UnmapNotify:
        k->hasKeyboard = false;
        break;
    default:
        break;
    }
}

// While the pointer rests inside the focused window, the server gives a key to
// the window under it, and a text there takes the key for its own editing and
// selection bindings. The toolkit's focus redirection cannot help: it only
// moves keys that arise outside the focus widget's subtree. So the keys of
// such a widget go on to the shell before its own bindings see them.
void KeyToShell(Widget, XtPointer client_data, XEvent *event, Boolean *continueToDispatch) {
    *continueToDispatch = False;
    XtDispatchEventToWidget(static_cast<Widget>(client_data), event);
}

// Every widget below the shell that asks for keys; the others never see one,
// as the server passes it up to the shell.
void RouteKeysToShell(Widget w, Widget shell) {
    constexpr EventMask keys = KeyPressMask | KeyReleaseMask;
    // A shell's children include objects without a window, such as the
    // toolkit's shell extension.
    if (!XtIsWidget(w))
        return;
    if (w != shell && (XtBuildEventMask(w) & keys))
        XtInsertEventHandler(w, keys, False, KeyToShell, shell, XtListHead);
    if (!XtIsComposite(w))
        return;
    auto *composite = reinterpret_cast<CompositeWidget>(w);
    for (Cardinal i = 0; i < composite->composite.num_children; i++)
        RouteKeysToShell(composite->composite.children[i], shell);
}

void RedrawRing(Widget, XtPointer client_data, XEvent *event, Boolean *) {
    auto *k = static_cast<KeyWindow *>(client_data);
    if (event->type == Expose && event->xexpose.count == 0 && k->focused)
        DrawRing(k->focused);
}

void Forget(Widget, XtPointer client_data, XtPointer) {
    auto *k = static_cast<KeyWindow *>(client_data);
    gKeyWindows.erase(std::remove_if(gKeyWindows.begin(), gKeyWindows.end(),
                                     [k](const auto &p) { return p.get() == k; }),
                      gKeyWindows.end());
}

} // namespace

void ManageKeyboard(Widget shell, std::initializer_list<Widget> focusable, Widget initial,
                    const char *closeAction, Widget reading) {
    static bool actionsAdded = false;
    if (!actionsAdded) {
        actionsAdded = true;
        XtAppAddActions(XtWidgetToApplicationContext(shell), focusActions, XtNumber(focusActions));
        // A held key's repeats come without releases, so its one release is real.
        Bool supported = False;
        XkbSetDetectableAutoRepeat(XtDisplay(shell), True, &supported);
    }
    gKeyWindows.push_back(std::make_unique<KeyWindow>());
    KeyWindow *k = gKeyWindows.back().get();
    k->shell = shell;
    k->closeAction = closeAction ? closeAction : "";
    for (Widget w : focusable)
        if (w)
            k->widgets.push_back(w);
    k->focused = initial;
    if (gFocusObserver)
        gFocusObserver(shell, initial);
    k->reading = reading;

    XtOverrideTranslations(shell, XtParseTranslationTable(keyTranslations));
    // Without naming the shell its own focus, the toolkit gives the shell's
    // bindings no key at all, not even those that reach its window.
    XtSetKeyboardFocus(shell, shell);
    RouteKeysToShell(shell, shell);
    XtAddEventHandler(shell,
                      StructureNotifyMask | FocusChangeMask | EnterWindowMask | LeaveWindowMask |
                          KeyReleaseMask,
                      False, TrackKeyboard, k);
    std::vector<Widget> parents;
    for (Widget w : k->widgets) {
        Widget parent = XtParent(Frame(w));
        if (std::find(parents.begin(), parents.end(), parent) == parents.end()) {
            parents.push_back(parent);
            XtAddEventHandler(parent, ExposureMask, False, RedrawRing, k);
        }
    }
    XtAddCallback(shell, XtNdestroyCallback, Forget, k);
}

void ObserveFocus(void (*observer)(Widget shell, Widget focused)) {
    gFocusObserver = observer;
}

void BindGuardedKey(Widget shell, const char *keys, const char *action) {
    std::string table = std::string("#override\n") + keys + ": GuardedAction(" + action + ")\n";
    XtOverrideTranslations(shell, XtParseTranslationTable(table.c_str()));
}

void SetListButton(Widget list, Widget button) {
    gListButtons.emplace_back(list, button);
}
