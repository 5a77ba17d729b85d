// The accessibility module: ATK objects for the dialogs' widgets, served to
// assistive technology by the at-spi2-atk bridge. Loaded at run time only
// when assistive technology is on; everything of GLib and ATK stays in here.
// The bridge's GLib main context is driven from the toolkit's loop, on the
// toolkit's one thread.

#include "accessibility/ModuleInterface.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>

#include <atk-bridge.h>
#include <atk/atk.h>
#include <glib-object.h>
#include <glib.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// One element of the accessible tree, paired with the ATK object that represents it. The node
// holds the reference from g_object_new; Forget gives it back and deletes the node, so a Node
// pointer must not be kept across a removal.
struct Node {
    AtkObject *object = nullptr;
    Widget widget = nullptr;
    Node *parent = nullptr;
    std::vector<Node *> children;
    AtkRole role = ATK_ROLE_UNKNOWN;
    std::string name, description;
    // UTF-32 makes an index equal to a character offset, which is how ATK addresses text.
    std::u32string text; // texts and the countdown
    // The enclosing window's node, the node itself for a window, null for the root.
    Node *window = nullptr;
    // Equals the item's position among its siblings; -1 marks a node that is not a row, which
    // Focused and GetExtents rely on.
    int row = -1; // list items
    // Windows only.
    bool mapped = false, active = false;
    Widget focus = nullptr;
};

XtAppContext gApp = nullptr;
const AccessibilityHost *gHost = nullptr; // the program's laid-out texts
Node *gRoot = nullptr;
// Finds the node for a widget handed in by the program or by Xt. Forget erases the entry before
// deleting the node, so a callback that arrives late finds nothing instead of a dead pointer.
std::unordered_map<Widget, Node *> gNodes;

} // namespace

// GObject types, one per interface set, all carrying their Node.
extern "C" {
// The ATK parent has to be the first member, and this struct the first in the derived ones,
// because GObject and NodeOf reinterpret the same address as these types. node is null until
// Create sets it and again after Forget.
struct OrvAccessible {
    AtkObject parent;
    Node *node;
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

namespace {

Node *NodeOf(gpointer object);
void ComponentInit(AtkComponentIface *iface);
void WindowInit(AtkWindowIface *) {}
void ActionInit(AtkActionIface *iface);
void TextInit(AtkTextIface *iface);
void SelectionInit(AtkSelectionIface *iface);

} // namespace

// AtkComponent is implemented on the base type and therefore inherited by the four others, which
// add one interface each. The macros also generate the get_type functions whose results are passed
// to Create.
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

namespace {

// A null result means the element was removed while someone still held its object; callers answer
// such requests with empty or failing values.
Node *NodeOf(gpointer object) {
    return reinterpret_cast<OrvAccessible *>(object)->node;
}

// Converts to one element per code point, so a two-byte character such as é counts once in
// offsets. Null input gives an empty string.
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
        out.assign(reinterpret_cast<char32_t *>(chars), static_cast<std::size_t>(n));
        g_free(chars);
    }
    return out;
}

// Both bounds are pulled into the text, and end never falls below start: for five characters, 4 to
// 2 becomes 4 to 4 and yields an empty string. The caller owns the result and frees it with
// g_free.
gchar *Encode(const std::u32string &text, std::size_t start, std::size_t end) {
    start = std::min(start, text.size());
    end = std::clamp(end, start, text.size());
    return g_ucs4_to_utf8(reinterpret_cast<const gunichar *>(text.data() + start),
                          static_cast<glong>(end - start), nullptr, nullptr, nullptr);
}

// ---- the tree ----

bool Focused(Node *n) {
    // Derived on demand from the window's active flag and focus widget, so no focus flag has to be
    // kept in step per node. A list never reports itself here; its selected row does.
    Node *w = n->window;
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

// XAW_LIST_NONE is -1, so callers test for a negative row to learn that nothing is highlighted.
// Xaw allocates the result for the caller, hence the XtFree, which accepts null.
int SelectedRow(Widget list) {
    XawListReturnStruct *current = XawListShowCurrent(list);
    int row = current ? current->list_index : XAW_LIST_NONE;
    XtFree(reinterpret_cast<char *>(current));
    return row;
}

void EmitState(Node *n, AtkStateType state, bool on) {
    if (n && n->object)
        atk_object_notify_state_change(n->object, state, on);
}

// Turns the window's focus widget into the node that should announce focus. For a list of three
// rows with row 1 highlighted that is children[1]; with none highlighted, or an index past the
// children, it is the list. It does not look at active, so callers decide whether to announce.
Node *FocusNode(Node *window) {
    if (!window->focus)
        return nullptr;
    auto it = gNodes.find(window->focus);
    if (it == gNodes.end())
        return nullptr;
    Node *n = it->second;
    if (n->role == ATK_ROLE_LIST) {
        int row = SelectedRow(n->widget);
        return row >= 0 && row < static_cast<int>(n->children.size()) ? n->children[row] : n;
    }
    return n;
}

// The child is linked on both sides before the signal goes out, because a listener runs during the
// emission and may ask for it. The third child is announced with index 2.
void AddChild(Node *parent, Node *child) {
    child->parent = parent;
    atk_object_set_parent(child->object, parent->object);
    parent->children.push_back(child);
    g_signal_emit_by_name(parent->object, "children-changed::add",
                          static_cast<gint>(parent->children.size() - 1), child->object);
}

void Forget(Node *n);

void RemoveChildren(Node *n) {
    // Ends because Forget erases the child from this vector. Going from the back keeps the
    // remaining indices unchanged: three rows leave as 2, 1, 0.
    while (!n->children.empty()) {
        Node *child = n->children.back();
        Forget(child);
    }
}

// Takes the node out of the tree and lets its object go.
void Forget(Node *n) {
    RemoveChildren(n);
    if (n->widget)
        gNodes.erase(n->widget);
    if (Node *parent = n->parent) {
        auto it = std::find(parent->children.begin(), parent->children.end(), n);
        if (it != parent->children.end()) {
            gint index = static_cast<gint>(it - parent->children.begin());
            // Erased before the signal, so that a listener that counts or fetches children during
            // the emission sees the tree without this node.
            parent->children.erase(it);
            g_signal_emit_by_name(parent->object, "children-changed::remove", index, n->object);
        }
    }
    EmitState(n, ATK_STATE_DEFUNCT, true);
    // The bridge may hold its own references, so the object can outlive the node. Clearing the
    // pointer makes later calls on it take their null path instead of reading freed memory.
    reinterpret_cast<OrvAccessible *>(n->object)->node = nullptr;
    g_object_unref(n->object);
    delete n;
}

// The caller sets window, row and text afterwards and links the node with AddChild. name is
// copied, and null becomes empty.
Node *Create(GType type, Widget widget, AtkRole role, const char *name) {
    Node *n = new Node;
    n->object = ATK_OBJECT(g_object_new(type, nullptr));
    reinterpret_cast<OrvAccessible *>(n->object)->node = n;
    n->widget = widget;
    n->role = role;
    n->name = name ? name : "";
    atk_object_set_role(n->object, role);
    if (widget)
        gNodes[widget] = n;
    return n;
}

// The registered node nearest above the widget: its window at least.
Node *ParentFor(Widget w) {
    // Starts above the widget itself and skips containers that were never registered: a button
    // inside a form inside a shell lands directly under the shell's node. Null means no ancestor
    // is known.
    for (Widget p = XtParent(w); p; p = XtParent(p)) {
        auto it = gNodes.find(p);
        if (it != gNodes.end())
            return it->second;
    }
    return nullptr;
}

// Xt calls this while destroying a widget. If a window's node goes first it takes its descendants
// along, and their own callbacks then find no entry and return.
void WidgetDestroyed(Widget w, XtPointer, XtPointer) {
    auto it = gNodes.find(w);
    if (it == gNodes.end())
        return;
    Node *n = it->second;
    if (n->role == ATK_ROLE_DIALOG && n->object)
        g_signal_emit_by_name(n->object, "destroy");
    Forget(n);
}

// Fails with null when no ancestor is registered, so AddWindow must come before the widgets inside
// that window.
Node *AddWidgetNode(GType type, Widget widget, AtkRole role, const char *name) {
    Node *parent = ParentFor(widget);
    if (!parent)
        return nullptr;
    Node *n = Create(type, widget, role, name);
    // Set before AddChild announces the node, since RefStateSet reads SHOWING and focus through
    // it.
    n->window = parent->window;
    AddChild(parent, n);
    XtAddCallback(widget, XtNdestroyCallback, WidgetDestroyed, nullptr);
    return n;
}

// ---- AtkObject ----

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

AtkObject *RefChild(AtkObject *object, gint i) {
    Node *n = NodeOf(object);
    if (!n || i < 0 || i >= static_cast<gint>(n->children.size()))
        return nullptr;
    return ATK_OBJECT(g_object_ref(n->children[static_cast<std::size_t>(i)]->object));
}

gint GetIndexInParent(AtkObject *object) {
    Node *n = NodeOf(object);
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
    // The root must leave here: it has neither a widget nor a parent, and the line below would
    // follow a null pointer.
    if (n->role == ATK_ROLE_APPLICATION)
        return set;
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
        if (Focused(n))
            atk_state_set_add_state(set, ATK_STATE_FOCUSED);
        break;
    case ATK_ROLE_LIST_ITEM:
        atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
        atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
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

void ObjectClassInit(AtkObjectClass *klass) {
    klass->get_name = GetName;
    klass->get_description = GetDescription;
    klass->get_n_children = GetNChildren;
    klass->ref_child = RefChild;
    klass->get_index_in_parent = GetIndexInParent;
    klass->ref_state_set = RefStateSet;
}

// ---- AtkComponent ----

void GetExtents(AtkComponent *component, gint *x, gint *y, gint *width, gint *height,
                AtkCoordType coords) {
    *x = *y = *width = *height = 0;
    Node *n = NodeOf(component);
    if (!n)
        return;
    Widget w = n->widget ? n->widget : (n->parent ? n->parent->widget : nullptr);
    if (!w || !XtIsRealized(w))
        return;
    Position rx = 0, ry = 0;
    // Gives the screen position of the inside corner; the border lies outside it and is
    // subtracted, then counted twice in the size. Inside corner 50, border 1 and width 80 give x
    // 49 and width 82.
    XtTranslateCoords(w, 0, 0, &rx, &ry);
    *x = rx - w->core.border_width;
    *y = ry - w->core.border_width;
    *width = w->core.width + 2 * w->core.border_width;
    *height = w->core.height + 2 * w->core.border_width;
    if (n->row >= 0 && n->parent) { // an even share of the list per row
        // Integer division: height 90 with four rows gives 22 each, and row 3 starts 66 below the
        // top. max avoids a division by zero.
        int rows = std::max<int>(1, static_cast<int>(n->parent->children.size()));
        *height = w->core.height / rows;
        *y = ry + n->row * *height;
        *x = rx;
        *width = w->core.width;
    }
    if (coords == ATK_XY_WINDOW && n->window && n->window->widget) {
        Position sx = 0, sy = 0;
        XtTranslateCoords(n->window->widget, 0, 0, &sx, &sy);
        *x -= sx;
        *y -= sy;
    }
}

void ComponentInit(AtkComponentIface *iface) {
    iface->get_extents = GetExtents;
}

// ---- AtkAction: the button's click ----

void PressLater(XtPointer client_data, XtIntervalId *) {
    // The lookup in gNodes compares the pointer without reading through it, so it has to come
    // before XtIsSensitive.
    Widget w = static_cast<Widget>(client_data);
    // Gone or made insensitive since the request: nothing, as for a click.
    if (gNodes.count(w) && XtIsSensitive(w))
        XtCallCallbacks(w, XtNcallback, nullptr);
}

// TRUE means the press was queued, not that it has run. The zero timeout makes Xt call PressLater
// from a later pass through its loop.
gboolean DoAction(AtkAction *action, gint i) {
    Node *n = NodeOf(action);
    if (!n || i != 0 || !XtIsSensitive(n->widget))
        return FALSE;
    // From the toolkit's loop, after the bridge has answered: the callback may end the process.
    XtAppAddTimeOut(gApp, 0, PressLater, n->widget);
    return TRUE;
}

gint GetNActions(AtkAction *) {
    return 1;
}

const gchar *ActionName(AtkAction *, gint i) {
    return i == 0 ? "click" : nullptr;
}

void ActionInit(AtkActionIface *iface) {
    iface->do_action = DoAction;
    iface->get_n_actions = GetNActions;
    iface->get_name = ActionName;
    iface->get_localized_name = ActionName;
}

// ---- AtkText: read-only texts ----

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool EndsSentence(char32_t c) {
    return c == '.' || c == '!' || c == '?' || c == '\n';
}

// The span of a unit around offset: [start, end).
void Span(const std::u32string &t, gint offset, AtkTextBoundary boundary, std::size_t &start,
          std::size_t &end) {
    std::size_t size = t.size();
    std::size_t at = static_cast<std::size_t>(std::clamp<gint>(offset, 0, static_cast<gint>(size)));
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR:
        start = at;
        end = std::min(at + 1, size);
        return;
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END:
        // A word and the blanks after it.
        start = at;
        // Stops where a blank is followed by a non-blank. In "go to it" offset 4 walks back to 3
        // and forward over the blank, giving [3, 6), "to "; offset 2, a blank, belongs to the word
        // before it and gives [0, 3).
        while (start > 0 && !(IsSpace(t[start - 1]) && !IsSpace(t[start])))
            start--;
        end = at;
        while (end < size && !IsSpace(t[end]))
            end++;
        while (end < size && IsSpace(t[end]))
            end++;
        return;
    case ATK_TEXT_BOUNDARY_SENTENCE_START:
    case ATK_TEXT_BOUNDARY_SENTENCE_END:
        // In "Hi. Go now!" offset 5 goes back to 3, just after the full stop, then skips the blank
        // to 4; the end passes the exclamation mark and reaches 11.
        start = at;
        while (start > 0 && !(EndsSentence(t[start - 1])))
            start--;
        while (start < at && IsSpace(t[start]))
            start++;
        end = at;
        while (end < size && !EndsSentence(t[end]))
            end++;
        if (end < size)
            end++;
        while (end < size && IsSpace(t[end]) && t[end] != '\n')
            end++;
        return;
    default: // lines: the text's own line breaks
        // The break belongs to the line it ends. With four characters and a break at index 1,
        // offset 1 gives [0, 2) and offset 2 gives [2, 4).
        start = at;
        while (start > 0 && t[start - 1] != '\n')
            start--;
        end = at;
        while (end < size && t[end] != '\n')
            end++;
        if (end < size)
            end++;
        return;
    }
}

gchar *GetText(AtkText *text, gint start, gint end) {
    Node *n = NodeOf(text);
    if (!n)
        return g_strdup("");
    std::size_t size = n->text.size();
    // A negative end stands for the rest of the text, as ATK callers use -1; Encode cuts bounds
    // that are too large.
    std::size_t s = start < 0 ? 0 : static_cast<std::size_t>(start);
    std::size_t e = end < 0 ? size : static_cast<std::size_t>(end);
    return Encode(n->text, s, e);
}

gint GetCharacterCount(AtkText *text) {
    Node *n = NodeOf(text);
    return n ? static_cast<gint>(n->text.size()) : 0;
}

gunichar GetCharacterAtOffset(AtkText *text, gint offset) {
    Node *n = NodeOf(text);
    if (!n || offset < 0 || offset >= static_cast<gint>(n->text.size()))
        return 0;
    return n->text[static_cast<std::size_t>(offset)];
}

gint GetCaretOffset(AtkText *) {
    return 0;
}

// The drawn line around offset, when the node's text is laid out: [start, end).
bool DrawnLine(Node *n, gint offset, std::size_t &start, std::size_t &end) {
    // False makes GetTextAtOffset fall back to Span, which knows the text's line breaks but not
    // the drawn wrapping.
    if (!gHost || gHost->lineCount(n->widget) <= 0)
        return false;
    std::size_t size = n->text.size();
    int at = std::clamp<gint>(offset, 0, static_cast<gint>(size));
    int first = 0, past = 0;
    if (!gHost->line(n->widget, gHost->lineOf(n->widget, at), &first, &past))
        return false;
    start = std::min(static_cast<std::size_t>(first), size);
    end = std::min(static_cast<std::size_t>(past), size);
    return true;
}

bool IsLineBoundary(AtkTextBoundary boundary) {
    return boundary == ATK_TEXT_BOUNDARY_LINE_START || boundary == ATK_TEXT_BOUNDARY_LINE_END;
}

gchar *GetTextAtOffset(AtkText *text, gint offset, AtkTextBoundary boundary, gint *startOut,
                       gint *endOut) {
    Node *n = NodeOf(text);
    // DrawnLine is asked for line boundaries alone; when it declines, both values are still zero
    // and Span fills them. The offsets go out next to the string, so a reader can continue from
    // the end.
    std::size_t start = 0, end = 0;
    if (n && !(IsLineBoundary(boundary) && DrawnLine(n, offset, start, end)))
        Span(n->text, offset, boundary, start, end);
    *startOut = static_cast<gint>(start);
    *endOut = static_cast<gint>(end);
    return n ? Encode(n->text, start, end) : g_strdup("");
}

// Where the widget draws the character, as laid out and scrolled now, in the
// window's or the screen's coordinates.
void GetCharacterExtents(AtkText *text, gint offset, gint *x, gint *y, gint *width, gint *height,
                         AtkCoordType coords) {
    *x = *y = *width = *height = 0;
    Node *n = NodeOf(text);
    // An offset equal to the length passes, for the place after the last character; the host
    // decides whether it has a box.
    if (!n || !gHost || !XtIsRealized(n->widget) || offset < 0 ||
        offset > static_cast<gint>(n->text.size()))
        return;
    int bx = 0, by = 0, bw = 0, bh = 0;
    if (!gHost->characterBox(n->widget, offset, &bx, &by, &bw, &bh))
        return;
    Position rx = 0, ry = 0;
    XtTranslateCoords(n->widget, static_cast<Position>(bx), static_cast<Position>(by), &rx, &ry);
    *x = rx;
    *y = ry;
    *width = bw;
    *height = bh;
    if (coords == ATK_XY_WINDOW && n->window && n->window->widget) {
        Position sx = 0, sy = 0;
        XtTranslateCoords(n->window->widget, 0, 0, &sx, &sy);
        *x -= sx;
        *y -= sy;
    }
}

void TextInit(AtkTextIface *iface) {
    iface->get_character_extents = GetCharacterExtents;
    iface->get_text = GetText;
    iface->get_character_count = GetCharacterCount;
    iface->get_character_at_offset = GetCharacterAtOffset;
    iface->get_caret_offset = GetCaretOffset;
    iface->get_text_at_offset = GetTextAtOffset;
}

// ---- AtkSelection: the remind list ----

gboolean AddSelection(AtkSelection *selection, gint i) {
    Node *n = NodeOf(selection);
    if (!n || !XtIsSensitive(n->widget))
        return FALSE;
    int count = 0;
    String *items = nullptr;
    XtVaGetValues(n->widget, XtNnumberStrings, &count, XtNlist, &items, nullptr);
    if (i < 0 || i >= count || !items)
        return FALSE;
    if (SelectedRow(n->widget) == i)
        return TRUE;
    // As a click on the row does: the highlight, then the list's callbacks.
    XawListHighlight(n->widget, i);
    // The program draws the rows itself: a repaint shows the toolkit's change.
    if (XtIsRealized(n->widget))
        XClearArea(XtDisplay(n->widget), XtWindow(n->widget), 0, 0, 0, 0, True);
    // Lives on the stack, which is enough since the callbacks run before XtCallCallbacks returns.
    // ListSelected is among them and announces the change, so nothing is emitted here.
    XawListReturnStruct chosen{items[i], i};
    XtCallCallbacks(n->widget, XtNcallback, &chosen);
    return TRUE;
}

gboolean ClearSelection(AtkSelection *) {
    return FALSE; // a delay is always chosen
}

// i counts selected children, not rows. At most one row is selected, so 0 is the one index that
// can succeed, and the returned object carries a reference for the caller.
AtkObject *RefSelection(AtkSelection *selection, gint i) {
    Node *n = NodeOf(selection);
    if (!n || i != 0)
        return nullptr;
    int row = SelectedRow(n->widget);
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

void SelectionInit(AtkSelectionIface *iface) {
    iface->add_selection = AddSelection;
    iface->clear_selection = ClearSelection;
    iface->ref_selection = RefSelection;
    iface->get_selection_count = GetSelectionCount;
    iface->is_child_selected = IsChildSelected;
    iface->remove_selection = RemoveSelection;
    iface->select_all_selection = SelectAllSelection;
}

} // namespace

void orv_accessible_class_init(OrvAccessibleClass *klass) {
    ObjectClassInit(ATK_OBJECT_CLASS(klass));
}
void orv_accessible_init(OrvAccessible *) {}
void orv_window_class_init(OrvWindowClass *) {}
void orv_window_init(OrvWindow *) {}
void orv_button_class_init(OrvButtonClass *) {}
void orv_button_init(OrvButton *) {}
void orv_text_class_init(OrvTextClass *) {}
void orv_text_init(OrvText *) {}
void orv_list_class_init(OrvListClass *) {}
void orv_list_init(OrvList *) {}

namespace {

// ---- AtkUtil: the root, the toolkit, and signal listeners for the bridge ----

struct Listener {
    // Removing an emission hook takes both ids, so both are kept under the single id the bridge
    // receives.
    guint signal = 0;
    gulong hook = 0;
};
std::unordered_map<guint, Listener> gListeners;
guint gNextListener = 1;

AtkObject *GetRoot() {
    return gRoot ? gRoot->object : nullptr;
}

const gchar *ToolkitName() {
    return "Xaw";
}

const gchar *ToolkitVersion() {
    return "7";
}

// "Toolkit:Type:signal" as the bridge names them.
guint AddGlobalEventListener(GSignalEmissionHook listener, const gchar *eventType) {
    // A name with fewer parts, an unregistered type or an unknown signal falls through to 0, which
    // no listener gets because the ids start at 1.
    gchar **parts = g_strsplit(eventType, ":", 3);
    guint id = 0;
    if (g_strv_length(parts) == 3) {
        GType type = g_type_from_name(parts[1]);
        guint signal = type ? g_signal_lookup(parts[2], type) : 0;
        if (signal) {
            Listener l;
            l.signal = signal;
            // The hook gets its own copy of the event name as data, which GLib releases through
            // g_free when the hook is removed.
            l.hook = g_signal_add_emission_hook(signal, 0, listener, g_strdup(eventType), g_free);
            id = gNextListener++;
            gListeners[id] = l;
        }
    }
    g_strfreev(parts);
    return id;
}

void RemoveGlobalEventListener(guint id) {
    auto it = gListeners.find(id);
    if (it == gListeners.end())
        return;
    g_signal_remove_emission_hook(it->second.signal, it->second.hook);
    gListeners.erase(it);
}

// ---- the GLib main context, driven from the toolkit's loop ----

std::vector<XtInputId> gInputs;
// 0 means no timer is pending. Xt timeouts fire once, so OnTimer has to clear this before Run, or
// Rearm would remove an id that is no longer valid.
XtIntervalId gTimer = 0;
std::vector<GPollFD> gFds;
bool gRunScheduled = false;

void Run();

void OnInput(XtPointer, int *, XtInputId *) {
    Run();
}

void OnTimer(XtPointer, XtIntervalId *) {
    gTimer = 0;
    Run();
}

// Asks the context what it waits for and lets the toolkit wait for it.
void Rearm() {
    // The old registrations are dropped first, since GLib's set of descriptors can change between
    // rounds; keeping them would leave duplicates or closed descriptors with Xt.
    for (XtInputId id : gInputs)
        XtRemoveInput(id);
    gInputs.clear();
    if (gTimer) {
        XtRemoveTimeOut(gTimer);
        gTimer = 0;
    }
    GMainContext *context = g_main_context_default();
    if (!g_main_context_acquire(context))
        return;
    gint priority = 0, timeout = -1;
    // Prepare, query and check are the steps of a GLib iteration without the poll and the
    // dispatch: Xt does the waiting and Run does the dispatching.
    gboolean ready = g_main_context_prepare(context, &priority);
    if (gFds.size() < 8)
        gFds.resize(8);
    gint n;
    // The query returns how many descriptors it needs. If that is 12 for room of 8, the vector
    // grows to 12 and the query is repeated.
    while ((n = g_main_context_query(context, priority, &timeout, gFds.data(),
                                     static_cast<gint>(gFds.size()))) >
           static_cast<gint>(gFds.size()))
        gFds.resize(static_cast<std::size_t>(n));
    // No poll took place, so old result flags must not reach the check.
    for (gint i = 0; i < n; i++)
        gFds[static_cast<std::size_t>(i)].revents = 0;
    ready = g_main_context_check(context, priority, gFds.data(), n) || ready;
    g_main_context_release(context);
    for (gint i = 0; i < n; i++) {
        const GPollFD &p = gFds[static_cast<std::size_t>(i)];
        // Hang-ups and errors share the read input. A descriptor waiting for both directions gets
        // two inputs, both leading to Run.
        if (p.events & (G_IO_IN | G_IO_HUP | G_IO_ERR))
            gInputs.push_back(XtAppAddInput(
                gApp, p.fd, reinterpret_cast<XtPointer>(XtInputReadMask), OnInput, nullptr));
        if (p.events & G_IO_OUT)
            gInputs.push_back(XtAppAddInput(
                gApp, p.fd, reinterpret_cast<XtPointer>(XtInputWriteMask), OnInput, nullptr));
    }
    // Work is already waiting, for instance after the eighth round of Run: a zero timer brings it
    // back without blocking the toolkit. A timeout left at -1 sets no timer, as GLib then waits on
    // descriptors alone.
    if (ready)
        timeout = 0;
    if (timeout >= 0)
        gTimer = XtAppAddTimeOut(gApp, static_cast<unsigned long>(timeout), OnTimer, nullptr);
}

void Run() {
    // A bounded number of rounds, so the toolkit's own events never wait long.
    GMainContext *context = g_main_context_default();
    for (int i = 0; i < 8 && g_main_context_iteration(context, FALSE); i++) {
    }
    Rearm();
}

void RunSoon(XtPointer, XtIntervalId *) {
    // Cleared first, so a change made while Run dispatches can schedule another run.
    gRunScheduled = false;
    Run();
}

// After a change made from a toolkit callback: the bridge has queued messages.
void ScheduleRun() {
    if (gRunScheduled || !gApp)
        return;
    gRunScheduled = true;
    XtAppAddTimeOut(gApp, 0, RunSoon, nullptr);
}

// ---- window events from the server ----

void WindowEvents(Widget, XtPointer client_data, XEvent *event, Boolean *) {
    auto it = gNodes.find(static_cast<Widget>(client_data));
    if (it == gNodes.end())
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
        // NotifyPointer and NotifyInferior do not mean that the window as a whole gained or lost
        // the focus. The active flag also absorbs a repeat, such as a FocusIn after Ready has
        // announced the same thing.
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
    auto it = gNodes.find(list);
    if (it == gNodes.end())
        return;
    Node *n = it->second;
    int row = static_cast<XawListReturnStruct *>(call_data)->list_index;
    // With three rows and row 1 chosen the items are told false, true, false; the rows are not
    // compared with the earlier selection.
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
    // Times are in microseconds. With the last exchange at 0.3 s this returns at about 0.4 s; with
    // none at all, after 0.1 s. Iterations do not block, so the 2 ms sleep keeps the loop from
    // spinning.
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
    // A second call succeeds at once and ignores its arguments.
    if (gApp)
        return true;
    // Stored as a pointer, so the host's table must stay alive as long as texts can be queried.
    gHost = host;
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
    auto *util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    // ATK's own root and listener functions go through this class, so it is filled in before the
    // bridge starts and calls them.
    util->get_root = GetRoot;
    util->get_toolkit_name = ToolkitName;
    util->get_toolkit_version = ToolkitVersion;
    util->add_global_event_listener = AddGlobalEventListener;
    util->remove_global_event_listener = RemoveGlobalEventListener;

    gRoot = Create(orv_accessible_get_type(), nullptr, ATK_ROLE_APPLICATION, "orvui");
    gApp = app;
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
        gApp = nullptr;
        return false;
    }
    Settle();
    Run();
    return true;
}

void AddWindow(Widget shell, const char *title, const char *description) {
    if (!gRoot)
        return;
    Node *n = Create(orv_window_get_type(), shell, ATK_ROLE_DIALOG, title);
    n->description = description ? description : "";
    n->window = n;
    XWindowAttributes attributes;
    // The window may have appeared before it was added here, in which case its MapNotify is past;
    // the server is asked instead.
    if (XtIsRealized(shell) && XGetWindowAttributes(XtDisplay(shell), XtWindow(shell), &attributes))
        n->mapped = attributes.map_state != IsUnmapped;
    AddChild(gRoot, n);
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
    auto it = gNodes.find(widget);
    if (it != gNodes.end())
        it->second->text = Decode(text);
}

void AddButton(Widget button, const char *label) {
    AddWidgetNode(orv_button_get_type(), button, ATK_ROLE_PUSH_BUTTON, label);
    ScheduleRun();
}

// Replaces the rows as a whole: the old items are announced as removed and become defunct, then
// new ones are added in order. Names are copied, so the caller's array is not needed afterwards.
void SetRows(Widget list, const char *const *rows, int count) {
    auto it = gNodes.find(list);
    if (it == gNodes.end())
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
    // The label has to be registered already, or the list stays without a name and relation. The
    // relation is stored on both objects so it can be followed from either end.
    auto label = gNodes.find(labelledBy);
    if (label != gNodes.end()) {
        n->name = label->second->name;
        atk_object_add_relationship(n->object, ATK_RELATION_LABELLED_BY, label->second->object);
        atk_object_add_relationship(label->second->object, ATK_RELATION_LABEL_FOR, n->object);
    }
    XtAddCallback(list, XtNcallback, ListSelected, nullptr);
    SetRows(list, rows, count);
}

void Focus(Widget shell, Widget widget) {
    auto it = gNodes.find(shell);
    if (it == gNodes.end())
        return;
    Node *window = it->second;
    if (window->focus == widget)
        return;
    // Must come before the assignment, since FocusNode reads window->focus. In an inactive window
    // the change is recorded silently and announced when the window becomes active.
    if (Node *old = FocusNode(window); old && window->active)
        EmitState(old, ATK_STATE_FOCUSED, false);
    window->focus = widget;
    if (Node *now = FocusNode(window); now && window->active)
        EmitState(now, ATK_STATE_FOCUSED, true);
    ScheduleRun();
}

// Makes up for a FocusIn that came before WindowEvents was installed: if the shell's own window
// already holds the server's focus, the same announcements follow as for that event. The active
// flag keeps either one from repeating the other.
void Ready(Widget shell) {
    auto it = gNodes.find(shell);
    if (it == gNodes.end() || it->second->active || !XtIsRealized(shell))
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

// Initialised by position, so the entries must keep the order of the members in
// AccessibilityModule.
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

// C linkage keeps the name unmangled and default visibility exports it, so it can be looked up by
// name at run time. The table is static and stays valid while the module is loaded.
extern "C" __attribute__((visibility("default"))) const AccessibilityModule *
OrvuiAccessibilityModule() {
    return &gModule;
}
