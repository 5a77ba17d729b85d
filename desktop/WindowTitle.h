#pragma once

// Window titles that every window manager decodes right: _NET_WM_NAME and
// _NET_WM_ICON_NAME in UTF-8, WM_NAME and WM_ICON_NAME as STRING when the
// title is Latin-1 and as COMPOUND_TEXT otherwise.

#include <X11/Intrinsic.h>

#include <string>

// The title in UTF-8, read in the current locale's encoding; the C locale
// reads it as Latin-1, as the STRING type always did. Bytes invalid in the
// locale become '?'.
std::string TitleInUTF8(const char *title);

// Sets the four properties on a realized shell.
void SetWindowTitle(Widget shell, const char *title);
