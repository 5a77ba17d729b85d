#pragma once

// Agent texts in a multibyte locale. Without ":XLATE" the helper leaves the
// locale alone, so its texts would be read byte by byte as Latin-1. When a
// text holds a byte above 0x7F and the user's locale is multibyte, the locale
// is set up, and the texts are read as its characters; every other case reads
// as before.

// Decides, before the application opens and only without ":XLATE", from the
// agent's texts. Bytes invalid in the locale are replaced in place by '?', so
// the toolkit is never handed text it cannot convert.
void SetUpLocaleText(char *const *texts, int count);

// Replaces each byte that does not belong to a valid character of the
// current multibyte locale by '?'; single-byte locales are left alone.
void ReplaceInvalidBytes(char *text);

