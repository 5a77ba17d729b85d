#pragma once

// A list whose rows the engine draws: the toolkit's List (class name, resources,
// selection, callbacks and hit-testing) with rows measured and drawn by the
// engine, plus faceName and faceSize as on the labels.

#include "typeset/TextBlock.h"

#include <X11/Intrinsic.h>

extern WidgetClass textListWidgetClass;

// In place of XawListChange and XawListHighlight, which draw with the core
// font: the same, then the rows drawn anew.
void TextListChange(Widget list, const char **rows, int count);
void TextListHighlight(Widget list, int row);
// Draws every row again, as after the toolkit painted one of them.
void TextListRepaint(Widget list);
// A row as laid out, for the accessibility module.
const typeset::TextBlock *TextListRow(Widget list, int row);
