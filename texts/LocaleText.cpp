// Agent texts in the user's multibyte locale without ":XLATE".

#include "texts/LocaleText.h"

#include "texts/Xlate.h"

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

bool gLocaleText = false;

bool HasHighByte(const char *text) {
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); p && *p; ++p)
        if (*p > 0x7F)
            return true;
    return false;
}

} // namespace

void ReplaceInvalidBytes(char *text) {
    // In a single-byte locale every byte stands for a character.
    if (!text || MB_CUR_MAX == 1)
        return;
    std::mbstate_t state{};
    size_t left = std::strlen(text);
    while (left > 0) {
        size_t n = std::mbrtowc(nullptr, text, left, &state);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            // One byte at a time, so the next valid character is kept.
            *text++ = '?';
            --left;
            state = std::mbstate_t{};
            continue;
        }
        if (n == 0)
            break;
        text += n;
        left -= n;
    }
}

void SetUpLocaleText(char *const *texts, int count) {
    bool high = false;
    for (int i = 0; i < count && !high; ++i)
        high = HasHighByte(texts[i]);
    // A single-byte locale drew these bytes right all along; C stays C.
    if (!high || !std::setlocale(LC_CTYPE, ""))
        return;
    if (MB_CUR_MAX == 1 || !XSupportsLocale()) {
        std::setlocale(LC_CTYPE, "C");
        return;
    }
    gLocaleText = true;
    for (int i = 0; i < count; ++i)
        ReplaceInvalidBytes(texts[i]);
    XtSetLanguageProc(nullptr, nullptr, nullptr);
}
