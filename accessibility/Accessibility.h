#pragma once

// What assistive technology (a screen reader) is told about the dialogs. At
// start the program decides whether assistive technology is on; only then is
// the accessibility module loaded, and with it ATK, GLib and D-Bus. Every
// other function here does nothing while it is off. Texts are given in the
// locale's encoding, as the widgets show them.

#include <X11/Intrinsic.h>

#include <string>

namespace accessibility {

struct Decision {
    bool on = false;
    std::string busAddress;  // the accessibility bus
    bool sessionBus = false; // the session bus answered in time
};

// In this order: NO_AT_BRIDGE=1 off; GNOME_ACCESSIBILITY=1 on; else the
// session bus's org.a11y.Status (IsEnabled or ScreenReaderEnabled), asked
// with a bounded wait; no session bus or no answer in time: off. On also
// needs an accessibility bus that answers in time.
Decision Decide();

// Decides and, when on, loads the module and starts it on the toolkit's loop.
// Call once, after the application is open.
bool Start(XtAppContext app);
bool On();

// A top-level window: its title, its message as the description.
void Window(Widget shell, const char *title, const char *message);
// A read-only text: the message or the preview.
void Text(Widget widget, const char *text);
// The countdown label, and each new text of it.
void Countdown(Widget label, const char *text);
void CountdownChanged(Widget label, const char *text);
void Button(Widget button, const char *label);
// The remind list with the rows it offers now, labelled by the remind button.
void List(Widget list, Widget labelledBy, const char *const *rows, int count);
void ListRowsChanged(Widget list, const char *const *rows, int count);
// The keyboard focus frame of the window moved to this widget.
void Focus(Widget shell, Widget widget);

} // namespace accessibility
