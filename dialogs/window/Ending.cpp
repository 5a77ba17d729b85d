// Ending: the windows taken off the screen, the close and hide actions, and
// the preview window's closing.

#include "dialogs/DialogWindow.h"

#include "dialogs/DialogState.h"
#include "protocol/ExitCleanup.h"

#include <X11/IntrinsicP.h>

namespace {

// The window manager's WM_DELETE_WINDOW request, and nothing else.
bool IsDeleteWindowRequest(Widget w, XEvent *event) {
    // Xt can run an action with no event or for another event type, and xclient holds meaningful
    // data only for a ClientMessage, so both are ruled out before it is read.
    if (!event || event->type != ClientMessage)
        return false;
    Display *display = XtDisplay(w);
    // True only looks an atom up and gives None for an unknown name; SetDeleteWindowProtocol has
    // already created this one for windows shown by MapCentred.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", True);
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", True);
    return event->xclient.message_type == protocols &&
           static_cast<Atom>(event->xclient.data.l[0]) == deleteWindow;
}

// Shared by the window manager's close and the dialog's own button. Xt postpones the actual
// destruction until the running dispatch ends, so the shell's own action may call this.
void ClosePreview(Widget shell) {
    XtDestroyWidget(shell);
    if (gDisabledButton)
        XtSetSensitive(gDisabledButton, True);
    gPreviewActive = false;
}

} // namespace

void WithdrawDialogWindows() {
    if (!toplevel || !XtIsRealized(toplevel))
        return;
    Display *display = XtDisplay(toplevel);
    for (Cardinal i = 0; i < toplevel->core.num_popups; i++) {
        Widget popup = toplevel->core.popup_list[i];
        if (XtIsRealized(popup))
            XUnmapWindow(display, XtWindow(popup));
    }
    // The flush below sends the buffered unmap requests now rather than whenever Xlib next empties
    // its buffer.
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

// client_data must be the preview's shell, since that widget is destroyed.
void close_dialog(Widget, XtPointer client_data, XtPointer) {
    ClosePreview(static_cast<Widget>(client_data));
}

void hide_command(Widget, XtPointer, XtPointer) {
    ExitCleanup(0, "OK");
}

void Hide(Widget w, XEvent *, String *, Cardinal *) {
    hide_command(w, nullptr, nullptr);
}
