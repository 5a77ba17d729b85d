// ACTIONUI: the agent's message and an accept button; on request a preview
// window, a cancel button, the remind row and a countdown that accepts.

#include "dialogs/Dialogs.h"

#include "accessibility/Accessibility.h"
#include "appearance/Scale.h"
#include "desktop/MonitorChanges.h"
#include "desktop/WindowManners.h"
#include "desktop/WindowTitle.h"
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
#include <X11/Shell.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>

namespace {

// Runs a message dialog whose buttons, key actions and countdown hand their answer to ExitCleanup.
// DoActionUIMessage reads the request from stdin, prepares the texts, builds the widgets in one
// form, lays them out while the window is still unmapped, and then enters the event loop.
// Callbacks and translation actions end in the same command functions. The preview is a second
// shell beside the dialog; opening or closing it gives no answer.
void ok_command(Widget, XtPointer, XtPointer) {
    ExitCleanup(0, "OK");
}

// Cancelling is a regular answer, so the status is 0 as for "OK"; a request that cannot be read
// passes -1 instead.
void cancel_command(Widget, XtPointer, XtPointer) {
    ExitCleanup(0, "CANCEL");
}

void preview_command(Widget w, XtPointer, XtPointer);

void Ok(Widget w, XEvent *, String *, Cardinal *) {
    ok_command(w, nullptr, nullptr);
}
void Cancel(Widget w, XEvent *, String *, Cardinal *) {
    cancel_command(w, nullptr, nullptr);
}
// Unlike the two commands above, preview_command uses its widget: the one this action fires on is
// made insensitive and remembered in gDisabledButton.
void Preview(Widget w, XEvent *, String *, Cardinal *) {
    preview_command(w, nullptr, nullptr);
}

XtActionsRec actionUIActions[] = {
    {const_cast<char *>("Remind again"), Remind},
    {const_cast<char *>("Preview"), Preview},
    {const_cast<char *>("Cancel"), Cancel},
    {const_cast<char *>("Ok"), Ok},
    {const_cast<char *>("SystemMenuClose"), SystemMenuClose},
    {const_cast<char *>("PopupClose"), PopupClose},
    {const_cast<char *>("Nothing"), nullptr},
};

// Closing the main window answers "CLOSED", while closing the preview just destroys that shell,
// hence a separate table for each.
const char actionUIShellTranslations[] = "<Message>WM_PROTOCOLS:  SystemMenuClose()\n";
const char previewShellTranslations[] = "<Message>WM_PROTOCOLS:  PopupClose()\n";

Stringy gPreviewHideLabel;

void preview_command(Widget w, XtPointer, XtPointer) {
    // ClosePreview makes the button sensitive again through gDisabledButton. gPreviewActive stops
    // a second window when the command arrives some other way than by a click.
    XtSetSensitive(w, False);
    gDisabledButton = w;
    if (gPreviewActive)
        return;
    gPreviewActive = true;

    Position x = 0, y = 0;
    // The preview is created at the dialog's own position.
    XtVaGetValues(toplevel, XtNx, &x, XtNy, &y, nullptr);
    WidgetArgs shellArgs;
    shellArgs.Set(XtNx, x).Set(XtNy, y).Set(XtNtitle, reinterpret_cast<XtArgVal>(gTitleString));
    NoInputMethod(shellArgs);
    Widget shell = XtCreatePopupShell("ORVagentPreview", transientShellWidgetClass, toplevel,
                                      shellArgs.List(), shellArgs.Count());
    XtOverrideTranslations(shell, XtParseTranslationTable(previewShellTranslations));
    accessibility::Window(shell, gTitleString, gPreviewString);
    Widget form = XtCreateManagedWidget("popupform", formWidgetClass, shell, nullptr, 0);
    Widget text = CreateMessageText("textpopup", form, 500, gPreviewString);
    accessibility::Text(text, gPreviewString);

    // Kept for the rest of the process; a failure here ends through the
    // TranslationError line like every other translation.
    if (gPreviewHideLabel.Null())
        gPreviewHideLabel = WidgetText("Hide", XlateHideLabel);
    WidgetArgs buttonArgs;
    buttonArgs
        .Set(XtNlabel, reinterpret_cast<XtArgVal>(static_cast<const char *>(gPreviewHideLabel)))
        .Set(XtNfromVert, reinterpret_cast<XtArgVal>(text));
    Widget button = buttonArgs.CreateManaged("okx", textCommandWidgetClass, form);
    CenterUnder(button, text);
    // The shell travels as client data, because close_dialog destroys whatever widget it is given
    // there.
    XtAddCallback(button, XtNcallback, close_dialog, shell);
    accessibility::Button(button, gPreviewHideLabel);

    // The protocol goes on before the window is first mapped: a window
    // manager that reads it only then would otherwise kill the helper when the
    // preview is closed.
    XtRealizeWidget(shell);
    // SetWindowTitle returns without effect on an unrealized shell, so it has to follow
    // XtRealizeWidget.
    SetWindowTitle(shell, gTitleString);
    SetDeleteWindowProtocol(shell);
    SetWindowManners(shell);
    ActivateWhenMapped(shell);
    KeepOnAMonitor(shell, CenterDialogOnDisplay);
    // Without a grab the dialog stays usable beside the preview. Its countdown is not stopped
    // either, and can accept while the preview is open.
    XtPopup(shell, XtGrabNone);
    OverrideTextScrollbarTranslations(text);
    AddTextReading(text);
    ManageKeyboard(shell, {button}, button, "PopupClose", text);
}

} // namespace

int DoActionUIMessage(const char *modifiers, int argc, char **argv) {
    // Static because the globals set below point into the request's own bytes, and the timer and
    // the preview read them long after this setup.
    static ActionUIRequest request;
    if (const char *error = ReadActionUIRequest(stdin, modifiers, request))
        ExitCleanup(-1, error);
    xlateEnable = request.xlate;
    // Zero means no countdown: no label, no timer, and no sticking to every workspace.
    gCount = request.autoTime;
    gAutoMessageString = request.autoMessage.bytes.get();
    if (request.remind) {
        gSecondsToRemindCountdown = request.maxRemindTime;
        gDisableRemindAllowed = request.remindTime > 0;
    }
    gTitleString = request.title.bytes.get();
    gPreviewString = request.actionPreview.bytes.get();
    // This has to come before OpenDialogApplication: SetUpTranslation installs the language
    // procedure, which Xt consults while it opens the display.
    if (xlateEnable) {
        SetUpTranslation(request.xlatePath.Text());
    } else {
        char *texts[] = {request.title.bytes.get(), request.message.bytes.get(),
                         request.buttonText.bytes.get(), request.autoMessage.bytes.get(),
                         request.actionPreview.bytes.get()};
        SetUpLocaleText(texts, 5);
    }
    // A zero code means success; any other ends the process before a window exists.
    if (TranslationError code = BuildRemindListStrings())
        TranslationErrorExitCleanup(code);

    // The true installs the toolkit error handler before the application opens, so errors raised
    // during opening reach it too.
    Widget form = OpenDialogApplication("OrvUI", actionUIActions, XtNumber(actionUIActions),
                                        actionUIShellTranslations, true, &argc, argv);

    accessibility::Window(toplevel, gTitleString, request.message.Text());
    Widget textmain = CreateMessageText("textmain", form, 700, request.message.Text());
    accessibility::Text(textmain, request.message.Text());
    // The widget the buttons hang under: the countdown label when there is one, else the message.
    Widget above = textmain;
    if (gCount != 0)
        above =
            CreateCountdownLabel(form, textmain, UpdateOKCountdownString, RefreshOKCountdownLabel);

    static Stringy okLabel;
    okLabel =
        WidgetText(request.buttonText.Text(), [&] { return XlateText(request.buttonText.Text()); });
    WidgetArgs okArgs;
    okArgs.Set(XtNlabel, reinterpret_cast<XtArgVal>(static_cast<const char *>(okLabel)))
        .Set(XtNfromVert, reinterpret_cast<XtArgVal>(above));
    Widget ok = okArgs.CreateManaged("ok", textCommandWidgetClass, form);
    // The distance depends on the button's width, so the button must already exist with its label.
    // A text 700 wide with border 1 and a button 60 wide give 700 + 2 - 60 = 642 when the text
    // stands at its default place.
    RightAlignUnder(ok, textmain);
    XtAddCallback(ok, XtNcallback, ok_command, nullptr);
    accessibility::Button(ok, okLabel);

    // These stay null when the request does not ask for them, and are handed to ManageKeyboard
    // either way.
    Widget preview = nullptr, cancel = nullptr;
    if (request.preview) {
        static Stringy previewLabel;
        previewLabel = WidgetText("Preview Action...", XlatePreviewLabel);
        WidgetArgs args;
        args.Set(XtNlabel, reinterpret_cast<XtArgVal>(static_cast<const char *>(previewLabel)))
            .Set(XtNfromVert, reinterpret_cast<XtArgVal>(above));
        preview = args.CreateManaged("preview", textCommandWidgetClass, form);
        XtAddCallback(preview, XtNcallback, preview_command, nullptr);
        accessibility::Button(preview, previewLabel);
    }

    if (request.cancel) {
        static Stringy cancelLabel;
        cancelLabel = WidgetText("Cancel", XlateCancelLabel);
        WidgetArgs args;
        args.Set(XtNlabel, reinterpret_cast<XtArgVal>(static_cast<const char *>(cancelLabel)))
            .Set(XtNfromVert, reinterpret_cast<XtArgVal>(above));
        // Created before it is placed, since its own width enters the distance. Unscaled, with a
        // text of 700, "ok" of 60 and "cancel" of 80, that is 700 - 60 - 80 - 10 = 550.
        cancel = args.CreateManaged("cancel", textCommandWidgetClass, form);
        // The text's border is not counted here, unlike for "ok".
        SetHorizDistance(cancel, ShiftFromDefaultPlace(textmain) + WidgetWidth(textmain) -
                                     WidgetWidth(ok) - WidgetWidth(cancel) - Scaled(10));
        XtAddCallback(cancel, XtNcallback, cancel_command, nullptr);
        accessibility::Button(cancel, cancelLabel);
    }

    // With a preview or cancel button on the line of "ok", the row is placed relative to "ok";
    // otherwise it gets the same reference widget as "ok" itself.
    if (request.remind)
        CreateRemindRow(form, request.preview || request.cancel ? ok : above, textmain,
                        request.remindTime);

    // Realizing without mapping settles the sizes while nothing is on screen, so the changes below
    // are not seen happening.
    RealizeUnmapped(toplevel);
    if (remindListViewport)
        WidenRemindViewport();
    // Mirroring computes new places from the current widths and positions, so it must follow every
    // step that changes them, such as widening the viewport.
    MirrorForRightToLeft(form);
    // This affects windows set up afterwards, so it has to precede MapCentred, which calls
    // SetWindowManners. A preview opened later is covered as well.
    if (gCount != 0)
        StickToEveryWorkspace();
    MapCentred(toplevel);
    OverrideTextScrollbarTranslations(textmain);
    AddTextReading(textmain);
    if (remindListViewport)
        FinishRemindRow();
    // The first focus defers or cancels, never accepts.
    ManageKeyboard(toplevel, {ok, preview, cancel, buttonRemind, remindList},
                   buttonRemind ? buttonRemind : cancel, "SystemMenuClose", textmain);
    // Callbacks, actions and the countdown timer run inside this loop, and the answers end the
    // process from there.
    XtAppMainLoop(app_context);
    return 0;
}
