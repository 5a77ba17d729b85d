#pragma once

// Inside the engine only: the Pango context and the faces' descriptions.

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;

namespace typeset {

using Face = int;

PangoContext *Context();
// The desktop's font for a face that is none of ours.
const PangoFontDescription *FontOf(Face face);

} // namespace typeset
