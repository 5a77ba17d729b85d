#pragma once

// Agent texts in a multibyte locale. Without ":XLATE" the helper leaves the
// locale alone, so its widgets would draw the bytes of a UTF-8 text one by one
// as Latin-1. When a text holds a byte above 0x7F and the user's locale is
// multibyte, the locale is set up for the toolkit and the widgets showing such
// texts become international; every other case draws as before.

// Decides, before the application opens and only without ":XLATE", from the
// agent's texts. Bytes invalid in the locale are replaced in place by '?', so
// the toolkit is never handed text it cannot convert.
void SetUpLocaleText(char *const *texts, int count);

// Replaces each byte that does not belong to a valid character of the
// current multibyte locale by '?'; single-byte locales are left alone.
void ReplaceInvalidBytes(char *text);

// The widget showing this text is created international.
bool ShowsLocaleText(const char *text);

// The locale was set up for agent texts without ":XLATE".
bool LocaleTextOn();
