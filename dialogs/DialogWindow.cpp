// The window mechanics the dialogs share.

#include "dialogs/DialogWindow.h"

#include "accessibility/Accessibility.h"
#include "bus/SessionBus.h"
#include "desktop/DisplayScale.h"
#include "desktop/MonitorChanges.h"
#include "desktop/Monitors.h"
#include "desktop/Palette.h"
#include "desktop/PersonBusy.h"
#include "desktop/Scale.h"
#include "desktop/WindowManners.h"
#include "desktop/WindowTitle.h"
#include "dialogs/DialogState.h"
#include "dialogs/ErrorHandlers.h"
#include "format/XLateInitializer.h"
#include "input/FocusManager.h"
#include "protocol/ExitActions.h"
#include "protocol/ExitCleanup.h"
#include "texts/LocaleText.h"
#include "texts/Xlate.h"
#include "widgets/MessageView.h"
#include "widgets/WidgetText.h"

#include <X11/IntrinsicP.h>
// After the Intrinsics, whose types it uses.
#include <X11/CompositeP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/XawImP.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The window manager's WM_DELETE_WINDOW request, and nothing else.
bool IsDeleteWindowRequest(Widget w, XEvent *event) {
    if (!event || event->type != ClientMessage)
        return false;
    Display *display = XtDisplay(w);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", True);
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", True);
    return event->xclient.message_type == protocols &&
           static_cast<Atom>(event->xclient.data.l[0]) == deleteWindow;
}

void ClosePreview(Widget shell) {
    XtDestroyWidget(shell);
    if (gDisabledButton)
        XtSetSensitive(gDisabledButton, True);
    gPreviewActive = false;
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

Dimension WidgetWidth(Widget w) {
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
    int distance = toolkitFormDistance;
    XtVaGetValues(aligned, XtNhorizDistance, &distance, nullptr);
    return distance - toolkitFormDistance;
}

void RightAlignUnder(Widget button, Widget text) {
    SetHorizDistance(button, ShiftFromDefaultPlace(text) + WidgetWidth(text) +
                                 2 * WidgetBorderWidth(text) - WidgetWidth(button));
}

void MirrorForRightToLeft(Widget form) {
    if (!RightToLeftLocale())
        return;
    auto *composite = reinterpret_cast<CompositeWidget>(form);
    int width = form->core.width;
    std::vector<std::pair<Widget, int>> places;
    for (Cardinal i = 0; i < composite->composite.num_children; i++) {
        Widget c = composite->composite.children[i];
        if (!XtIsManaged(c))
            continue;
        int outer = c->core.width + 2 * c->core.border_width;
        places.emplace_back(c, width - c->core.x - outer);
    }
    // Unmanaged meanwhile: a viewport's own set-values would leave the form's
    // new layout pending, and its place stale, until something else moves.
    std::vector<Widget> children;
    for (const auto &place : places)
        children.push_back(place.first);
    XtUnmanageChildren(children.data(), static_cast<Cardinal>(children.size()));
    for (const auto &[child, x] : places)
        SetHorizDistance(child, x);
    XtManageChildren(children.data(), static_cast<Cardinal>(children.size()));
}

void CenterUnder(Widget button, Widget above) {
    SetHorizDistance(button,
                     ShiftFromDefaultPlace(above) + (WidgetWidth(above) - WidgetWidth(button)) / 2);
}

void CenterDialogOnDisplay(Widget w) {
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XtNwidth, &width, XtNheight, &height, nullptr);
    Screen *screen = DefaultScreenOfDisplay(XtDisplay(w));
    ScreenArea area = QuietDialogArea(XtDisplay(w), screen);
    int x = area.x + (area.width - width) / 2;
    int y = area.y + (area.height - height) / 2;
    // Both at once, so the window moves in one step.
    WidgetArgs args;
    args.Set(XtNx, static_cast<Position>(x)).Set(XtNy, static_cast<Position>(y));
    XtSetValues(w, args.List(), args.Count());
}

void SetDeleteWindowProtocol(Widget shell) {
    Atom deleteWindow = XInternAtom(XtDisplay(shell), "WM_DELETE_WINDOW", False);
    XSetWMProtocols(XtDisplay(shell), XtWindow(shell), &deleteWindow, 1);
}

void RealizeUnmapped(Widget shell) {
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
        if (!XGetWMNormalHints(display, XtWindow(shell), hints, &supplied))
            hints->flags = 0;
        Position x = 0, y = 0;
        XtVaGetValues(shell, XtNx, &x, XtNy, &y, nullptr);
        hints->flags |= USPosition | PPosition;
        hints->x = x;
        hints->y = y;
        XSetWMNormalHints(display, XtWindow(shell), hints);
        XFree(hints);
    }
    SetWindowManners(shell);
    ActivateWhenMapped(shell);
    KeepOnAMonitor(shell, CenterDialogOnDisplay);
    XtSetMappedWhenManaged(shell, True);
    XtMapWidget(shell);
    FollowColorScheme(shell);
}

void WithdrawDialogWindows() {
    if (!toplevel || !XtIsRealized(toplevel))
        return;
    Display *display = XtDisplay(toplevel);
    for (Cardinal i = 0; i < toplevel->core.num_popups; i++) {
        Widget popup = toplevel->core.popup_list[i];
        if (XtIsRealized(popup))
            XUnmapWindow(display, XtWindow(popup));
    }
    XUnmapWindow(display, XtWindow(toplevel));
    XFlush(display);
}

void SystemMenuClose(Widget w, XEvent *event, String *, Cardinal *) {
    if (IsDeleteWindowRequest(w, event))
        ExitCleanup(0, "CLOSED");
}

void PopupClose(Widget w, XEvent *event, String *, Cardinal *) {
    if (IsDeleteWindowRequest(w, event))
        ClosePreview(w);
}

void close_dialog(Widget, XtPointer client_data, XtPointer) {
    ClosePreview(static_cast<Widget>(client_data));
}

void hide_command(Widget, XtPointer, XtPointer) {
    ExitCleanup(0, "OK");
}

void Hide(Widget w, XEvent *, String *, Cardinal *) {
    hide_command(w, nullptr, nullptr);
}
