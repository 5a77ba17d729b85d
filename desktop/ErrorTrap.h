#pragma once

// Requests about other programs' windows, which may go at any moment (a menu
// or a notification closing, a window manager restarting its frames): while a
// trap is set, their errors are expected and do not end the dialog.

#include <X11/Xlib.h>

class ErrorTrap {
public:
    // Errors of requests made before the trap still reach the dialog's handler.
    explicit ErrorTrap(Display *display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap &) = delete;
    ErrorTrap &operator=(const ErrorTrap &) = delete;
    // Whether a request made since the trap was set failed.
    bool Caught();

private:
    Display *display_;
    XErrorHandler previous_;
};
