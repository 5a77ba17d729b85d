#pragma once

// Reading long texts and lists: the mouse wheel over the message texts and the
// remind list, and the paging keys on the texts. Nothing here answers or
// changes a selection; it only moves what is shown.

#include <X11/Intrinsic.h>

// Wheel and paging keys on a message text; call once it is realized.
void AddTextReading(Widget text);
// Wheel over a list that is the child of a viewport, one entry per step.
void AddListWheel(Widget list);
