// The node tree: one node per widget told of, and its ATK object.

#include "accessibility/module/Module.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>

#include <algorithm>

namespace a11y {

namespace {

// The registered node nearest above the widget: its window at least.
Node *ParentFor(Widget w) {
    // The search starts at the parent and passes over containers that have no node, so a node's
    // parent may be several widgets up.
    for (Widget p = XtParent(w); p; p = XtParent(p)) {
        auto it = gState.nodes.find(p);
        if (it != gState.nodes.end())
            return it->second;
    }
    return nullptr;
}

} // namespace

ModuleState gState;

// The cast is unchecked, so the object must be one of the Orv types; each begins with an
// OrvAccessible. The result is null once Forget has run.
Node *NodeOf(gpointer object) {
    return reinterpret_cast<OrvAccessible *>(object)->node;
}

std::u32string Decode(const char *utf8) {
    std::u32string out;
    if (!utf8)
        return out;
    glong n = 0;
    gunichar *chars = g_utf8_to_ucs4(utf8, -1, nullptr, &n, nullptr);
    if (!chars) { // not UTF-8 after all: keep what is ASCII
        gchar *ascii = g_str_to_ascii(utf8, "C");
        chars = g_utf8_to_ucs4(ascii, -1, nullptr, &n, nullptr);
        g_free(ascii);
    }
    if (chars) {
        // The count n is in characters, not bytes: a two-byte "é" gives n = 1.
        out.assign(reinterpret_cast<char32_t *>(chars), static_cast<std::size_t>(n));
        g_free(chars);
    }
    return out;
}

gchar *Encode(const std::u32string &text, std::size_t start, std::size_t end) {
    // Clamping start first keeps the bounds for end in order. With 5 characters, start 7 and end 3
    // both become 5 and give an empty string. The caller frees the result with g_free.
    start = std::min(start, text.size());
    end = std::clamp(end, start, text.size());
    return g_ucs4_to_utf8(reinterpret_cast<const gunichar *>(text.data() + start),
                          static_cast<glong>(end - start), nullptr, nullptr, nullptr);
}

bool Focused(Node *n) {
    Node *w = n->window;
    // Keyboard focus counts only while the window is active, so the widget remembered in focus
    // isn't reported for an inactive one.
    if (!w || !w->active || !w->focus)
        return false;
    if (n->row >= 0) { // the selected row of the focused list
        if (w->focus != n->parent->widget)
            return false;
        XawListReturnStruct *current = XawListShowCurrent(n->parent->widget);
        bool selected = current && current->list_index == n->row;
        XtFree(reinterpret_cast<char *>(current));
        return selected;
    }
    return w->focus == n->widget && n->role != ATK_ROLE_LIST;
}

int SelectedRow(Widget list) {
    // Xaw allocates this struct for the caller, so it must be freed on each call; XtFree accepts
    // null.
    XawListReturnStruct *current = XawListShowCurrent(list);
    int row = current ? current->list_index : XAW_LIST_NONE;
    XtFree(reinterpret_cast<char *>(current));
    return row;
}

void EmitState(Node *n, AtkStateType state, bool on) {
    if (n && n->object)
        atk_object_notify_state_change(n->object, state, on);
}

Node *FocusNode(Node *window) {
    if (!window->focus)
        return nullptr;
    auto it = gState.nodes.find(window->focus);
    if (it == gState.nodes.end())
        return nullptr;
    Node *n = it->second;
    // Focus on a list is reported as its selected row, or as the list itself when no row is
    // selected or the row has no node.
    if (n->role == ATK_ROLE_LIST) {
        int row = SelectedRow(n->widget);
        return row >= 0 && row < static_cast<int>(n->children.size()) ? n->children[row] : n;
    }
    return n;
}

void AddChild(Node *parent, Node *child) {
    child->parent = parent;
    atk_object_set_parent(child->object, parent->object);
    parent->children.push_back(child);
    // Sent after the push, so a listener that asks for the child at this index finds it: the third
    // child is announced as index 2.
    g_signal_emit_by_name(parent->object, "children-changed::add",
                          static_cast<gint>(parent->children.size() - 1), child->object);
}

void Forget(Node *n);

void RemoveChildren(Node *n) {
    // Forget erases the child from this vector, which is what ends the loop and why an iterator
    // over it wouldn't survive. Working from the back leaves the indexes of the remaining children
    // unchanged.
    while (!n->children.empty()) {
        Node *child = n->children.back();
        Forget(child);
    }
}

// Takes the node out of the tree and lets its object go.
void Forget(Node *n) {
    // Descendants go first, while this node and its object are still whole, because each removal
    // emits a signal on its parent's object.
    RemoveChildren(n);
    if (n->widget)
        gState.nodes.erase(n->widget);
    if (Node *parent = n->parent) {
        auto it = std::find(parent->children.begin(), parent->children.end(), n);
        if (it != parent->children.end()) {
            // The index is taken before the erase and the signal sent after it, so listeners get
            // the old position but already see the shorter list.
            gint index = static_cast<gint>(it - parent->children.begin());
            parent->children.erase(it);
            g_signal_emit_by_name(parent->object, "children-changed::remove", index, n->object);
        }
    }
    EmitState(n, ATK_STATE_DEFUNCT, true);
    // Others may hold references that keep the object alive past this point. Clearing the pointer
    // before the delete makes their later queries find null and not freed memory.
    reinterpret_cast<OrvAccessible *>(n->object)->node = nullptr;
    g_object_unref(n->object);
    delete n;
}

// Ties node and object to each other and keeps the object's first reference, which Forget drops.
// Parent and window stay unset, so the caller has to place the node in the tree.
Node *Create(GType type, Widget widget, AtkRole role, const char *name) {
    Node *n = new Node;
    n->object = ATK_OBJECT(g_object_new(type, nullptr));
    reinterpret_cast<OrvAccessible *>(n->object)->node = n;
    n->widget = widget;
    n->role = role;
    n->name = name ? name : "";
    atk_object_set_role(n->object, role);
    // Nodes without a widget, such as list rows, stay out of the map and are reached through their
    // parent.
    if (widget)
        gState.nodes[widget] = n;
    return n;
}

void WidgetDestroyed(Widget w, XtPointer, XtPointer) {
    auto it = gState.nodes.find(w);
    // The node may already be gone, since forgetting an ancestor takes its whole subtree with it.
    if (it == gState.nodes.end())
        return;
    Node *n = it->second;
    // The signal goes out before Forget, while the dialog's object can still answer queries.
    if (n->role == ATK_ROLE_DIALOG && n->object)
        g_signal_emit_by_name(n->object, "destroy");
    Forget(n);
}

Node *AddWidgetNode(GType type, Widget widget, AtkRole role, const char *name) {
    Node *parent = ParentFor(widget);
    // The parent is looked up before anything is created, so a widget with no registered ancestor
    // leaves nothing behind to undo.
    if (!parent)
        return nullptr;
    Node *n = Create(type, widget, role, name);
    n->window = parent->window;
    AddChild(parent, n);
    // Ties the node's life to the widget's: when Xt destroys the widget, its map entry goes too
    // and no stale key remains.
    XtAddCallback(widget, XtNdestroyCallback, WidgetDestroyed, nullptr);
    return n;
}

} // namespace a11y
