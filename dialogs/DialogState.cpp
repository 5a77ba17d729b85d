// The dialogs' process-wide state.

#include "dialogs/DialogState.h"

// Starting values before a dialog opens: no window, no timer due, no preview.
Widget toplevel = nullptr;
XtAppContext app_context = nullptr;
char *gTitleString = nullptr;
XtIntervalId gTimerId = 0;
bool gPreviewActive = false;
Widget gDisabledButton = nullptr;
char *gPreviewString = nullptr;
