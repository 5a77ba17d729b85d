// Placing and showing a window: centred on a quiet monitor, realized
// unmapped, then mapped with the window manager told all it needs first.

#include "dialogs/DialogWindow.h"

#include "appearance/Palette.h"
#include "desktop/MonitorChanges.h"
#include "desktop/Monitors.h"
#include "desktop/PersonBusy.h"
#include "desktop/WindowManners.h"
#include "desktop/WindowTitle.h"
#include "dialogs/DialogState.h"

#include <X11/IntrinsicP.h>

#include <X11/StringDefs.h>
#include <X11/Xutil.h>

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
