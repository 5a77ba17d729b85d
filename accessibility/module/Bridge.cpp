// The table the program calls: starting the at-spi2 bridge, the windows and
// widgets it is told of, and their window events from the server. Loaded at
// run time only when assistive technology is on; everything of GLib and ATK
// stays in this module, on the toolkit's one thread.

#include "accessibility/module/Module.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>

#include <atk-bridge.h>

namespace a11y {

namespace {

// ---- window events from the server ----

void WindowEvents(Widget, XtPointer client_data, XEvent *event, Boolean *) {
    auto it = gState.nodes.find(static_cast<Widget>(client_data));
    if (it == gState.nodes.end())
        return;
    Node *n = it->second;
    switch (event->type) {
    case MapNotify:
        if (!n->mapped) {
            n->mapped = true;
            EmitState(n, ATK_STATE_SHOWING, true);
        }
        break;
    case UnmapNotify:
        if (n->mapped) {
            n->mapped = false;
            EmitState(n, ATK_STATE_SHOWING, false);
        }
        break;
    case FocusIn:
        if (event->xfocus.detail == NotifyPointer || event->xfocus.detail == NotifyInferior ||
            n->active)
            break;
        n->active = true;
        g_signal_emit_by_name(n->object, "activate");
        EmitState(n, ATK_STATE_ACTIVE, true);
        if (Node *f = FocusNode(n))
            EmitState(f, ATK_STATE_FOCUSED, true);
        break;
    case FocusOut:
        if (event->xfocus.detail == NotifyPointer || event->xfocus.detail == NotifyInferior ||
            !n->active)
            break;
        if (Node *f = FocusNode(n))
            EmitState(f, ATK_STATE_FOCUSED, false);
        n->active = false;
        EmitState(n, ATK_STATE_ACTIVE, false);
        g_signal_emit_by_name(n->object, "deactivate");
        break;
    default:
        return;
    }
    ScheduleRun();
}

void ListSelected(Widget list, XtPointer, XtPointer call_data) {
    auto it = gState.nodes.find(list);
    if (it == gState.nodes.end())
        return;
    Node *n = it->second;
    int row = static_cast<XawListReturnStruct *>(call_data)->list_index;
    for (Node *item : n->children)
        EmitState(item, ATK_STATE_SELECTED, item->row == row);
    g_signal_emit_by_name(n->object, "selection-changed");
    if (n->window && n->window->active && n->window->focus == list &&
        row < static_cast<int>(n->children.size()) && row >= 0)
        EmitState(n->children[static_cast<std::size_t>(row)], ATK_STATE_FOCUSED, true);
    ScheduleRun();
}

// ---- the table's functions ----

// The bridge first learns from the registry which events anyone listens to;
// until then it drops what it is told to announce. Loaded after the window
// has appeared, that would be the window itself: its first exchanges are let
// through, until they have been quiet a moment, for a second at most.
void Settle() {
    GMainContext *context = g_main_context_default();
    const gint64 quietFor = 100000, bound = 1000000;
    gint64 now = g_get_monotonic_time(), end = now + bound, quietUntil = now + quietFor;
    while (now < end && now < quietUntil) {
        if (g_main_context_iteration(context, FALSE))
            quietUntil = g_get_monotonic_time() + quietFor;
        else
            g_usleep(2000);
        now = g_get_monotonic_time();
    }
}

bool Start(XtAppContext app, const char *busAddress, bool sessionBus,
           const AccessibilityHost *host) {
    if (gState.app)
        return true;

    gState.host = host;
    // The bridge also watches the session bus, and would wait for one that
    // did not answer in time without bound; an unusable address fails at once.
    if (!sessionBus)
        g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
    // The bridge finds the accessibility bus here, without asking the session bus again.
    if (busAddress && *busAddress)
        g_setenv("AT_SPI_BUS_ADDRESS", busAddress, TRUE);
    // The signals the bridge listens to exist once their types do.
    g_type_class_ref(orv_window_get_type());
    g_type_class_ref(orv_button_get_type());
    g_type_class_ref(orv_text_get_type());
    g_type_class_ref(orv_list_get_type());
    UtilClassInit(ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL)));

    gState.root = Create(orv_accessible_get_type(), nullptr, ATK_ROLE_APPLICATION, "orvui");
    gState.app = app;
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
        gState.app = nullptr;
        return false;
    }
    Settle();
    Run();
    return true;
}

void AddWindow(Widget shell, const char *title, const char *description) {
    if (!gState.root)
        return;
    Node *n = Create(orv_window_get_type(), shell, ATK_ROLE_DIALOG, title);
    n->description = description ? description : "";
    n->window = n;
    XWindowAttributes attributes;
    if (XtIsRealized(shell) && XGetWindowAttributes(XtDisplay(shell), XtWindow(shell), &attributes))
        n->mapped = attributes.map_state != IsUnmapped;
    AddChild(gState.root, n);
    XtAddEventHandler(shell, StructureNotifyMask | FocusChangeMask, False, WindowEvents, shell);
    XtAddCallback(shell, XtNdestroyCallback, WidgetDestroyed, nullptr);
    g_signal_emit_by_name(n->object, "create");
    ScheduleRun();
}

void AddText(Widget widget, const char *text, bool countdown) {
    Node *n = AddWidgetNode(orv_text_get_type(), widget,
                            countdown ? ATK_ROLE_STATUSBAR : ATK_ROLE_TEXT, nullptr);
    if (n)
        n->text = Decode(text);
    ScheduleRun();
}

// Read whenever asked and never announced: the countdown changes every second.
void SetText(Widget widget, const char *text) {
    auto it = gState.nodes.find(widget);
    if (it != gState.nodes.end())
        it->second->text = Decode(text);
}

void AddButton(Widget button, const char *label) {
    AddWidgetNode(orv_button_get_type(), button, ATK_ROLE_PUSH_BUTTON, label);
    ScheduleRun();
}

void SetRows(Widget list, const char *const *rows, int count) {
    auto it = gState.nodes.find(list);
    if (it == gState.nodes.end())
        return;
    Node *n = it->second;
    RemoveChildren(n);
    for (int i = 0; i < count; i++) {
        Node *item = Create(orv_accessible_get_type(), nullptr, ATK_ROLE_LIST_ITEM, rows[i]);
        item->row = i;
        item->window = n->window;
        AddChild(n, item);
    }
    ScheduleRun();
}

void AddList(Widget list, Widget labelledBy, const char *const *rows, int count) {
    Node *n = AddWidgetNode(orv_list_get_type(), list, ATK_ROLE_LIST, nullptr);
    if (!n)
        return;
    auto label = gState.nodes.find(labelledBy);
    if (label != gState.nodes.end()) {
        n->name = label->second->name;
        atk_object_add_relationship(n->object, ATK_RELATION_LABELLED_BY, label->second->object);
        atk_object_add_relationship(label->second->object, ATK_RELATION_LABEL_FOR, n->object);
    }
    XtAddCallback(list, XtNcallback, ListSelected, nullptr);
    SetRows(list, rows, count);
}

void Focus(Widget shell, Widget widget) {
    auto it = gState.nodes.find(shell);
    if (it == gState.nodes.end())
        return;
    Node *window = it->second;
    if (window->focus == widget)
        return;
    if (Node *old = FocusNode(window); old && window->active)
        EmitState(old, ATK_STATE_FOCUSED, false);
    window->focus = widget;
    if (Node *now = FocusNode(window); now && window->active)
        EmitState(now, ATK_STATE_FOCUSED, true);
    ScheduleRun();
}

void Ready(Widget shell) {
    auto it = gState.nodes.find(shell);
    if (it == gState.nodes.end() || it->second->active || !XtIsRealized(shell))
        return;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(XtDisplay(shell), &focus, &revert);
    if (focus != XtWindow(shell))
        return;
    Node *n = it->second;
    n->active = true;
    g_signal_emit_by_name(n->object, "activate");
    EmitState(n, ATK_STATE_ACTIVE, true);
    if (Node *f = FocusNode(n))
        EmitState(f, ATK_STATE_FOCUSED, true);
    ScheduleRun();
}

const AccessibilityModule gModule = {
    cAccessibilityModuleVersion,
    Start,
    AddWindow,
    AddText,
    SetText,
    AddButton,
    AddList,
    SetRows,
    Focus,
    Ready,
};

} // namespace

} // namespace a11y

extern "C" __attribute__((visibility("default"))) const AccessibilityModule *
OrvuiAccessibilityModule() {
    return &a11y::gModule;
}
