#pragma once

// The display scale applied to the toolkit's resources at start.

#include <X11/Intrinsic.h>

// Reads the factor once (ORVUI_SCALE, then the "scale" resource, then the
// server's Xft.dpi) and, above 1, rewrites the toolkit's resources so that
// every widget created afterwards gets scaled fonts and spacings.
void ApplyDisplayScale(Widget shell);
