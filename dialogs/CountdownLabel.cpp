// The countdown label of REMIND and ACTIONUI and its once-a-second step.

#include "dialogs/CountdownLabel.h"

#include "accessibility/Accessibility.h"
#include "appearance/Scale.h"
#include "dialogs/Countdown.h"
#include "dialogs/DialogState.h"
#include "dialogs/DialogWindow.h"
#include "dialogs/RemindRow.h"
#include "protocol/ExitCleanup.h"
#include "texts/Xlate.h"

#include "widgets/TextLabel.h"

#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>

namespace {

// One countdown step; the last one takes the dialog's final action.
void RefreshCountdown(XtPointer client_data, XtIntervalId *id, void (*produce)(),
                      XtTimerCallbackProc refresh, void (*finalAction)()) {
    // An Xt timeout fires once, so the id that just fired is spent and must not stay in gTimerId.
    if (id && *id == gTimerId)
        gTimerId = 0;
    Widget label = static_cast<Widget>(client_data);
    if (label && gCount > 0) {
        // Starting from 3, the steps show 2 and then 1, and the third reaches 0 and answers; 0
        // itself is not displayed.
        gCount--;
        if (gCount > 0) {
            // Rewrites gCountdownString, so it has to run before the label and the accessibility
            // side are given that buffer.
            Translate(produce);
            SetValue(label, XtNlabel, reinterpret_cast<XtArgVal>(gCountdownString));
            accessibility::CountdownChanged(label, gCountdownString);
            gTimerId = XtAppAddTimeOut(app_context, 1000, refresh, label);
            return;
        }
    }
    // Also reached when there is no label or the count was already 0; neither of the actions
    // passed here returns.
    finalAction();
}

[[noreturn]] void AcceptAnswer() {
    ExitCleanup(0, "OK");
}

[[noreturn]] void RemindAnswer() {
    remind_command(nullptr, nullptr, nullptr);
}
} // namespace

Widget CreateCountdownLabel(Widget form, Widget messageText, void (*produce)(),
                            XtTimerCallbackProc refresh) {
    // Fills gCountdownString before the label is created with it.
    Translate(produce);
    WidgetArgs args;
    args.Set(XtNborderWidth, 0)
        .Set(XtNfromVert, reinterpret_cast<XtArgVal>(messageText))
        .Set(XtNlabel, reinterpret_cast<XtArgVal>(gCountdownString))
        .Set(XtNvertDistance, Scaled(10));
    Widget label = args.CreateManaged("text3", textLabelWidgetClass, form);
    // Takes the message's width instead of that of the first text.
    SetValue(label, XtNwidth, WidgetWidth(messageText));
    accessibility::Countdown(label, gCountdownString);
    // The first step comes a second from now, so the full count shows until then. The refresh
    // procedure must go with produce, or later steps would show the other dialog's text.
    gTimerId = XtAppAddTimeOut(app_context, 1000, refresh, label);
    return label;
}

// Passes itself along so that the shared step can schedule it again.
void RefreshRemindCountdownLabel(XtPointer client_data, XtIntervalId *id) {
    RefreshCountdown(client_data, id, UpdateRemindCountdownString, RefreshRemindCountdownLabel,
                     RemindAnswer);
}

void RefreshOKCountdownLabel(XtPointer client_data, XtIntervalId *id) {
    RefreshCountdown(client_data, id, UpdateOKCountdownString, RefreshOKCountdownLabel,
                     AcceptAnswer);
}
