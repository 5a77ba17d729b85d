// A List subclass: rows measured and drawn by the engine. The toolkit paints a
// row itself when the selection moves (with the core font); every such path is
// followed by a repaint here, so what stays on the screen is ours.

#include "widgets/TextList.h"

#include "widgets/WidgetText.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/ListP.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// Keeps one laid-out block for each list row and paints the rows over what the toolkit draws.
// LayOutRows measures them, sets the common row height and returns the longest width, which its
// callers hand to XawListChange so that the columns follow the engine's measure. Redisplay takes
// the resulting grid from the toolkit's list fields. Pointer actions and highlight changes end in
// TextListRepaint, since the toolkit paints rows in its own font. Rows must be laid out before the
// toolkit is told of them.
struct FacePart {
    String faceName;
    String faceSize;
    std::vector<typeset::TextBlock> *rows;
};

// The added part comes last, so the toolkit finds its own parts where it expects them.
struct TextListRec {
    CorePart core;
    SimplePart simple;
    ListPart list;
    FacePart face;
};

// Unchecked: the widget must be of this file's class, which of the public functions only
// TextListRow tests.
FacePart &FaceOf(Widget w) {
    return reinterpret_cast<TextListRec *>(w)->face;
}

ListPart &ListOf(Widget w) {
    return reinterpret_cast<ListWidget>(w)->list;
}

XtResource cResources[] = {
    {const_cast<char *>("faceName"), const_cast<char *>("FaceName"), XtRString, sizeof(String),
     offsetof(TextListRec, face.faceName), XtRString, nullptr},
    {const_cast<char *>("faceSize"), const_cast<char *>("FaceSize"), XtRString, sizeof(String),
     offsetof(TextListRec, face.faceSize), XtRString, nullptr},
};

// Lays the rows out; the longest row's width in pixels.
int LayOutRows(Widget w, const char *const *rows, int count) {
    FacePart &f = FaceOf(w);
    typeset::Face face = WidgetFace(f.faceName, f.faceSize);
    // Blocks own a layout each and cannot be copied: build the vector anew.
    delete f.rows;
    // Made at its final size, so no block has to move. Pointers handed out by TextListRow end
    // here.
    f.rows = new std::vector<typeset::TextBlock>(static_cast<size_t>(std::max(count, 0)));
    // Starts at 1 because XawListChange takes a longest width of 0 as a request to measure with
    // the core font.
    int longest = 1, height = 0;
    for (int i = 0; i < count; i++) {
        typeset::TextBlock &b = (*f.rows)[static_cast<size_t>(i)];
        b.Set(WidgetUtf8(rows[i]), face);
        longest = std::max(longest, b.Width());
        height = std::max(height, b.Height());
    }
    // An empty list still gets the height of a line in its face, not merely the row spacing.
    if (count == 0) {
        typeset::TextBlock empty;
        empty.Set("", face);
        height = empty.Height();
    }
    // The tallest row decides for all: heights 18 and 22 with a spacing of 2 give 24.
    ListOf(w).row_height = static_cast<Dimension>(height + ListOf(w).row_space);
    return longest;
}

void Initialize(Widget request, Widget w, ArgList, Cardinal *) {
    // LayOutRows deletes the old vector, so the pointer must be null before the first call.
    FaceOf(w).rows = nullptr;
    ListPart &l = ListOf(w);
    int longest = LayOutRows(w, l.list, l.nitems);
    // One given dimension is enough to stop the list from resizing itself.
    bool sized = request->core.width != 0 || request->core.height != 0;
    XawListChange(w, const_cast<const char **>(l.list), l.nitems, longest, !sized);
}

void Destroy(Widget w) {
    delete FaceOf(w).rows;
    FaceOf(w).rows = nullptr;
}

void Redisplay(Widget w, XEvent *, Region) {
    if (!XtIsRealized(w))
        return;
    const ListPart &l = ListOf(w);
    const auto &rows = *FaceOf(w).rows;
    Display *display = XtDisplay(w);
    bool mirrored = RightToLeftLocale();
    // Bounded by both counts, as the toolkit's item count and the laid-out rows are stored
    // separately.
    for (int i = 0; i < l.nitems && static_cast<size_t>(i) < rows.size(); i++) {
        // Item 5 is in column 1, row 1 when columns of 4 rows are filled downwards, and in column
        // 2, row 1 when rows of 3 columns are filled across. The lower bound of 1 avoids dividing
        // by zero.
        int column = l.vertical_cols ? i / std::max(l.nrows, 1) : i % std::max(l.ncols, 1);
        int row = l.vertical_cols ? i % std::max(l.nrows, 1) : i / std::max(l.ncols, 1);
        int x = l.col_width * column + l.internal_width;
        int y = l.row_height * row + l.internal_height;
        bool selected = i == l.highlight;
        if (selected) {
            XFillRectangle(display, XtWindow(w), l.normgc, x, y, static_cast<unsigned>(l.col_width),
                           static_cast<unsigned>(l.row_height));
        } else {
            // Wipes the text the toolkit painted. False keeps the server from sending an Expose
            // event, which would start this painting over again.
            XClearArea(display, XtWindow(w), x, y, static_cast<unsigned>(l.col_width),
                       static_cast<unsigned>(l.row_height), False);
        }
        const typeset::TextBlock &b = rows[static_cast<size_t>(i)];
        // Half the column spacing lies on each side: in a cell 100 wide with spacing 10, text 40
        // wide starts at 5, or at 55 when mirrored.
        int tx = x + l.column_space / 2;
        if (b.RightToLeft() || mirrored)
            tx = x + l.col_width - l.column_space / 2 - b.Width();
        // A selected row swaps the colours: its cell is filled by the toolkit's normal GC and its
        // text takes the background colour.
        Pixel colour = selected ? w->core.background_pixel : l.foreground;
        typeset::Box cell{x, y, l.col_width, l.row_height};
        // A selected row is not drawn as insensitive, even in an insensitive list.
        DrawBlock(w, b, tx, y + l.row_space / 2, colour, cell, !XtIsSensitive(w) && !selected);
    }
    // The toolkit keeps its own idea of the painted row; ours is painted now.
    ListOf(w).is_highlighted = l.highlight;
}

// After the toolkit's own actions (a click selects and paints a row).
void AfterPointer(Widget w, XtPointer, XEvent *, Boolean *) {
    TextListRepaint(w);
}

void Realize(Widget w, XtValueMask *mask, XSetWindowAttributes *attributes) {
    (*listWidgetClass->core_class.realize)(w, mask, attributes);
    // At the tail, so that it runs after the translations' actions.
    XtInsertEventHandler(w, ButtonPressMask | ButtonReleaseMask, False, AfterPointer, nullptr,
                         XtListTail);
}

Boolean SetValues(Widget current, Widget, Widget w, ArgList, Cardinal *) {
    const FacePart &was = FaceOf(current);
    FacePart &f = FaceOf(w);
    // Only a new face is handled here, compared by address; rows replaced through TextListChange
    // are laid out there.
    if (was.faceName == f.faceName && was.faceSize == f.faceSize)
        return False;
    ListPart &l = ListOf(w);
    int longest = LayOutRows(w, l.list, l.nitems);
    // The final True lets the list ask for a size that fits the new measure.
    XawListChange(w, const_cast<const char **>(l.list), l.nitems, longest, True);
    return True;
}

ListClassRec MakeClass() {
    ListClassRec c{};
    FillTextWidgetClass(c.core_class, listWidgetClass, "List", sizeof(TextListRec),
                        {Initialize, Realize, Destroy, nullptr, Redisplay, SetValues, cResources,
                         XtNumber(cResources)});
    c.simple_class.change_sensitive = XtInheritChangeSensitive;
    return c;
}

ListClassRec textListClassRec = MakeClass();

} // namespace

WidgetClass textListWidgetClass = reinterpret_cast<WidgetClass>(&textListClassRec);

void TextListChange(Widget list, const char **rows, int count) {
    // Comes first because the toolkit computes the list's size from the new row height and width,
    // and a redraw it causes must find the new blocks.
    int longest = LayOutRows(list, rows, count);
    // The toolkit keeps the array itself, not a copy, so the caller must leave it in place while
    // the list shows it.
    XawListChange(list, rows, count, longest, True);
    TextListRepaint(list);
}

void TextListHighlight(Widget list, int row) {
    // Paints the old and the new row in the core font, hence the repaint after it.
    XawListHighlight(list, row);
    TextListRepaint(list);
}

void TextListRepaint(Widget list) {
    // Redisplay uses neither the event nor the region, so null will do for both.
    if (list && XtIsRealized(list))
        Redisplay(list, nullptr, nullptr);
}

// Null for a negative or too large index, so a "no selection" of -1 can be passed straight in. The
// block stays the list's property and lasts until the next layout.
const typeset::TextBlock *TextListRow(Widget list, int row) {
    if (!list || !XtIsSubclass(list, textListWidgetClass) || row < 0)
        return nullptr;
    const auto *rows = FaceOf(list).rows;
    if (!rows || static_cast<size_t>(row) >= rows->size())
        return nullptr;
    return &(*rows)[static_cast<size_t>(row)];
}
