#pragma once

// What the window manager's side keeps for the whole process, in one place.

#include "desktop/Monitors.h"

#include <X11/Intrinsic.h>
#include <X11/extensions/sync.h>

#include <optional>
#include <utility>
#include <vector>

// Filled as the first dialog opens (the watches on the person and the
// monitors), followed through events while a dialog is up and never torn
// down: it lives until the process exits. A test that changes it starts and
// ends with ResetDesktopState().
struct DesktopState {
    // The busy person (PersonBusy).
    struct Busy {
        Display *display = nullptr;
        Atom activeAtom = None, stateAtom = None, fullScreenAtom = None;
        // The other program's window that had the keyboard when last looked
        // at, and whose state is followed.
        Window watched = None;
        bool fullScreen = false;
        // One of the dialog's own windows has the keyboard: input is the
        // person answering it (a key that opens the preview), not typing
        // elsewhere.
        bool oursActive = false;
        // Where it is: the monitors it covers are busy.
        std::vector<ScreenArea> fullScreenAreas;
        bool mirrored = false;
        bool doNotDisturb = false;
        // GNOME's show-banners off, as GSettings has it.
        bool bannersOff = false;
        // Under XWayland: the compositor's word on rest, and whether any X
        // window has the keyboard (a native window's focus reads as none).
        bool wayland = false;
        std::optional<bool> rested;
        bool xKeyboard = false;

        int randrEvent = -1;
        int syncEvent = -1;
        XSyncCounter idle = None;
        XSyncAlarm alarm = None;

        XtEventDispatchProc previousProperty = nullptr;
        XtEventDispatchProc previousScreen = nullptr, previousRandr = nullptr;
        XtEventDispatchProc previousAlarm = nullptr;

        // Windows to call back once the person is free (CallWhenFree).
        std::vector<std::pair<Window, void (*)(Display *, Window)>> waiting;
    } busy;

    // The windows kept in view across monitor changes (MonitorChanges).
    struct Kept {
        Window window;
        void (*place)(Widget shell); // KeepOnAMonitor's
        bool askedInView;            // asked onto the workspace in view since the last change
    };
    struct Monitors {
        Display *display = nullptr;
        std::vector<Kept> kept;
        XtIntervalId pending = 0;
        // Others follow the same notices.
        XtEventDispatchProc previousScreen = nullptr, previousRandr = nullptr;
        int randrEvent = 0;
    } monitors;

    // Window manners: every window on all workspaces, and the windows opened
    // while the person was busy or typing, which wait, asking for attention,
    // until the person is free.
    struct Manners {
        bool sticky = false;
        std::vector<Window> quiet;
    } manners;

    // The error trap caught an error since it was set.
    bool errorCaught = false;
};

extern DesktopState gDesktop;

// Back to the state before the first dialog opened.
void ResetDesktopState();
