#pragma once

// What assistive technology (a screen reader) is told about the dialogs. Only
// when assistive technology is on is the accessibility module loaded, and with
// it ATK, GLib and D-Bus; until then what the dialogs say is kept, to be told
// when it loads. Texts are given in the locale's encoding, as the widgets show them.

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

// Decides; when on, the module is loaded and started on the toolkit's loop
// once the first window shows, and told what the dialogs said until then.
// When off, the session bus's status is followed: switched on later, the
// module loads then. Call once, after the application is open; true when on.
bool Start(XtAppContext app);
// The module is loaded.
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
