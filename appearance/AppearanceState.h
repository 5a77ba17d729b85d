#pragma once

// What the look keeps for the whole process, in one place.

#include "appearance/ColorScheme.h"
#include "appearance/XSettingsValues.h"

#include <X11/Intrinsic.h>

#include <string>

// Filled once at start (the display scale, the scheme, the settings read),
// followed while a dialog is up and never torn down: it lives until the
// process exits. A test that changes it starts and ends with
// ResetAppearanceState().
struct AppearanceState {
    // The display scale in effect; 1 until the application has been opened.
    double displayScale = 1.0;

    // The palette: the shell repainted from, the colorScheme resource, the
    // portal's last word, the scheme shown, whether the database names
    // colours itself (then no palette is merged), and whether changes are
    // followed.
    Widget shell = nullptr;
    std::string resource;
    PortalAppearance portal;
    ColorScheme scheme = ColorScheme::Light;
    bool explicitColours = false;
    bool following = false;

    // XSETTINGS: the values last read, the daemon's window, the atoms, who
    // hears of a change, and the dispatchers ours were put in front of.
    XSettingsValues xsettings;
    bool xsettingsRead = false;
    Window owner = None;
    Atom selection = None, settings = None, manager = None;
    void (*changed)(const XSettingsValues &) = nullptr;
    XtEventDispatchProc nextProperty = nullptr, nextClient = nullptr, nextDestroy = nullptr;

    // The text engine has been set up from the desktop.
    bool engineStarted = false;
};

extern AppearanceState gAppearance;

// Back to the state before the application opened.
void ResetAppearanceState();
