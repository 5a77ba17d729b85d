// AtkComponent: where a widget, or a row of the list, is on the screen.

#include "accessibility/module/Module.h"

#include <X11/IntrinsicP.h>

#include <algorithm>

namespace a11y {

namespace {

// Starts from zeros, which remain the answer when the node is gone or its widget is not realized.
// A row has no widget of its own and borrows the list's.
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
    XtTranslateCoords(w, 0, 0, &rx, &ry);
    *x = rx - w->core.border_width;
    *y = ry - w->core.border_width;
    *width = w->core.width + 2 * w->core.border_width;
    *height = w->core.height + 2 * w->core.border_width;
    if (n->row >= 0 && n->parent) { // an even share of the list per row
        // With height 100 and three rows each gets 33 pixels, so row 2 starts 66 below the list's
        // inner top. max keeps the divisor above zero.
        int rows = std::max<int>(1, static_cast<int>(n->parent->children.size()));
        *height = w->core.height / rows;
        *y = ry + n->row * *height;
        *x = rx;
        *width = w->core.width;
    }
    if (coords == ATK_XY_WINDOW && n->window && n->window->widget) {
        Position sx = 0, sy = 0;
        // Both origins are screen positions, so their difference is relative to the window.
        XtTranslateCoords(n->window->widget, 0, 0, &sx, &sy);
        *x -= sx;
        *y -= sy;
    }
}

} // namespace

void ComponentInit(AtkComponentIface *iface) {
    iface->get_extents = GetExtents;
}

} // namespace a11y
