#pragma once

// Keyboard operation of the dialog windows. Tab and Shift+Tab move a focus
// through the buttons and the remind list in reading order, drawn as a frame
// around the focused widget; Return and Space press the focused button, the
// arrow keys, Home and End move the list's selection, Escape closes the window
// as the window manager would. Every key is dropped during the first second
// after the window is mapped: someone typing in another window must not answer
// a dialog that has just come up under their hands.

#include <X11/Intrinsic.h>

#include <initializer_list>

constexpr int cKeyGuardMilliseconds = 1000;

// Makes the window of a realized shell keyboard-operable. focusable: the
// buttons and the remind list, in any order (null ones are left out); initial:
// the widget focused at first, or null; closeAction: the action that the
// window manager's close request calls on this shell. Call it before the
// toolkit handles the window's first events.
void ManageKeyboard(Widget shell, std::initializer_list<Widget> focusable, Widget initial,
                    const char *closeAction);

// Binds a key sequence of that shell to an action of the application, behind
// the same first-second guard.
void BindGuardedKey(Widget shell, const char *keys, const char *action);
