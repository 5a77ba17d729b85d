#pragma once

// The one text engine of the dialogs: Pango lays a text out (scripts,
// bidirectional order, shaping, line breaks, font fallback through
// fontconfig) and cairo draws it on an X drawable, anti-aliased in the
// desktop's font. One font map and one context serve the whole process.

#include <string>

typedef struct _XDisplay Display;

namespace typeset {

// What the desktop and the administrator say about fonts, read once at start.
struct FontSettings {
    // A Pango font description: the desktop's (XSETTINGS Gtk/FontName); empty
    // for fontconfig's sans-serif at the size GTK uses.
    std::string desktopFont;
    // Scales the text: 96 times this is the resolution in dots per inch.
    double scale = 1.0;
    // Rendering, from the Xft.* resources or XSETTINGS' Xft/*; -1 or empty: cairo's default.
    int antialias = -1;
    int hinting = -1;
    std::string hintStyle; // hintnone, hintslight, hintmedium, hintfull
    std::string rgba;      // none, rgb, bgr, vrgb, vbgr
};

// Sets the engine up; texts laid out before it use the defaults.
void Configure(const FontSettings &settings);
const FontSettings &Settings();

// A face for one kind of text: the desktop's font, bold where asked, with an
// administrator's description (such as "Serif 12" or just "Bold") merged over
// it, and a size in points that wins over both when above 0. A description
// that names no weight, style or size keeps those. Faces are kept for the
// process.
using Face = int;
Face FaceFor(const std::string &description, double points = 0, bool bold = false);
// The description a face stands for, in Pango's words (for tests and the kit).
std::string FaceDescription(Face face);

// The resolution the engine lays out at, in dots per inch.
double Resolution();

} // namespace typeset
