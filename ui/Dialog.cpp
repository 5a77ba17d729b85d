/*
 * Supplies the X toolkit groundwork for the dialogs, from opening the application to leaving it.
 * OpenDialogApplication fills toplevel and app_context and returns the form that takes the
 * widgets; RealizeUnmapped then has to come before MapCentred, which works on the shell's window.
 * After that, control arrives through timers, callbacks and window manager messages, and an answer
 * leaves through ExitCleanup or remind_command instead of being returned. The countdown functions
 * share gTimerId and gCount, while closing a preview resets gPreviewActive and gives
 * gDisabledButton back.
 */
#include "ui/Dialog.h"

#include "format/XLateInitializer.h"
#include "ui/Countdown.h"
#include "ui/DisplayScale.h"
#include "ui/LocaleText.h"
#include "ui/Monitors.h"
#include "ui/Scale.h"
#include "ui/WindowManners.h"
#include "ui/WindowTitle.h"
#include "ui/Xlate.h"

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/AsciiText.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/TextP.h>
#include <X11/Xaw/XawImP.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

Widget toplevel = nullptr;
XtAppContext app_context = nullptr;
char *gTitleString = nullptr;
// The pending countdown timer; 0 when there is none.
XtIntervalId gTimerId = 0;
bool gPreviewActive = false;
// The button to make sensitive again when the preview closes; may be null.
Widget gDisabledButton = nullptr;

namespace {

// Lets buttons 1 and 3 drag the thumb, where Athena would scroll by steps. NotifyThumb reports the
// position that MoveThumb has just set, so their order matters. Bindings not listed here stay, as
// the table only overrides.
const char scrollbarTranslations[] =
    "#override\n"
    "\t\t<Btn1Down>: StartScroll(Continuous) MoveThumb() NotifyThumb()\n"
    "\t\t<Btn3Down>: StartScroll(Continuous) MoveThumb() NotifyThumb()\n"
    "\t\t<Btn1Motion>: MoveThumb() NotifyThumb()\n"
    "\t\t<Btn3Motion>: MoveThumb() NotifyThumb()\n";

// The window manager's WM_DELETE_WINDOW request, and nothing else.
bool IsDeleteWindowRequest(Widget w, XEvent *event) {
    // The type is checked first because the xclient fields mean something only in a ClientMessage.
    if (!event || event->type != ClientMessage)
        return false;
    Display *display = XtDisplay(w);
    // True looks the atom up without creating it.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", True);
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", True);
    return event->xclient.message_type == protocols &&
           static_cast<Atom>(event->xclient.data.l[0]) == deleteWindow;
}

void ClosePreview(Widget shell) {
    // Inside a callback the toolkit postpones the actual destruction until the dispatch ends, so a
    // button within the preview may close its own shell.
    XtDestroyWidget(shell);
    if (gDisabledButton)
        XtSetSensitive(gDisabledButton, True);
    gPreviewActive = false;
}

// One countdown step; the last one takes the dialog's final action.
void RefreshCountdown(XtPointer client_data, XtIntervalId *id, void (*produce)(),
                      XtTimerCallbackProc refresh, void (*finalAction)()) {
    // A timer that has fired is already gone from the toolkit, so its id is cleared and cannot be
    // taken for a pending one.
    if (id && *id == gTimerId)
        gTimerId = 0;
    Widget label = static_cast<Widget>(client_data);
    // With gCount at 3, the first two steps show 2 and 1 and the third takes the final action; 0
    // is never shown. A missing label or a spent count goes straight to the action.
    if (label && gCount > 0) {
        gCount--;
        if (gCount > 0) {
            // Has to come before the label is set from gCountdownString.
            Translate(produce);
            SetValue(label, XtNlabel, reinterpret_cast<XtArgVal>(gCountdownString));
            // Toolkit timers fire once, so each step arms the next.
            gTimerId = XtAppAddTimeOut(app_context, 1000, refresh, label);
            return;
        }
    }
    finalAction();
}

[[noreturn]] void AcceptAnswer() {
    ExitCleanup(0, "OK");
}

// Gives remind_command, which takes callback arguments, the plain form that RefreshCountdown
// calls.
[[noreturn]] void RemindAnswer() {
    remind_command(nullptr, nullptr, nullptr);
}

} // namespace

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
    // XtSetArg is a macro that may evaluate its first argument twice, so count is raised
    // separately. The list holds 16 arguments, and callers have to stay within that.
    XtSetArg(args[count], const_cast<char *>(name), value);
    count++;
    return *this;
}

// With translation and locale text both off, nothing is added and the widget keeps its defaults.
WidgetArgs &WidgetArgs::International() {
    if (xlateEnable)
        Set(XtNinternational, True);
    else if (LocaleTextOn())
        NoFontSet();
    return *this;
}

WidgetArgs &WidgetArgs::International(const char *text) {
    // The decision is made for each text, so one dialog can mix international widgets with plain
    // ones.
    if (ShowsLocaleText(text))
        Set(XtNinternational, True);
    else if (LocaleTextOn())
        NoFontSet();
    return *this;
}

// The toolkit converts a widget's font set even when the widget draws with its
// font; in a multibyte locale that costs the server a look at every charset's
// font, so a widget that never shows such text is spared it.
void WidgetArgs::NoFontSet() {
    Set(XtNfontSet, 0);
}

int X_ErrorHandler(Display *display, XErrorEvent *event) {
    static const char prefix[] = "XError: ";
    char line[2048];
    snprintf(line, sizeof line, "%sUnknown XError", prefix);
    // Without the terminating NUL the prefix is 8 characters long; the error text is written right
    // after it, over the "Unknown XError" put there as a fallback.
    const int prefixLength = sizeof prefix - 1;
    XGetErrorText(display, event->error_code, line + prefixLength,
                  static_cast<int>(sizeof line) - prefixLength);
    ExitCleanup(-1, line);
}

// The connection is lost at this point, and Xlib would end the process itself if the handler
// returned.
int X_IOErrorHandler(Display *) {
    ExitCleanup(-1, "XIOError");
}

void Xt_ErrorHandler(String message) {
    // A message longer than the buffer is cut by snprintf; a null one leaves just the prefix.
    char line[2048];
    snprintf(line, sizeof line, "XtError: %s", message ? message : "");
    ExitCleanup(-1, line);
}

void SetUpTranslation(const char *libDirectory) {
    // The toolkit calls the language procedure while opening the display, so this has to run
    // before OpenDialogApplication.
    XtSetLanguageProc(nullptr, nullptr, nullptr);
    SetXlateLibLocation(libDirectory);
    XLateInitializer::The();
}

Widget OpenDialogApplication(const char *appClass, XtActionList actions, Cardinal actionCount,
                             const char *shellTranslations, bool toolkitHandlerFirst, int *argc,
                             char **argv) {
    // Xlib's handlers belong to the process and need no display, so they can already cover the
    // opening.
    XSetErrorHandler(X_ErrorHandler);
    XSetIOErrorHandler(X_IOErrorHandler);
    // With this flag, toolkit errors during XtOpenApplication reach our handler too; without it
    // they go to the toolkit's own until the context exists.
    if (toolkitHandlerFirst)
        XtSetErrorHandler(Xt_ErrorHandler);
    WidgetArgs args;
    args.International().Set(XtNtitle, reinterpret_cast<XtArgVal>(gTitleString));
    NoInputMethod(args);
    toplevel = XtOpenApplication(&app_context, appClass, nullptr, 0, argc, argv, nullptr,
                                 applicationShellWidgetClass, args.List(), args.Count());
    if (!toplevel)
        ExitCleanup(-1, "Error: failed XtOpenApplication");
    XtAppSetErrorHandler(app_context, Xt_ErrorHandler);
    ApplyDisplayScale(toplevel);
    XtAppAddActions(app_context, actions, actionCount);
    XtOverrideTranslations(toplevel, XtParseTranslationTable(shellTranslations));
    return XtCreateManagedWidget("form", formWidgetClass, toplevel, nullptr, 0);
}

// The text is read-only because Athena's default edit type is left as it is. Width is given before
// display scaling.
Widget CreateMessageText(const char *name, Widget parent, Dimension width, const char *text) {
    WidgetArgs args;
    args.International(text)
        .Set(XtNtype, XawAsciiString)
        .Set(XtNwidth, Scaled(width))
        .Set(XtNheight, Scaled(100))
        .Set(XtNstring, reinterpret_cast<XtArgVal>(text))
        .Set(XtNscrollVertical, XawtextScrollAlways)
        .Set(XtNwrap, XawtextWrapWord);
    return XtCreateManagedWidget(name, asciiTextWidgetClass, parent, args.List(), args.Count());
}

Dimension WidgetWidth(Widget w) {
    // The toolkit writes a value of the resource's own type through the pointer, so the variable
    // has to be exactly a Dimension; the same holds for the getters below.
    Dimension width = 0;
    XtVaGetValues(w, XtNwidth, &width, nullptr);
    return width;
}

Dimension WidgetBorderWidth(Widget w) {
    Dimension border = 0;
    XtVaGetValues(w, XtNborderWidth, &border, nullptr);
    return border;
}

Position WidgetX(Widget w) {
    Position x = 0;
    XtVaGetValues(w, XtNx, &x, nullptr);
    return x;
}

void SetHorizDistance(Widget w, int distance) {
    SetValue(w, XtNhorizDistance, distance);
}

// The rules measure from the form's edge, which is right while the aligned
// widget stands at the toolkit's own distance from it; the package's
// app-defaults move it further in, and the button has to follow.
int ShiftFromDefaultPlace(Widget aligned) {
    // The toolkit's default distance, as the display scale makes it.
    const int toolkitFormDistance = Scaled(4);
    // Starting from the default makes the shift 0 if the widget has no such resource. Where
    // Scaled(4) is 4, a distance of 20 gives a shift of 16.
    int distance = toolkitFormDistance;
    XtVaGetValues(aligned, XtNhorizDistance, &distance, nullptr);
    return distance - toolkitFormDistance;
}

// With no shift, a text 400 wide with a border of 1 and a button 80 wide give 400 + 2 - 80 = 322.
// The widths are read now, so both must have their final size.
void RightAlignUnder(Widget button, Widget text) {
    SetHorizDistance(button, ShiftFromDefaultPlace(text) + WidgetWidth(text) +
                                 2 * WidgetBorderWidth(text) - WidgetWidth(button));
}

// With no shift, a button 80 wide under a widget 400 wide gets a distance of 160.
void CenterUnder(Widget button, Widget above) {
    SetHorizDistance(button,
                     ShiftFromDefaultPlace(above) + (WidgetWidth(above) - WidgetWidth(button)) / 2);
}

void CenterDialogOnDisplay(Widget w) {
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XtNwidth, &width, XtNheight, &height, nullptr);
    Screen *screen = DefaultScreenOfDisplay(XtDisplay(w));
    ScreenArea area = DialogArea(XtDisplay(w), screen);
    // The area's own origin is added so that the dialog lands on the chosen monitor: an area at
    // 1920, 1280 wide, puts a dialog 400 wide at 2360.
    int x = area.x + (area.width - width) / 2;
    int y = area.y + (area.height - height) / 2;
    // Both at once, so the window moves in one step.
    WidgetArgs args;
    args.Set(XtNx, static_cast<Position>(x)).Set(XtNy, static_cast<Position>(y));
    XtSetValues(w, args.List(), args.Count());
}

// The shell must be realized, as the protocol is set on its window. It makes the window manager
// send a message on closing instead of cutting the connection.
void SetDeleteWindowProtocol(Widget shell) {
    Atom deleteWindow = XInternAtom(XtDisplay(shell), "WM_DELETE_WINDOW", False);
    XSetWMProtocols(XtDisplay(shell), XtWindow(shell), &deleteWindow, 1);
}

void RealizeUnmapped(Widget shell) {
    // Must come before realizing, which would otherwise map a top-level shell at once.
    XtSetMappedWhenManaged(shell, False);
    XtRealizeWidget(shell);
    SetWindowTitle(shell, gTitleString);
}

void MapCentred(Widget shell) {
    CenterDialogOnDisplay(shell);
    SetDeleteWindowProtocol(shell);
    // The toolkit flags the position it set as PPosition only; window managers
    // that place such windows themselves still keep a USPosition.
    Display *display = XtDisplay(shell);
    XSizeHints *hints = XAllocSizeHints();
    if (hints) {
        long supplied = 0;
        // Keeps the hints the toolkit has already set, such as sizes; if there are none, the flags
        // start empty so that no unset field is announced.
        if (!XGetWMNormalHints(display, XtWindow(shell), hints, &supplied))
            hints->flags = 0;
        Position x = 0, y = 0;
        // Reads back the position that centring has just given the shell.
        XtVaGetValues(shell, XtNx, &x, XtNy, &y, nullptr);
        hints->flags |= USPosition | PPosition;
        hints->x = x;
        hints->y = y;
        XSetWMNormalHints(display, XtWindow(shell), hints);
        XFree(hints);
    }
    SetWindowManners(shell);
    ActivateWhenMapped(shell);
    XtSetMappedWhenManaged(shell, True);
    // Comes last, so the window manager finds the position, protocol and hints in place when the
    // window first appears.
    XtMapWidget(shell);
}

// Does nothing before the main shell is realized, so an early exit may call it.
void WithdrawDialogWindows() {
    if (!toplevel || !XtIsRealized(toplevel))
        return;
    Display *display = XtDisplay(toplevel);
    // Popup shells are kept in a list of their own, apart from the ordinary children, and each has
    // its own window to unmap.
    for (Cardinal i = 0; i < toplevel->core.num_popups; i++) {
        Widget popup = toplevel->core.popup_list[i];
        if (XtIsRealized(popup))
            XUnmapWindow(display, XtWindow(popup));
    }
    XUnmapWindow(display, XtWindow(toplevel));
    // Sends the requests now, since the event loop that would normally do so may not run again.
    XFlush(display);
}

void SystemMenuClose(Widget w, XEvent *event, String *, Cardinal *) {
    if (IsDeleteWindowRequest(w, event))
        ExitCleanup(0, "CLOSED");
}

void PopupClose(Widget w, XEvent *event, String *, Cardinal *) {
    // Destroys the widget the event came to, so this action belongs in the translations of the
    // preview's shell.
    if (IsDeleteWindowRequest(w, event))
        ClosePreview(w);
}

void close_dialog(Widget, XtPointer client_data, XtPointer) {
    // The callback has to be registered with the preview's shell as its client data.
    ClosePreview(static_cast<Widget>(client_data));
}

void hide_command(Widget, XtPointer, XtPointer) {
    ExitCleanup(0, "OK");
}

// The action form of hide_command, for use from translations.
void Hide(Widget w, XEvent *, String *, Cardinal *) {
    hide_command(w, nullptr, nullptr);
}

void OverrideScrollbarTranslations(Widget scrollbar) {
    // Null is accepted because a text widget may have no vertical bar.
    if (scrollbar)
        XtOverrideTranslations(scrollbar, XtParseTranslationTable(scrollbarTranslations));
}

void OverrideTextScrollbarTranslations(Widget text) {
    // The text is no composite, so its scroll bar is no child a name finds.
    OverrideScrollbarTranslations(reinterpret_cast<TextWidget>(text)->text.vbar);
}

void ScrollListToCurrent(Widget viewport, Widget list) {
    XawListReturnStruct *current = XawListShowCurrent(list);
    if (!current)
        return;
    int selected = current->list_index;
    // Athena allocates this structure for the caller, so the index is copied out before it is
    // freed.
    XtFree(reinterpret_cast<char *>(current));
    if (selected == XAW_LIST_NONE)
        return;
    int count = 1;
    XtVaGetValues(list, XtNnumberStrings, &count, nullptr);
    // The viewport gives its bar this name; without a bar there is nothing to scroll.
    Widget scrollbar = XtNameToWidget(viewport, "vertical");
    if (!scrollbar)
        return;
    // The fraction of the list above the entry: entry 6 of 24 gives 0.25.
    float top = static_cast<float>(selected) / count;
    // Acts as if the user had dragged the thumb there; the procedure expects a pointer to the
    // float.
    XtCallCallbacks(scrollbar, XtNjumpProc, &top);
}

Widget CreateCountdownLabel(Widget form, Widget messageText, void (*produce)(),
                            XtTimerCallbackProc refresh) {
    // Produces the string first, as both the choice of encoding and the label read it.
    Translate(produce);
    WidgetArgs args;
    args.International(gCountdownString)
        .Set(XtNborderWidth, 0)
        .Set(XtNfromVert, reinterpret_cast<XtArgVal>(messageText))
        .Set(XtNlabel, reinterpret_cast<XtArgVal>(gCountdownString))
        .Set(XtNvertDistance, Scaled(10));
    Widget label =
        XtCreateManagedWidget("text3", labelWidgetClass, form, args.List(), args.Count());
    // Takes the message's width in place of the one the first countdown text happened to need.
    SetValue(label, XtNwidth, WidgetWidth(messageText));
    // The label travels as client data, which is how RefreshCountdown finds it at each step.
    gTimerId = XtAppAddTimeOut(app_context, 1000, refresh, label);
    return label;
}

void RefreshRemindCountdownLabel(XtPointer client_data, XtIntervalId *id) {
    // Passes itself as the refresh procedure, so the next timer comes back here with the same text
    // and final action.
    RefreshCountdown(client_data, id, UpdateRemindCountdownString, RefreshRemindCountdownLabel,
                     RemindAnswer);
}

void RefreshOKCountdownLabel(XtPointer client_data, XtIntervalId *id) {
    RefreshCountdown(client_data, id, UpdateOKCountdownString, RefreshOKCountdownLabel,
                     AcceptAnswer);
}
