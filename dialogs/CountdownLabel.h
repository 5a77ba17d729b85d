#pragma once

// The label "text3" under the message text of REMIND and ACTIONUI with
// ":AUTO": it counts down once a second and gives the answer when it ends.

#include <X11/Intrinsic.h>

Widget CreateCountdownLabel(Widget form, Widget messageText, void (*produce)(),
                            XtTimerCallbackProc refresh);
void RefreshRemindCountdownLabel(XtPointer client_data, XtIntervalId *id);
void RefreshOKCountdownLabel(XtPointer client_data, XtIntervalId *id);
