// Building the dialogs' widgets: argument lists, opening the toolkit
// application with what the desktop and the session bus say, and the message
// text. The exit closes what was opened here.

#include "dialogs/DialogWindow.h"

#include "accessibility/Accessibility.h"
#include "appearance/DesktopFont.h"
#include "appearance/DisplayScale.h"
#include "appearance/Palette.h"
#include "appearance/Scale.h"
#include "bus/SessionBus.h"
#include "desktop/PersonBusy.h"
#include "dialogs/DialogState.h"
#include "dialogs/ErrorHandlers.h"
#include "format/XLateInitializer.h"
#include "input/FocusManager.h"
#include "protocol/ExitActions.h"
#include "protocol/ExitCleanup.h"
#include "texts/Xlate.h"
#include "widgets/MessageView.h"

#include <X11/IntrinsicP.h>

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/XawImP.h>

#include <unistd.h>

void NoInputMethod(WidgetArgs &shellArgs) {
    // Every text is read-only, so an input method would only cost its start.
    shellArgs.Set(XtNopenIm, False);
}

void SetValue(Widget w, const char *name, XtArgVal value) {
    WidgetArgs args;
    args.Set(name, value);
    XtSetValues(w, args.List(), args.Count());
}

WidgetArgs &WidgetArgs::Set(const char *name, XtArgVal value) {
    XtSetArg(args[count], const_cast<char *>(name), value);
    count++;
    return *this;
}

Widget WidgetArgs::CreateManaged(const char *name, WidgetClass widgetClass, Widget parent) {
    // The toolkit converts a font set even for a widget that never draws with
    // it; in a multibyte locale that costs the server a look at every charset.
    Set(XtNfontSet, 0);
    return XtCreateManagedWidget(name, widgetClass, parent, args, count);
}

void SetUpTranslation(const char *libDirectory) {
    XtSetLanguageProc(nullptr, nullptr, nullptr);
    SetXlateLibLocation(libDirectory);
    XLateInitializer::The();
}

namespace {

// Long enough for a loaded session bus, short enough not to be noticed.
constexpr int cSessionBusTimeoutMs = 250;

PortalAppearance AppearanceOf(const bus::SessionFacts &facts) {
    return {facts.colorScheme, facts.contrast, facts.gnomeHighContrast};
}

void AppearanceChanged(const bus::SessionFacts &facts) {
    SetPortalAppearance(AppearanceOf(facts));
}

// A bus that fails or goes away only stops being followed.
void SessionBusReadable(XtPointer, int *, XtInputId *id) {
    bus::OnReadable();
    if (bus::WatchDescriptor() < 0)
        XtRemoveInput(*id);
}

void CloseDialogApplication() {
    // Closing the display from inside Xlib waits for good; dropping the
    // connection takes the windows off the screen just as well.
    if (XlibErrorHandlerRunning()) {
        close(ConnectionNumber(XtDisplay(toplevel)));
        return;
    }
    WithdrawDialogWindows();
    XtDestroyApplicationContext(app_context);
}

} // namespace

Widget OpenDialogApplication(const char *appClass, XtActionList actions, Cardinal actionCount,
                             const char *shellTranslations, bool toolkitHandlerFirst, int *argc,
                             char **argv) {
    XSetErrorHandler(X_ErrorHandler);
    XSetIOErrorHandler(X_IOErrorHandler);
    if (toolkitHandlerFirst)
        XtSetErrorHandler(Xt_ErrorHandler);
    WidgetArgs args;
    args.Set(XtNtitle, reinterpret_cast<XtArgVal>(gTitleString));
    NoInputMethod(args);
    toplevel = XtOpenApplication(&app_context, appClass, nullptr, 0, argc, argv, nullptr,
                                 applicationShellWidgetClass, args.List(), args.Count());
    if (!toplevel)
        ExitCleanup(-1, "Error: failed XtOpenApplication");
    AddExitAction(CloseDialogApplication);
    XtAppSetErrorHandler(app_context, Xt_ErrorHandler);
    StartColorScheme(toplevel, AppearanceOf(bus::AskSession(cSessionBusTimeoutMs)));
    bus::SetListener(bus::Change::Appearance, AppearanceChanged);
    ApplyDisplayScale(toplevel);
    StartTextEngine(toplevel);
    WatchThePerson(toplevel, bus::AskSession(cSessionBusTimeoutMs));
    if (bus::WatchDescriptor() >= 0)
        XtAppAddInput(app_context, bus::WatchDescriptor(),
                      reinterpret_cast<XtPointer>(XtInputReadMask), SessionBusReadable, nullptr);
    accessibility::Start(app_context);
    ObserveFocus(accessibility::Focus);
    XtAppAddActions(app_context, actions, actionCount);
    XtOverrideTranslations(toplevel, XtParseTranslationTable(shellTranslations));
    return XtCreateManagedWidget("form", formWidgetClass, toplevel, nullptr, 0);
}

Widget CreateMessageText(const char *name, Widget parent, Dimension width, const char *text) {
    WidgetArgs args;
    args.Set(XtNwidth, Scaled(width))
        .Set(XtNheight, Scaled(100))
        .Set(XtNstring, reinterpret_cast<XtArgVal>(text));
    return args.CreateManaged(name, messageViewWidgetClass, parent);
}
