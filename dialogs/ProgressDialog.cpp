// PROGRESS: the agent's message with a "Hide" button; Ctrl+H hides as well.

#include "dialogs/Dialogs.h"

#include "accessibility/Accessibility.h"
#include "appearance/Scale.h"
#include "dialogs/DialogState.h"
#include "dialogs/DialogWindow.h"
#include "input/FocusManager.h"
#include "protocol/ExitCleanup.h"
#include "protocol/Request.h"
#include "texts/LocaleText.h"
#include "texts/Xlate.h"

#include "widgets/TextLabel.h"

#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>

namespace {

// Reads a progress request from stdin, shows its message above a hide button and then stays in the
// toolkit's event loop. The texts are prepared before the application opens, the widgets exist
// before the shell is realized, and the keys are bound before the window is mapped. The button
// hides through hide_command, the key through the Hide action.
XtActionsRec progressActions[] = {
    {const_cast<char *>("Hide"), Hide},
    {const_cast<char *>("SystemMenuClose"), SystemMenuClose},
    {const_cast<char *>("Nothing"), nullptr},
};

// "#override" replaces the shell's own bindings for these events and keeps its others;
// WM_PROTOCOLS is the client message that carries the window manager's request to close.
const char progressShellTranslations[] = "#override\n"
                                         "\t\tCtrl<Key>H: Hide()\n"
                                         "\t\t<Message>WM_PROTOCOLS:  SystemMenuClose()\n";

} // namespace

int DoProgressMessage(const char *modifiers, int argc, char **argv) {
    // Static, because gTitleString keeps a raw pointer into the request while the window lives.
    static ProgressRequest request;
    // A null result means the request was read; anything else is the error line the process ends
    // with.
    if (const char *error = ReadProgressRequest(stdin, modifiers, request))
        ExitCleanup(-1, error);
    xlateEnable = request.xlate;
    gTitleString = request.title.bytes.get();
    if (xlateEnable) {
        SetUpTranslation(request.xlatePath.Text());
    } else {
        char *texts[] = {request.title.bytes.get(), request.message.bytes.get()};
        SetUpLocaleText(texts, 2);
    }

    Widget form = OpenDialogApplication("ORVProgress", progressActions, XtNumber(progressActions),
                                        progressShellTranslations, false, &argc, argv);

    accessibility::Window(toplevel, gTitleString, request.message.Text());
    WidgetArgs textArgs;
    textArgs.Set(XtNborderWidth, 0)
        .Set(XtNlabel, reinterpret_cast<XtArgVal>(request.message.Text()));
    Widget text = textArgs.CreateManaged("text", textLabelWidgetClass, form);
    accessibility::Text(text, request.message.Text());

    // Static for the same reason: the button and the accessibility call are given its raw
    // characters.
    static Stringy hideLabel;
    hideLabel = WidgetText("Hide", XlateHideLabel);
    WidgetArgs buttonArgs;
    buttonArgs.Set(XtNfromVert, reinterpret_cast<XtArgVal>(text))
        .Set(XtNlabel, reinterpret_cast<XtArgVal>(static_cast<const char *>(hideLabel)))
        .Set(XtNvertDistance, Scaled(10));
    Widget button = buttonArgs.CreateManaged("button", textCommandWidgetClass, form);
    CenterUnder(button, text);
    XtAddCallback(button, XtNcallback, hide_command, nullptr);
    accessibility::Button(button, hideLabel);

    RealizeUnmapped(toplevel);
    // The shell keeps its keys, Ctrl+H among them, behind the first-second guard.
    ManageKeyboard(toplevel, {button}, button, "SystemMenuClose");
    BindGuardedKey(toplevel, "Ctrl<Key>H", "Hide");
    MapCentred(toplevel);
    // XtAppMainLoop returns only once the application context's exit flag is set.
    XtAppMainLoop(app_context);
    return 0;
}
