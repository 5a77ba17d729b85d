#pragma once

// Finds what a translation file would do wrong in the dialogs.

#include "core/Integers.h"
#include "unicode/UStringRef.h"

#include <string>
#include <vector>

struct XlatFinding {
    uint32 line;
    bool error; // the helper would fail; otherwise a warning
    std::string message;
};

// The characters the dialogs' fonts cannot draw; kept apart so that the
// checker needs no display.
class XlatGlyphs {
public:
    virtual ~XlatGlyphs() = default;
    // One reason per font set without a glyph for the character; empty when all have one.
    virtual std::vector<std::string> Missing(uint32 codePoint) = 0;
};

// localeName: the character-type locale already set with setlocale, whose
// charset every translation must fit; null checks only for UTF-8.
// glyphs: checks every shown character against the fonts; null skips that.
// Findings come sorted by line.
std::vector<XlatFinding> CheckXlat(UStringRef<UTF8> contents, char const *localeName,
                                   XlatGlyphs *glyphs = nullptr);
