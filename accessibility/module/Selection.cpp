// AtkSelection: the remind list and its chosen row.

#include "accessibility/module/Module.h"

#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>

namespace a11y {

namespace {

// Presents the chosen row of an Xaw list as an ATK selection of at most one item. The widget holds
// the choice and SelectedRow reads it afresh on each query, so no copy here can go stale. A change
// goes through AddSelection, which updates the widget and then runs the list's callbacks; requests
// to clear, remove or select all are refused.
gboolean AddSelection(AtkSelection *selection, gint i) {
    Node *n = NodeOf(selection);
    if (!n || !XtIsSensitive(n->widget))
        return FALSE;
    int count = 0;
    String *items = nullptr;
    XtVaGetValues(n->widget, XtNnumberStrings, &count, XtNlist, &items, nullptr);
    if (i < 0 || i >= count || !items)
        return FALSE;
    // Choosing the current row again succeeds without running the callbacks a second time.
    if (SelectedRow(n->widget) == i)
        return TRUE;
    // As a click on the row does: the highlight, then the list's callbacks.
    XawListHighlight(n->widget, i);
    // The program draws the rows itself: a repaint shows the toolkit's change.
    if (XtIsRealized(n->widget))
        XClearArea(XtDisplay(n->widget), XtWindow(n->widget), 0, 0, 0, 0, True);
    // Highlighting alone runs no callbacks, hence the explicit call. The struct lives on the
    // stack, so a callback may use it only until it returns.
    XawListReturnStruct chosen{items[i], i};
    XtCallCallbacks(n->widget, XtNcallback, &chosen);
    return TRUE;
}

gboolean ClearSelection(AtkSelection *) {
    return FALSE; // a delay is always chosen
}

AtkObject *RefSelection(AtkSelection *selection, gint i) {
    Node *n = NodeOf(selection);
    // Here i counts selected items, not rows: with row 3 chosen, index 0 yields child 3 and index
    // 3 yields null.
    if (!n || i != 0)
        return nullptr;
    int row = SelectedRow(n->widget);
    // The row comes from the widget and the children from the node tree, so it is checked against
    // the tree before indexing; no selection shows up as a negative row.
    if (row < 0 || row >= static_cast<int>(n->children.size()))
        return nullptr;
    return ATK_OBJECT(g_object_ref(n->children[static_cast<std::size_t>(row)]->object));
}

gint GetSelectionCount(AtkSelection *selection) {
    Node *n = NodeOf(selection);
    if (!n)
        return 0;
    int row = SelectedRow(n->widget);
    return row >= 0 && row < static_cast<int>(n->children.size()) ? 1 : 0;
}

gboolean IsChildSelected(AtkSelection *selection, gint i) {
    Node *n = NodeOf(selection);
    return n && SelectedRow(n->widget) == i;
}

gboolean RemoveSelection(AtkSelection *, gint) {
    return FALSE;
}

gboolean SelectAllSelection(AtkSelection *) {
    return FALSE;
}

} // namespace

void SelectionInit(AtkSelectionIface *iface) {
    iface->add_selection = AddSelection;
    iface->clear_selection = ClearSelection;
    iface->ref_selection = RefSelection;
    iface->get_selection_count = GetSelectionCount;
    iface->is_child_selected = IsChildSelected;
    iface->remove_selection = RemoveSelection;
    iface->select_all_selection = SelectAllSelection;
}

} // namespace a11y
