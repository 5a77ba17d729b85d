#pragma once

// Which characters the installed fonts draw. The dialogs' text engine falls
// back from font to font through fontconfig, so a character shows as long as
// any font it can use covers it. Only fontconfig; the translation kit uses it,
// the dialogs do not.

#include "core/Integers.h"

#include <string>

struct _FcCharSet;

class InstalledFontGlyphs {
public:
    // The fonts of a fontconfig configuration file; empty for the one
    // fontconfig itself would load (FONTCONFIG_FILE, else the system's).
    explicit InstalledFontGlyphs(std::string const &configFile = "");
    ~InstalledFontGlyphs();
    InstalledFontGlyphs(InstalledFontGlyphs const &) = delete;
    InstalledFontGlyphs &operator=(InstalledFontGlyphs const &) = delete;

    // Empty when the check can run; otherwise why it cannot.
    std::string const &Problem() const { return theProblem; }
    // The fonts whose characters count.
    int Fonts() const { return theFonts; }
    // True also for the characters that take no glyph: controls and the
    // default-ignorable ones (bidi and joining controls, variation selectors).
    bool Has(uint32 codePoint) const;

private:
    std::string theProblem;
    int theFonts = 0;
    _FcCharSet *theCovered = nullptr;
};
