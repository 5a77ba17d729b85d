// The X and toolkit error handlers and their line formats.

#include "dialogs/ErrorHandlers.h"

#include "protocol/ExitCleanup.h"

#include <cstdio>

namespace {

// Turns X and toolkit failures into one "XError", "XIOError" or "XtError" line for ExitCleanup
// with -1; the two Xlib handlers raise gInsideXlib first, so that exit code can tell the display
// is off limits.
bool gInsideXlib = false;

} // namespace

bool XlibErrorHandlerRunning() {
    return gInsideXlib;
}

int X_ErrorHandler(Display *display, XErrorEvent *event) {
    gInsideXlib = true;
    static const char prefix[] = "XError: ";
    char line[2048];
    // XGetErrorText writes over this text from just behind the prefix, eight bytes in.
    snprintf(line, sizeof line, "%sUnknown XError", prefix);
    const int prefixLength = sizeof prefix - 1;
    XGetErrorText(display, event->error_code, line + prefixLength,
                  static_cast<int>(sizeof line) - prefixLength);
    ExitCleanup(-1, line);
}

int X_IOErrorHandler(Display *) {
    gInsideXlib = true;
    ExitCleanup(-1, "XIOError");
}

void Xt_ErrorHandler(String message) {
    char line[2048];
    snprintf(line, sizeof line, "XtError: %s", message ? message : "");
    ExitCleanup(-1, line);
}
