// REMIND: the agent's message, a button that runs the pending actions now,
// the remind row, and with ":AUTO" a countdown that gives the remind answer.

#include "dialogs/Dialogs.h"

#include "accessibility/Accessibility.h"
#include "desktop/WindowManners.h"
#include "dialogs/Countdown.h"
#include "dialogs/CountdownLabel.h"
#include "dialogs/DialogState.h"
#include "dialogs/DialogWindow.h"
#include "dialogs/RemindChoices.h"
#include "dialogs/RemindRow.h"
#include "input/FocusManager.h"
#include "input/Scrolling.h"
#include "protocol/ExitCleanup.h"
#include "protocol/Request.h"
#include "texts/LocaleText.h"
#include "texts/Xlate.h"

#include "widgets/TextLabel.h"

#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>

namespace {

// Shows a message with one button that answers "RUNALL" and a remind row that answers with a
// delay; both end the process through ExitCleanup. DoRemindMessage reads the request, copies its
// times into globals shared with the remind row and the countdown, and builds the list texts
// before the toolkit opens. The widgets are then placed under one another and realized, so that
// widening and mirroring work on a finished layout. Scrolling and keyboard handling are added
// after mapping, just before the event loop.
void runactions_command(Widget, XtPointer, XtPointer) {
    ExitCleanup(0, "RUNALL");
}

void RunActions(Widget w, XEvent *, String *, Cardinal *) {
    runactions_command(w, nullptr, nullptr);
}

XtActionsRec remindActions[] = {
    {const_cast<char *>("Remind again"), Remind},
    {const_cast<char *>("RunActions"), RunActions},
    {const_cast<char *>("SystemMenuClose"), SystemMenuClose},
    {const_cast<char *>("PopupClose"), PopupClose},
    {const_cast<char *>("Nothing"), nullptr},
};

const char remindShellTranslations[] = "<Message>WM_PROTOCOLS:  SystemMenuClose()\n";

} // namespace

int DoRemindMessage(const char *modifiers, int argc, char **argv) {
    static RemindRequest request;
    if (const char *error = ReadRemindRequest(stdin, modifiers, request))
        ExitCleanup(-1, error);
    xlateEnable = request.xlate;
    gCount = request.autoTime;
    gSecondsToRemindCountdown = request.maxRemindTime;
    gDisableRemindAllowed = request.remindTime > 0;
    gTitleString = request.title.bytes.get();
    if (xlateEnable) {
        SetUpTranslation(request.xlatePath.Text());
    } else {
        char *texts[] = {request.title.bytes.get(), request.message.bytes.get(),
                         request.buttonText.bytes.get()};
        SetUpLocaleText(texts, 3);
    }
    // The list widget is later given gRemindListStrings directly, so the texts must be complete by
    // now; a failed translation ends the process before a window exists.
    if (TranslationError code = BuildRemindListStrings())
        TranslationErrorExitCleanup(code);

    Widget form = OpenDialogApplication("OrvUI", remindActions, XtNumber(remindActions),
                                        remindShellTranslations, false, &argc, argv);

    // Static, so that the characters messageText points to stay valid for as long as the widgets
    // use them.
    static Stringy message;
    const char *messageText = request.message.Text();
    if (xlateEnable) {
        // Only a translated message gets the number of pending actions worked in; otherwise the
        // request's own text is shown.
        Translate([&] {
            message = MakeLocaleText(XlateMessageWithCount(
                request.message.Text(), static_cast<unsigned int>(request.actionCount)));
        });
        messageText = message;
    }
    accessibility::Window(toplevel, gTitleString, messageText);
    Widget textmain = CreateMessageText("textmain", form, 800, messageText);
    accessibility::Text(textmain, messageText);
    // The widget both buttons hang under: the message itself, or the countdown label when gCount
    // is not zero.
    Widget above = textmain;
    if (gCount != 0)
        above = CreateCountdownLabel(form, textmain, UpdateRemindCountdownString,
                                     RefreshRemindCountdownLabel);

    static Stringy buttonLabel;
    buttonLabel =
        WidgetText(request.buttonText.Text(), [&] { return XlateText(request.buttonText.Text()); });
    WidgetArgs okArgs;
    okArgs.Set(XtNlabel, reinterpret_cast<XtArgVal>(static_cast<const char *>(buttonLabel)))
        .Set(XtNfromVert, reinterpret_cast<XtArgVal>(above));
    Widget ok = okArgs.CreateManaged("ok", textCommandWidgetClass, form);
    RightAlignUnder(ok, textmain);
    XtAddCallback(ok, XtNcallback, runactions_command, nullptr);
    accessibility::Button(ok, buttonLabel);

    // Sets buttonRemind and remindList, which ManageKeyboard needs below, and starts the timer
    // that trims the list once a second.
    CreateRemindRow(form, above, textmain, request.remindTime);

    RealizeUnmapped(toplevel);
    // Widening has to come before mirroring, which moves the form's children by their current
    // sizes and does not resize them.
    WidenRemindViewport();
    MirrorForRightToLeft(form);
    // Only a dialog that will answer by itself when its time is up is put on every workspace.
    if (gCount != 0)
        StickToEveryWorkspace();
    MapCentred(toplevel);
    OverrideTextScrollbarTranslations(textmain);
    AddTextReading(textmain);
    FinishRemindRow();
    // The button that runs the actions comes first in the list, but the remind button is the one
    // passed separately, as is the message text.
    ManageKeyboard(toplevel, {ok, buttonRemind, remindList}, buttonRemind, "SystemMenuClose",
                   textmain);
    XtAppMainLoop(app_context);
    return 0;
}
