#pragma once

// Whether the font sets of the dialogs draw a character with a glyph of its
// own, rather than a font's default glyph, another charset's bytes or nothing.
// Only libX11; the translation kit uses it, the dialogs do not.

#include "core/Integers.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;
struct _XOC;

// The charsets a font set of the current character-type locale routes text
// through, in the order Xlib tries them: a character goes to the first one
// that can encode it, whether or not the font set has a font for it.
std::vector<std::string> LocaleFontCharsets();

// The bytes of a code point in a font of the charset (one byte, or two as
// byte1 << 8 | byte2); false when the charset cannot encode it.
bool FontCodeOf(std::string const &charset, uint32 codePoint, uint32 &code);

class FontSetGlyphs {
public:
    // Creates the font set from a base font name list, as the toolkit does for
    // a fontSet resource, in the character-type locale already set.
    FontSetGlyphs(_XDisplay *display, std::string const &baseNames);
    ~FontSetGlyphs();
    FontSetGlyphs(FontSetGlyphs const &) = delete;
    FontSetGlyphs &operator=(FontSetGlyphs const &) = delete;

    bool Created() const { return theSet != nullptr; }
    std::vector<std::string> const &MissingCharsets() const { return theMissing; }
    // Empty when the character has its glyph; otherwise why it has none.
    std::string WhyNoGlyph(uint32 codePoint);

private:
    struct Font;
    Font *FontFor(std::string const &charset);

    _XDisplay *theDisplay;
    _XOC *theSet = nullptr;
    std::vector<std::string> theMissing;
    std::vector<std::string> theCharsets;
    std::vector<std::string> theFontNames;
    std::map<std::string, std::unique_ptr<Font>> theFonts;
};

// The fontSet resources of app-defaults files: ("OrvUI*Command.fontSet",
// base name list), in file order. Files that cannot be read are left out.
std::vector<std::pair<std::string, std::string>>
AppDefaultsFontSets(std::string const &directory, std::vector<std::string> const &classes);

// Every font set of the dialogs' app-defaults on the display in $DISPLAY.
class DialogGlyphs {
public:
    explicit DialogGlyphs(std::string const &appDefaultsDirectory);
    ~DialogGlyphs();
    DialogGlyphs(DialogGlyphs const &) = delete;
    DialogGlyphs &operator=(DialogGlyphs const &) = delete;

    // Empty when the check can run; otherwise why it cannot.
    std::string const &Problem() const { return theProblem; }
    // One reason per font set that has no glyph for the character.
    std::vector<std::string> Missing(uint32 codePoint);

private:
    _XDisplay *theDisplay = nullptr;
    std::string theProblem;
    std::vector<std::pair<std::string, std::unique_ptr<FontSetGlyphs>>> theSets;
};
