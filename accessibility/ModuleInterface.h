#pragma once

// What the program and its accessibility module share: one table of plain
// functions, looked up by name after dlopen. Texts are UTF-8. No ATK, GLib or
// D-Bus type appears here, so the program compiles and links without them.

#include <X11/Intrinsic.h>

#include <cstdint>

// Raised whenever the table changes in any way.
constexpr std::uint32_t cAccessibilityModuleVersion = 2;

struct AccessibilityModule {
    std::uint32_t version;
    // Starts the bridge on the given accessibility bus with the toolkit's
    // loop driving its main context; sessionBus: the session bus answered
    // (else the bridge must not wait for it). False when it could not start.
    bool (*start)(XtAppContext app, const char *busAddress, bool sessionBus);
    // A top-level window: its title, and its message as the description.
    void (*window)(Widget shell, const char *title, const char *description);
    // A read-only text (role text) or the countdown (role status bar).
    void (*text)(Widget widget, const char *text, bool countdown);
    void (*setText)(Widget widget, const char *text);
    void (*button)(Widget button, const char *label);
    // The remind list, its rows and the button that labels it.
    void (*list)(Widget list, Widget labelledBy, const char *const *rows, int count);
    void (*setRows)(Widget list, const char *const *rows, int count);
    // The keyboard focus frame moved to this widget (null: to nothing).
    void (*focus)(Widget shell, Widget widget);
    // The window and all it holds have been told, after it may have got the
    // keyboard: if it has it, it is announced as the focus arriving would be.
    void (*ready)(Widget shell);
};

extern "C" {
// The module's one exported symbol.
const AccessibilityModule *OrvuiAccessibilityModule();
}

constexpr const char cAccessibilityModuleSymbol[] = "OrvuiAccessibilityModule";
constexpr const char cAccessibilityModuleFile[] = "orvui-a11y.so";
