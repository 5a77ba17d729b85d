#pragma once

// What the module's files share: the node tree, the GObject types that carry a
// node, each ATK interface's set-up, and the state the module keeps.

#include "accessibility/ModuleInterface.h"

#include <X11/Intrinsic.h>

#include <atk/atk.h>
#include <glib-object.h>
#include <glib.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace a11y {

struct Node {
    AtkObject *object = nullptr;
    Widget widget = nullptr;
    Node *parent = nullptr;
    std::vector<Node *> children;
    AtkRole role = ATK_ROLE_UNKNOWN;
    std::string name, description;
    std::u32string text; // texts and the countdown
    Node *window = nullptr;
    int row = -1; // list items
    // Windows only.
    bool mapped = false, active = false;
    Widget focus = nullptr;
};

// A signal listener the bridge added through AtkUtil.
struct Listener {
    guint signal = 0;
    gulong hook = 0;
};

// All the module keeps, from Start to the end of the process: the module is
// never unloaded, and no test loads it in-process, so nothing resets it.
struct ModuleState {
    XtAppContext app = nullptr;
    const AccessibilityHost *host = nullptr; // the program's laid-out texts
    Node *root = nullptr;
    std::unordered_map<Widget, Node *> nodes;
    // The bridge's listeners (AtkUtil).
    std::unordered_map<guint, Listener> listeners;
    guint nextListener = 1;
    // What the GLib main context waits for, as the toolkit waits for it.
    std::vector<XtInputId> inputs;
    XtIntervalId timer = 0;
    std::vector<GPollFD> fds;
    bool runScheduled = false;
};
extern ModuleState gState;

} // namespace a11y

// GObject types, one per interface set, all carrying their Node.
extern "C" {
struct OrvAccessible {
    AtkObject parent;
    a11y::Node *node;
};
struct OrvAccessibleClass {
    AtkObjectClass parent_class;
};
struct OrvWindow {
    OrvAccessible parent;
};
struct OrvWindowClass {
    OrvAccessibleClass parent_class;
};
struct OrvButton {
    OrvAccessible parent;
};
struct OrvButtonClass {
    OrvAccessibleClass parent_class;
};
struct OrvText {
    OrvAccessible parent;
};
struct OrvTextClass {
    OrvAccessibleClass parent_class;
};
struct OrvList {
    OrvAccessible parent;
};
struct OrvListClass {
    OrvAccessibleClass parent_class;
};
}

GType orv_accessible_get_type();
GType orv_window_get_type();
GType orv_button_get_type();
GType orv_text_get_type();
GType orv_list_get_type();

namespace a11y {

// The tree (Tree.cpp).
Node *NodeOf(gpointer object);
std::u32string Decode(const char *utf8);
gchar *Encode(const std::u32string &text, std::size_t start, std::size_t end);
bool Focused(Node *n);
int SelectedRow(Widget list);
void EmitState(Node *n, AtkStateType state, bool on);
Node *FocusNode(Node *window);
void AddChild(Node *parent, Node *child);
void RemoveChildren(Node *n);
void Forget(Node *n);
Node *Create(GType type, Widget widget, AtkRole role, const char *name);
void WidgetDestroyed(Widget w, XtPointer, XtPointer);
Node *AddWidgetNode(GType type, Widget widget, AtkRole role, const char *name);

// Each interface's set-up, in the file of its name.
void ObjectClassInit(AtkObjectClass *klass);
void ComponentInit(AtkComponentIface *iface);
void ActionInit(AtkActionIface *iface);
void TextInit(AtkTextIface *iface);
void SelectionInit(AtkSelectionIface *iface);
void UtilClassInit(AtkUtilClass *util);

// The GLib main context, driven from the toolkit's loop (MainContext.cpp).
void Run();
void ScheduleRun();

} // namespace a11y
