// AtkObject: name, description, children, states; and the GObject types.

#include "accessibility/module/Module.h"

#include <X11/IntrinsicP.h>

#include <algorithm>

namespace {

// Answers ATK's basic queries from the Node each accessible object carries, and registers the
// GObject types that ATK sees. OrvAccessible holds the node pointer and the component interface;
// window, button, text and list derive from it and add one interface apiece. A query goes from ATK
// through the class table to a function here, which fetches the node with NodeOf. An object can
// outlive its node, because Forget clears the pointer while others may still hold references, so
// the functions here check for null first.
void WindowInit(AtkWindowIface *) {}

} // namespace

using a11y::ActionInit;
using a11y::ComponentInit;
using a11y::SelectionInit;
using a11y::TextInit;

G_DEFINE_TYPE_WITH_CODE(OrvAccessible, orv_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, ComponentInit))
G_DEFINE_TYPE_WITH_CODE(OrvWindow, orv_window, orv_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, WindowInit))
G_DEFINE_TYPE_WITH_CODE(OrvButton, orv_button, orv_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, ActionInit))
G_DEFINE_TYPE_WITH_CODE(OrvText, orv_text, orv_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, TextInit))
G_DEFINE_TYPE_WITH_CODE(OrvList, orv_list, orv_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, SelectionInit))

namespace a11y {

namespace {

// The string belongs to the node, so the pointer holds until the name changes or Forget deletes
// the node. An empty name is reported as null, meaning no name.
const gchar *GetName(AtkObject *object) {
    Node *n = NodeOf(object);
    return n && !n->name.empty() ? n->name.c_str() : nullptr;
}

const gchar *GetDescription(AtkObject *object) {
    Node *n = NodeOf(object);
    return n && !n->description.empty() ? n->description.c_str() : nullptr;
}

gint GetNChildren(AtkObject *object) {
    Node *n = NodeOf(object);
    return n ? static_cast<gint>(n->children.size()) : 0;
}

// The returned object carries a new reference that the caller must drop. The index is checked
// while still signed, so a negative one can't turn into a huge size_t.
AtkObject *RefChild(AtkObject *object, gint i) {
    Node *n = NodeOf(object);
    if (!n || i < 0 || i >= static_cast<gint>(n->children.size()))
        return nullptr;
    return ATK_OBJECT(g_object_ref(n->children[static_cast<std::size_t>(i)]->object));
}

gint GetIndexInParent(AtkObject *object) {
    Node *n = NodeOf(object);
    // The root has no parent and so answers -1, like an object whose node is gone.
    if (!n || !n->parent)
        return -1;
    auto &siblings = n->parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), n);
    return it == siblings.end() ? -1 : static_cast<gint>(it - siblings.begin());
}

AtkStateSet *RefStateSet(AtkObject *object) {
    AtkStateSet *set = atk_state_set_new();
    Node *n = NodeOf(object);
    if (!n) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    // This must come before the widget lookup below, which would follow the parent of a node that
    // has neither widget nor parent.
    if (n->role == ATK_ROLE_APPLICATION)
        return set;
    // A list row has no widget of its own and takes its sensitivity from the list that is its
    // parent.
    Widget w = n->widget ? n->widget : n->parent->widget;
    if (XtIsSensitive(w)) {
        atk_state_set_add_state(set, ATK_STATE_ENABLED);
        atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
    }
    atk_state_set_add_state(set, ATK_STATE_VISIBLE);
    if (n->window && n->window->mapped)
        atk_state_set_add_state(set, ATK_STATE_SHOWING);
    switch (n->role) {
    case ATK_ROLE_DIALOG:
        if (n->active)
            atk_state_set_add_state(set, ATK_STATE_ACTIVE);
        atk_state_set_add_state(set, ATK_STATE_MODAL);
        break;
    case ATK_ROLE_PUSH_BUTTON:
    case ATK_ROLE_LIST:
        atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
        // Focused answers false for the list itself and leaves the focus to its selected row.
        if (Focused(n))
            atk_state_set_add_state(set, ATK_STATE_FOCUSED);
        break;
    case ATK_ROLE_LIST_ITEM:
        atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
        atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
        // Selection is independent of focus: with row 2 chosen in an inactive window, row 2 is
        // SELECTED but not FOCUSED.
        if (SelectedRow(n->parent->widget) == n->row)
            atk_state_set_add_state(set, ATK_STATE_SELECTED);
        if (Focused(n))
            atk_state_set_add_state(set, ATK_STATE_FOCUSED);
        break;
    case ATK_ROLE_TEXT:
        atk_state_set_add_state(set, ATK_STATE_MULTI_LINE);
        atk_state_set_add_state(set, ATK_STATE_READ_ONLY);
        break;
    case ATK_ROLE_STATUSBAR:
        atk_state_set_add_state(set, ATK_STATE_READ_ONLY);
        break;
    default:
        break;
    }
    return set;
}

} // namespace

void ObjectClassInit(AtkObjectClass *klass) {
    klass->get_name = GetName;
    klass->get_description = GetDescription;
    klass->get_n_children = GetNChildren;
    klass->ref_child = RefChild;
    klass->get_index_in_parent = GetIndexInParent;
    klass->ref_state_set = RefStateSet;
}

} // namespace a11y

// Filling the base class is enough: GObject copies a parent's class table into each derived class,
// so the empty class_init functions below still inherit these entries.
void orv_accessible_class_init(OrvAccessibleClass *klass) {
    a11y::ObjectClassInit(ATK_OBJECT_CLASS(klass));
}
// GObject zeroes new instances, so node is null until Create sets it.
void orv_accessible_init(OrvAccessible *) {}
void orv_window_class_init(OrvWindowClass *) {}
void orv_window_init(OrvWindow *) {}
void orv_button_class_init(OrvButtonClass *) {}
void orv_button_init(OrvButton *) {}
void orv_text_class_init(OrvTextClass *) {}
void orv_text_init(OrvText *) {}
void orv_list_class_init(OrvListClass *) {}
void orv_list_init(OrvList *) {}
