#pragma once

// The X and toolkit error handlers: each ends the helper with its error line.

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

int X_ErrorHandler(Display *display, XErrorEvent *event);
int X_IOErrorHandler(Display *display);
void Xt_ErrorHandler(String message);

// Xlib calls these from inside a request, possibly one that waits for its
// reply; until the process ends, the display must not be used again.
bool XlibErrorHandlerRunning();
