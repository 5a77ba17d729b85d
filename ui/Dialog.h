#pragma once

// What the three dialogs share: the toolkit application, argument lists, the
// message text, the two layout rules, showing the window, the window manager's
// close request, scrolling, the countdown label and the error handlers.

#include "ui/ExitCleanup.h"

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

extern Widget toplevel;
extern XtAppContext app_context;
extern char *gTitleString;
extern XtIntervalId gTimerId;
extern bool gPreviewActive;
extern Widget gDisabledButton;
extern char *gPreviewString; // ACTIONUI's ACTIONPREVIEW, the preview window's text

// An argument list built in order; "international" goes first when asked for.
class WidgetArgs {
public:
    WidgetArgs &Set(const char *name, XtArgVal value);
    // "international" = True, only with translation on (shells, the remind
    // list: their texts are the program's own or the title).
    WidgetArgs &International();
    // "international" = True for a widget showing this text, when translation
    // is on or the text needs the locale's multibyte encoding.
    WidgetArgs &International(const char *text);
    ArgList List() { return args; }
    Cardinal Count() const { return count; }

private:
    void NoFontSet();
    Arg args[16];
    Cardinal count = 0;
};

void SetValue(Widget w, const char *name, XtArgVal value);
// A shell argument: no input method is opened for its texts.
void NoInputMethod(WidgetArgs &shellArgs);

// Error handlers and their line formats.
int X_ErrorHandler(Display *display, XErrorEvent *event);
int X_IOErrorHandler(Display *display);
void Xt_ErrorHandler(String message);

// Registers the language procedure, the library directory and the
// translation file; only with ":XLATE".
void SetUpTranslation(const char *libDirectory);

// Installs the handlers, opens the application with the shell title, adds the
// actions and the shell translations and returns the form "form".
Widget OpenDialogApplication(const char *appClass, XtActionList actions, Cardinal actionCount,
                             const char *shellTranslations, bool toolkitHandlerFirst, int *argc,
                             char **argv);

// Read-only word-wrapped text with a vertical scroll bar always shown.
Widget CreateMessageText(const char *name, Widget parent, Dimension width, const char *text);

Dimension WidgetWidth(Widget w);
Dimension WidgetBorderWidth(Widget w);
Position WidgetX(Widget w);
void SetHorizDistance(Widget w, int distance);
// How much further in than the toolkit's own form distance the form places a
// widget; the rules that align a button with it add this.
int ShiftFromDefaultPlace(Widget aligned);
void RightAlignUnder(Widget button, Widget text);
void CenterUnder(Widget button, Widget above);

// Centres a shell on the monitor that holds the pointer; with one monitor, on the screen.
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

void OverrideScrollbarTranslations(Widget scrollbar);
// The vertical scroll bar of an Athena text widget.
void OverrideTextScrollbarTranslations(Widget text);
void ScrollListToCurrent(Widget viewport, Widget list);

// The label "text3" under the message text, counting down once a second.
Widget CreateCountdownLabel(Widget form, Widget messageText, void (*produce)(),
                            XtTimerCallbackProc refresh);
void RefreshRemindCountdownLabel(XtPointer client_data, XtIntervalId *id);
void RefreshOKCountdownLabel(XtPointer client_data, XtIntervalId *id);

// The remind row (RemindRow.cpp).
extern Widget buttonRemind;
extern Widget remindListViewport;
extern Widget remindList;
void CreateRemindRow(Widget form, Widget above, Widget messageText, int remindTime);
void WidenRemindViewport();
void FinishRemindRow();
void RefreshRemindList(XtPointer client_data, XtIntervalId *id);
void ShowRemindImmediately();
void remind_list_select(Widget w, XtPointer client_data, XtPointer call_data);
[[noreturn]] void remind_command(Widget w, XtPointer client_data, XtPointer call_data);
void Remind(Widget w, XEvent *event, String *params, Cardinal *count);

// The request handlers; each ends the process itself.
int DoProgressMessage(const char *modifiers, int argc, char **argv);
int DoActionUIMessage(const char *modifiers, int argc, char **argv);
int DoRemindMessage(const char *modifiers, int argc, char **argv);
