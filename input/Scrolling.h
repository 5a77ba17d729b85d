#pragma once

// Reading long texts and lists: the mouse wheel over the message texts and the
// remind list, and the paging keys on the texts. Nothing here answers or
// changes a selection; it only moves what is shown.

#include <X11/Intrinsic.h>

// The wheel over a message text; call once it is realized.
void AddTextReading(Widget text);
// One paging key's step on a message text: "pageup", "pagedown", "home" or
// "end". The window's key handling calls it, behind its guard.
void ScrollTextByKey(Widget text, XEvent *event, const char *step);
// Wheel over a list that is the child of a viewport, one entry per step.
void AddListWheel(Widget list);

// Scroll bars that follow a drag with either button.
void OverrideScrollbarTranslations(Widget scrollbar);
// The vertical scroll bar of a message text.
void OverrideTextScrollbarTranslations(Widget text);
// Scrolls the viewport so that the list's selected row shows.
void ScrollListToCurrent(Widget viewport, Widget list);
