#pragma once

// The X and toolkit error handlers: each ends the helper with its error line.

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

int X_ErrorHandler(Display *display, XErrorEvent *event);
int X_IOErrorHandler(Display *display);
void Xt_ErrorHandler(String message);
