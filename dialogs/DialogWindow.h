#pragma once

// The window mechanics the three dialogs share: argument lists, opening the
// toolkit application, the message text, the layout rules, realizing, centring
// and showing a window, taking the windows down at exit, and the close and
// hide actions.

#include <X11/Intrinsic.h>

// An argument list built in order.
class WidgetArgs {
public:
    WidgetArgs &Set(const char *name, XtArgVal value);
    ArgList List() { return args; }
    Cardinal Count() const { return count; }
    // Creates the managed widget. The engine draws every text, so no widget
    // asks the server for a font set it would never draw with.
    Widget CreateManaged(const char *name, WidgetClass widgetClass, Widget parent);

private:
    Arg args[16];
    Cardinal count = 0;
};

void SetValue(Widget w, const char *name, XtArgVal value);
// A shell argument: no input method is opened for its texts.
void NoInputMethod(WidgetArgs &shellArgs);

// Registers the language procedure, the library directory and the
// translation file; only with ":XLATE".
void SetUpTranslation(const char *libDirectory);

// Installs the handlers, opens the application with the shell title, adds the
// actions and the shell translations and returns the form "form". From then
// on the exit takes the windows down first.
Widget OpenDialogApplication(const char *appClass, XtActionList actions, Cardinal actionCount,
                             const char *shellTranslations, bool toolkitHandlerFirst, int *argc,
                             char **argv);

// Read-only word-wrapped text with a vertical scroll bar always shown, laid
// out by the engine.
Widget CreateMessageText(const char *name, Widget parent, Dimension width, const char *text);

Dimension WidgetWidth(Widget w);
Dimension WidgetBorderWidth(Widget w);
Position WidgetX(Widget w);
void SetHorizDistance(Widget w, int distance);
// How much further in than the toolkit's own form distance the form places a
// widget; the rules that align a button with it add this.
int ShiftFromDefaultPlace(Widget aligned);
void RightAlignUnder(Widget button, Widget text);
// In a right-to-left language, once laid out: every child of the form moves
// to the mirror place, as GTK mirrors its windows; sizes stay.
void MirrorForRightToLeft(Widget form);
void CenterUnder(Widget button, Widget above);

// Centres a shell on the monitor that holds the pointer (on one free of a full-screen
// window with the keyboard, when there is one); with one monitor, on the screen.
void CenterDialogOnDisplay(Widget w);
void SetDeleteWindowProtocol(Widget shell);
// Creates the windows without showing them, so that the window is centred and
// speaks WM_DELETE_WINDOW before the window manager first sees it.
void RealizeUnmapped(Widget shell);
void MapCentred(Widget shell);
// Takes the windows off the screen at once, even inside a callback, where the
// toolkit postpones closing the display until the callback returns.
void WithdrawDialogWindows();

void SystemMenuClose(Widget w, XEvent *event, String *params, Cardinal *count);
void PopupClose(Widget w, XEvent *event, String *params, Cardinal *count);
void close_dialog(Widget w, XtPointer client_data, XtPointer call_data);
void hide_command(Widget w, XtPointer client_data, XtPointer call_data);
void Hide(Widget w, XEvent *event, String *params, Cardinal *count);
