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

// Whether the fonts the dialogs draw with have a glyph for a character; kept
// apart so that the checker's own tests need no fonts.
class XlatGlyphs {
public:
    virtual ~XlatGlyphs() = default;
    // True also for the characters that take no glyph at all.
    virtual bool Has(uint32 codePoint) = 0;
};

// localeName: the character-type locale already set with setlocale, whose
// charset every translation must fit; null checks only for UTF-8.
// glyphs: checks every shown character against the fonts; null skips that.
// Findings come sorted by line.
std::vector<XlatFinding> CheckXlat(UStringRef<UTF8> contents, char const *localeName,
                                   XlatGlyphs *glyphs = nullptr);
