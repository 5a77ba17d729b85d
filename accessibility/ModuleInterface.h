#pragma once

// What the program and its accessibility module share: one table of plain
// functions, looked up by name after dlopen. Texts are UTF-8. No ATK, GLib or
// D-Bus type appears here, so the program compiles and links without them.

#include <X11/Intrinsic.h>

#include <cstdint>

// Raised whenever the table changes in any way.
constexpr std::uint32_t cAccessibilityModuleVersion = 3;

// What the program tells the module of its laid-out texts: lines and
// characters count characters of the text's UTF-8, places are in the
// widget's own pixels as drawn now (the message's scroll position included).
struct AccessibilityHost {
    // The number of lines the text is laid out in; 0 for no laid-out text.
    int (*lineCount)(Widget text);
    // The characters [first, end) of a line.
    bool (*line)(Widget text, int index, int *first, int *end);
    // The line that holds a character.
    int (*lineOf)(Widget text, int character);
    // Where a character is drawn; its box runs right to left in such text.
    bool (*characterBox)(Widget text, int character, int *x, int *y, int *width, int *height);
};

struct AccessibilityModule {
    std::uint32_t version;
    // Starts the bridge on the given accessibility bus with the toolkit's
    // loop driving its main context; sessionBus: the session bus answered
    // (else the bridge must not wait for it). False when it could not start.
    bool (*start)(XtAppContext app, const char *busAddress, bool sessionBus,
                  const AccessibilityHost *host);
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
