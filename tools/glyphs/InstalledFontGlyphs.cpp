// The glyph check: the union of the coverage of the installed fonts.

#include "tools/glyphs/InstalledFontGlyphs.h"

#include <fontconfig/fontconfig.h>

#include <cstring>

namespace {

// The text engine shapes with HarfBuzz, which reads only OpenType fonts
// (TrueType or CFF outlines, and OpenType bitmaps); the PCF, BDF and Type 1
// fonts that fontconfig lists as well never draw.
bool Drawable(FcPattern *font) {
    FcChar8 *format = nullptr;
    // A font that does not state its format is left out. The string belongs to the pattern and is
    // not freed.
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch)
        return false;
    char const *f = reinterpret_cast<char const *>(format);
    return std::strcmp(f, "TrueType") == 0 || std::strcmp(f, "CFF") == 0;
}

bool TakesNoGlyph(uint32 c) {
    // Default_Ignorable_Code_Point of the Unicode Character Database, and Cc.
    static uint32 const ranges[][2] = {
        {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},
        {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
        {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
        {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},
        {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    // Both ends are inclusive: U+200D lies within 0x200B to 0x200F and gives true.
    for (auto const &r : ranges)
        if (c >= r[0] && c <= r[1])
            return true;
    return false;
}

} // namespace

InstalledFontGlyphs::InstalledFontGlyphs(std::string const &configFile) {
    FcConfig *config = nullptr;
    if (configFile.empty()) {
        config = FcInitLoadConfigAndFonts();
    } else {
        // A named file gets a fresh configuration, so the system's own is not mixed in unless that
        // file includes it. Parsing alone lists no fonts; FcConfigBuildFonts scans for them.
        config = FcConfigCreate();
        if (config != nullptr &&
            (!FcConfigParseAndLoad(config, reinterpret_cast<FcChar8 const *>(configFile.c_str()),
                                   FcTrue) ||
             !FcConfigBuildFonts(config))) {
            // Setting null after the destroy sends this failure through the same report as a
            // failed default load.
            FcConfigDestroy(config);
            config = nullptr;
        }
    }
    if (config == nullptr) {
        theProblem = "fontconfig cannot load its configuration";
        return;
    }
    FcPattern *all = FcPatternCreate();
    // The listed patterns carry just these two properties. FcFontList returns each distinct
    // pattern once, so fonts alike in both count as one in theFonts.
    FcObjectSet *objects = FcObjectSetBuild(FC_CHARSET, FC_FONTFORMAT, nullptr);
    FcFontSet *fonts = FcFontList(config, all, objects);
    theCovered = FcCharSetCreate();
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
        FcCharSet *chars = nullptr;
        if (!Drawable(fonts->fonts[i]) ||
            FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch)
            continue;
        // The merge copies the characters into theCovered, which is why the set and the
        // configuration can be destroyed below.
        FcCharSetMerge(theCovered, chars, nullptr);
        ++theFonts;
    }
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    FcConfigDestroy(config);
    if (theFonts == 0)
        theProblem = "fontconfig lists no TrueType or OpenType font";
}

InstalledFontGlyphs::~InstalledFontGlyphs() {
    // Null when the configuration did not load.
    if (theCovered != nullptr)
        FcCharSetDestroy(theCovered);
}

bool InstalledFontGlyphs::Has(uint32 codePoint) const {
    // Characters without a glyph are answered first, so they give true even when no font was
    // loaded.
    return TakesNoGlyph(codePoint) ||
           (theCovered != nullptr && FcCharSetHasChar(theCovered, codePoint));
}
