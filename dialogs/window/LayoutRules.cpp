// The layout rules: widths and places read back, and the rules that align,
// centre and mirror the widgets of a form.

#include "dialogs/DialogWindow.h"

#include "appearance/Scale.h"
#include "widgets/WidgetText.h"

#include <X11/IntrinsicP.h>

#include <X11/CompositeP.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>

#include <utility>
#include <vector>

Dimension WidgetWidth(Widget w) {
    Dimension width = 0;
    XtVaGetValues(w, XtNwidth, &width, nullptr);
    return width;
}

Dimension WidgetBorderWidth(Widget w) {
    Dimension border = 0;
    XtVaGetValues(w, XtNborderWidth, &border, nullptr);
    return border;
}

Position WidgetX(Widget w) {
    Position x = 0;
    XtVaGetValues(w, XtNx, &x, nullptr);
    return x;
}

void SetHorizDistance(Widget w, int distance) {
    SetValue(w, XtNhorizDistance, distance);
}

// The rules measure from the form's edge, which is right while the aligned
// widget stands at the toolkit's own distance from it; the package's
// app-defaults move it further in, and the button has to follow.
int ShiftFromDefaultPlace(Widget aligned) {
    // The toolkit's default distance, as the display scale makes it.
    const int toolkitFormDistance = Scaled(4);
    int distance = toolkitFormDistance;
    XtVaGetValues(aligned, XtNhorizDistance, &distance, nullptr);
    return distance - toolkitFormDistance;
}

void RightAlignUnder(Widget button, Widget text) {
    SetHorizDistance(button, ShiftFromDefaultPlace(text) + WidgetWidth(text) +
                                 2 * WidgetBorderWidth(text) - WidgetWidth(button));
}

void MirrorForRightToLeft(Widget form) {
    if (!RightToLeftLocale())
        return;
    auto *composite = reinterpret_cast<CompositeWidget>(form);
    int width = form->core.width;
    std::vector<std::pair<Widget, int>> places;
    for (Cardinal i = 0; i < composite->composite.num_children; i++) {
        Widget c = composite->composite.children[i];
        if (!XtIsManaged(c))
            continue;
        int outer = c->core.width + 2 * c->core.border_width;
        places.emplace_back(c, width - c->core.x - outer);
    }
    // Unmanaged meanwhile: a viewport's own set-values would leave the form's
    // new layout pending, and its place stale, until something else moves.
    std::vector<Widget> children;
    for (const auto &place : places)
        children.push_back(place.first);
    XtUnmanageChildren(children.data(), static_cast<Cardinal>(children.size()));
    for (const auto &[child, x] : places)
        SetHorizDistance(child, x);
    XtManageChildren(children.data(), static_cast<Cardinal>(children.size()));
}

void CenterUnder(Widget button, Widget above) {
    SetHorizDistance(button,
                     ShiftFromDefaultPlace(above) + (WidgetWidth(above) - WidgetWidth(button)) / 2);
}
