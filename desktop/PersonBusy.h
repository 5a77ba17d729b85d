#pragma once

// Whether a dialog may interrupt the person now. They are busy while the
// window with the keyboard is full screen (slides, a call, a film, a game),
// the screen is mirrored (a projector) or the desktop's do-not-disturb is on
// (the session bus, or on GNOME its own settings),
// and typing while their input has not rested for a second. A dialog opens quietly then, and comes
// forward once neither holds.

#include "bus/SessionBus.h"
#include "desktop/Monitors.h"

#include <X11/Intrinsic.h>

#include <vector>

// Starts following the signs on the display of the shell: the active window
// and its state, the outputs, the server's idle time, and the session bus's
// do-not-disturb (facts as asked, then its changes). Once, early.
void WatchThePerson(Widget shell, const bus::SessionFacts &facts);

// A full-screen window has the keyboard, the screen is mirrored, or the
// desktop's do-not-disturb is on.
bool PersonBusy();
// Input within the last second, while no window of ours has the keyboard;
// never where the server keeps no idle time. On Wayland the compositor counts
// the input; where it cannot be asked and the keyboard is in no X window, the
// keyboard is the person's.
bool PersonTyping();
// On Wayland no X window has the keyboard: a native window has it, whose full
// screen no X client can see.
bool KeyboardInNativeWindow();
// Where a dialog opens: the pointer's monitor, unless a full-screen window
// with the keyboard covers it and some monitor is free of one.
ScreenArea QuietDialogArea(Display *display, Screen *screen);

// Calls back once, with the window, as soon as the person is neither busy nor
// typing: at once when that holds already. A later call for the same window
// replaces the earlier one.
using WhenFree = void (*)(Display *display, Window w);
void CallWhenFree(Display *display, Window w, WhenFree call);

// The pure rules, for the unit tests.
namespace busy {
// Who tells whether the person is typing: the X server's idle time, the
// compositor's, or nobody (then they are, until the keyboard comes to X).
enum class RestFrom { XServer, Compositor, Nobody };
// xKeyboard: an X window has the keyboard, as the root's active window says.
RestFrom WhoSaysRest(bool wayland, bool compositorAnswers, bool xKeyboard);
struct Crtc {
    int x = 0, y = 0, width = 0, height = 0;
    int outputs = 0; // lit outputs showing it
};
// Two outputs show one picture, or part of it: one CRTC drives both, or two
// CRTCs overlap (a clone at a smaller size shares the origin).
bool Mirrored(const std::vector<Crtc> &crtcs);
// XDG_CURRENT_DESKTOP names GNOME among its colon-separated desktops.
bool GnomeDesktop(const char *currentDesktop);
// Plasma's Inhibited, or GNOME's show-banners off; what nobody said is off.
bool DoNotDisturb(const bus::SessionFacts &facts);
// The monitor to open on: the one asked for unless a full-screen window
// overlaps it; then the first monitor that none overlaps, else the one asked
// for. (A monitor spanning the others, as a server may list, is never free.)
ScreenArea FreeArea(const ScreenArea &asked, const std::vector<ScreenArea> &monitors,
                    const std::vector<ScreenArea> &fullScreen);
} // namespace busy
