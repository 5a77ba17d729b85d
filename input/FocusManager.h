#pragma once

// Keyboard operation of the dialog windows. Tab and Shift+Tab move a focus
// through the buttons and the remind list in reading order, drawn as a frame
// around the focused widget; Return and Space press the focused button, the
// arrow keys, Home and End move the list's selection, Escape closes the window
// as the window manager would. Page Up and Page Down scroll the window's
// message, and so do Home and End while the list has no focus. Every key is
// dropped during the first second after the window gets the keyboard, and a
// key already down then until it is released: someone typing in another
// window must not answer a dialog that has just come up under their hands,
// nor move its message away from the start before it is read.

#include <X11/Intrinsic.h>

#include <initializer_list>

constexpr int cKeyGuardMilliseconds = 1000;

// Makes the window of a realized shell keyboard-operable. focusable: the
// buttons and the remind list, in any order (null ones are left out); initial:
// the widget focused at first, or null; closeAction: the action that the
// window manager's close request calls on this shell; reading: the message
// text the paging keys scroll, or null. Call it once the window's widgets are
// all there, before the toolkit handles the window's first events: the keys
// then do the same wherever the pointer rests.
void ManageKeyboard(Widget shell, std::initializer_list<Widget> focusable, Widget initial,
                    const char *closeAction, Widget reading = nullptr);

// Called with the shell and the newly focused widget whenever the focus of
// a window moves, its first focus included; one observer at most.
void ObserveFocus(void (*observer)(Widget shell, Widget focused));

// Binds a key sequence of that shell to an action of the application, behind
// the same first-second guard.
void BindGuardedKey(Widget shell, const char *keys, const char *action);

// The list belongs to that button: Return on the list presses it, and Home,
// End, Up and Down move the list's selection while it has the focus.
void SetListButton(Widget list, Widget button);
