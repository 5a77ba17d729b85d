#pragma once

// A read-only message, laid out by the engine: word-wrapped to the widget's
// width, with a vertical scroll bar always shown ("vScrollbar", left of the
// text, right of it in a right-to-left language). Class name "Text", so that
// resources set for the toolkit's text widget (colours, margins, the scroll
// bar's) still apply; faceName and faceSize as on the labels.

#include "typeset/TextBlock.h"

#include <X11/Intrinsic.h>

extern WidgetClass messageViewWidgetClass;

// Resource names of its own; the others are the toolkit's.
#define XtNmessage "string"

enum class ScrollStep { LineUp, LineDown, PageUp, PageDown, Start, End };

// Moves what is shown; lines move whole, and the last line stops at the
// bottom. Several lines at once: count repeats a line step.
void ScrollMessage(Widget view, ScrollStep step, int count = 1);
// The index of the first line shown, and whether the last one is shown whole.
int FirstShownLine(Widget view);
bool EndShown(Widget view);
// The laid-out text, and where its top-left corner is drawn in the widget now.
const typeset::TextBlock *MessageBlock(Widget view);
void MessageOrigin(Widget view, int *x, int *y);
Widget MessageScrollbar(Widget view);
