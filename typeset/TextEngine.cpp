// The engine's one font map, context and faces.

#include "typeset/TextEngine.h"

#include "typeset/EngineContext.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <vector>

namespace typeset {

namespace {

// GTK's own default when the desktop names no font.
const char cGtkDefaultFont[] = "Sans 10";

FontSettings gSettings;
// Created by the first call of Context and kept from then on; Configure changes it in place.
PangoContext *gContext = nullptr;
// A Face is an index into this list. Entries are only appended, so a face stays valid, and a later
// Configure does not restyle those already made.
std::vector<PangoFontDescription *> gFaces;
// The desktop's font over GTK's default. ApplySettings frees and rebuilds it, so a pointer to it
// must not be kept across Configure.
PangoFontDescription *gBase = nullptr;

// Subpixel rendering needs both antialiasing switched on and an order named in rgba; switched on
// without an order gives grey. A negative setting leaves the choice to cairo.
cairo_antialias_t Antialias() {
    if (gSettings.antialias == 0)
        return CAIRO_ANTIALIAS_NONE;
    if (gSettings.antialias > 0)
        return gSettings.rgba.empty() || gSettings.rgba == "none" ? CAIRO_ANTIALIAS_GRAY
                                                                  : CAIRO_ANTIALIAS_SUBPIXEL;
    return CAIRO_ANTIALIAS_DEFAULT;
}

// A hinting of 0 wins over any style name; an unknown or empty name falls to cairo's default.
cairo_hint_style_t HintStyle() {
    if (gSettings.hinting == 0)
        return CAIRO_HINT_STYLE_NONE;
    const std::string &s = gSettings.hintStyle;
    if (s == "hintnone")
        return CAIRO_HINT_STYLE_NONE;
    if (s == "hintslight")
        return CAIRO_HINT_STYLE_SLIGHT;
    if (s == "hintmedium")
        return CAIRO_HINT_STYLE_MEDIUM;
    if (s == "hintfull")
        return CAIRO_HINT_STYLE_FULL;
    return CAIRO_HINT_STYLE_DEFAULT;
}

cairo_subpixel_order_t SubpixelOrder() {
    const std::string &s = gSettings.rgba;
    if (s == "rgb")
        return CAIRO_SUBPIXEL_ORDER_RGB;
    if (s == "bgr")
        return CAIRO_SUBPIXEL_ORDER_BGR;
    if (s == "vrgb")
        return CAIRO_SUBPIXEL_ORDER_VRGB;
    if (s == "vbgr")
        return CAIRO_SUBPIXEL_ORDER_VBGR;
    return CAIRO_SUBPIXEL_ORDER_DEFAULT;
}

// Needs gContext to exist. It may run repeatedly, each time replacing the resolution, font options
// and base font as a whole.
void ApplySettings() {
    pango_cairo_context_set_resolution(gContext, Resolution());
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, Antialias());
    cairo_font_options_set_hint_style(options, HintStyle());
    cairo_font_options_set_subpixel_order(options, SubpixelOrder());
    // Whole-pixel metrics keep the lines and the widgets' sizes the same
    // however the glyphs are hinted.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(gContext, options);
    // The context has taken its own copy of the options.
    cairo_font_options_destroy(options);

    if (gBase)
        pango_font_description_free(gBase);
    gBase = pango_font_description_from_string(cGtkDefaultFont);
    if (!gSettings.desktopFont.empty()) {
        PangoFontDescription *desktop =
            pango_font_description_from_string(gSettings.desktopFont.c_str());
        // TRUE lets the fields the desktop names replace the default's, while the rest stay:
        // "Serif" gives Serif at size 10.
        pango_font_description_merge(gBase, desktop, TRUE);
        pango_font_description_free(desktop);
    }
    // A description without a size (or a nonsense one) keeps GTK's.
    if (pango_font_description_get_size(gBase) <= 0)
        pango_font_description_set_size(gBase, 10 * PANGO_SCALE);
}

} // namespace

PangoContext *Context() {
    if (!gContext) {
        // The default font map is the one fontconfig set-up of the process.
        gContext = pango_font_map_create_context(pango_cairo_font_map_get_default());
        // A text with no strongly directed character, such as digits alone, falls back to this
        // direction.
        pango_context_set_base_dir(gContext, PANGO_DIRECTION_LTR);
        // gContext is already assigned here, as ApplySettings writes to it.
        ApplySettings();
    }
    return gContext;
}

const PangoFontDescription *FontOf(Face face) {
    // Called for its effect: it makes sure that gBase exists.
    Context();
    if (face < 0 || static_cast<size_t>(face) >= gFaces.size())
        return gBase;
    return gFaces[static_cast<size_t>(face)];
}

void Configure(const FontSettings &settings) {
    gSettings = settings;
    // Written as a negation so that NaN is caught along with zero and negative scales.
    if (!(gSettings.scale > 0))
        gSettings.scale = 1.0;
    // On the first call Context creates the context and applies the settings just stored, so they
    // are not applied twice.
    if (gContext)
        ApplySettings();
    else
        Context();
}

const FontSettings &Settings() {
    return gSettings;
}

double Resolution() {
    return 96.0 * gSettings.scale;
}

// Builds the face in layers, later ones winning: the base font, bold, the description, then
// points.
Face FaceFor(const std::string &description, double points, bool bold) {
    Context();
    PangoFontDescription *face = pango_font_description_copy(gBase);
    if (bold)
        pango_font_description_set_weight(face, PANGO_WEIGHT_BOLD);
    if (!description.empty()) {
        PangoFontDescription *own = pango_font_description_from_string(description.c_str());
        // Pango sets every style field of a parsed description; the ones left
        // at normal were not named and keep what is beneath.
        int unset = 0;
        if (pango_font_description_get_size(own) <= 0)
            unset |= PANGO_FONT_MASK_SIZE;
        if (pango_font_description_get_weight(own) == PANGO_WEIGHT_NORMAL)
            unset |= PANGO_FONT_MASK_WEIGHT;
        if (pango_font_description_get_style(own) == PANGO_STYLE_NORMAL)
            unset |= PANGO_FONT_MASK_STYLE;
        if (pango_font_description_get_stretch(own) == PANGO_STRETCH_NORMAL)
            unset |= PANGO_FONT_MASK_STRETCH;
        if (pango_font_description_get_variant(own) == PANGO_VARIANT_NORMAL)
            unset |= PANGO_FONT_MASK_VARIANT;
        // Without this the merge would overwrite fields the description never named. With bold
        // asked for and "Serif 12" given, the parsed normal weight is dropped and the face stays
        // bold.
        pango_font_description_unset_fields(own, static_cast<PangoFontMask>(unset));
        pango_font_description_merge(face, own, TRUE);
        pango_font_description_free(own);
    }
    // 10.5 points become 10752 units. Zero, negative, non-finite or huge values leave the size
    // from the layers beneath.
    if (points > 0 && std::isfinite(points) && points < 1000)
        pango_font_description_set_size(face, static_cast<gint>(points * PANGO_SCALE));
    // An equal description reuses its index, so asking repeatedly for the same face does not grow
    // the list.
    for (size_t i = 0; i < gFaces.size(); i++)
        if (pango_font_description_equal(gFaces[i], face)) {
            pango_font_description_free(face);
            return static_cast<Face>(i);
        }
    // The list takes over the description, which is therefore not freed here.
    gFaces.push_back(face);
    return static_cast<Face>(gFaces.size() - 1);
}

std::string FaceDescription(Face face) {
    char *text = pango_font_description_to_string(FontOf(face));
    std::string out = text ? text : "";
    // Pango allocated the string for the caller, and out holds its own copy by now.
    g_free(text);
    return out;
}

} // namespace typeset
