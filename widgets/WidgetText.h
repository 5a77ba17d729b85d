#pragma once

// What the text widgets share: an agent or translated text in UTF-8, the
// widgets' faces and colours, and the direction of the person's language.

#include "typeset/TextBlock.h"

#include <X11/IntrinsicP.h>

#include <string>

// A widget's text in UTF-8: the locale's multibyte text where the locale is
// one, else Latin-1, as the core fonts always drew it.
std::string WidgetUtf8(const char *text);

// The face of a widget's faceName and faceSize resources over the desktop's
// font, bold beneath them for buttons.
typeset::Face WidgetFace(const char *faceName, const char *faceSize, bool bold = false);

// Draws a block on a widget's window; dimmed (half way to the widget's
// background) for text that cannot be used now.
void DrawBlock(Widget w, const typeset::TextBlock &block, int x, int y, Pixel colour,
               const typeset::Box &clip, bool dimmed = false);

// The core part of a text widget's class record: a subclass with the
// methods given, the rest inherited or left to the toolkit's defaults.
struct TextWidgetMethods {
    XtInitProc initialize;
    XtRealizeProc realize; // null: inherited
    XtWidgetProc destroy;
    XtWidgetProc resize; // null: inherited
    XtExposeProc expose;
    XtSetValuesFunc setValues;
    XtResourceList resources;
    Cardinal resourceCount;
};
void FillTextWidgetClass(CoreClassPart &core, WidgetClass super, const char *name,
                         Cardinal widgetSize, const TextWidgetMethods &methods);

// The person's language reads right to left (ar, fa, he, ur, yi ...), as
// LC_ALL, LC_MESSAGES or LANG names it: the dialogs mirror.
bool RightToLeftLocale();
bool RightToLeftLanguage(const char *locale);
