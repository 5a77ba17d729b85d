#pragma once

// Labels and buttons whose text the engine draws. They are the toolkit's
// Label and Command with the same class names, resources and callbacks
// (colours, padding, justify, sensitivity, the pressed look), plus faceName
// (a Pango font description over the desktop's font) and faceSize (points).

#include "typeset/TextBlock.h"

#include <X11/Intrinsic.h>

extern WidgetClass textLabelWidgetClass;
extern WidgetClass textCommandWidgetClass;

// The laid-out label of either, for the accessibility module and tests.
const typeset::TextBlock *LabelBlock(Widget w);
// Where the block's top-left corner is drawn in the widget.
void LabelOrigin(Widget w, int *x, int *y);
