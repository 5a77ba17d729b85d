#pragma once

// The dialogs' process-wide state that the window mechanics, the three dialogs
// and the exit share. Plain variables, alive until the process exits.

#include <X11/Intrinsic.h>

extern Widget toplevel;
extern XtAppContext app_context;
extern char *gTitleString;
extern XtIntervalId gTimerId; // the countdown's next step, 0 when none is due
extern bool gPreviewActive;
extern Widget gDisabledButton; // "Preview Action..." while its window is open
extern char *gPreviewString;   // ACTIONUI's ACTIONPREVIEW, the preview window's text
