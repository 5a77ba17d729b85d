#pragma once

// The factor by which the dialogs grow on a high-density screen. X-free, so
// that the rules are tested in-process.

#include "core/Integers.h"

#include <optional>
#include <string>

// Largest factor taken.
constexpr double cMaxDisplayScale = 4.0;

// A factor given by an administrator (ORVUI_SCALE, the "scale" resource): a
// positive number, rounded to halves and kept within 1 to cMaxDisplayScale.
// Nothing when the text is no such number.
std::optional<double> ParseScaleSetting(const char *text);

// The factor of an Xft.dpi value: dpi / 96 rounded to halves, at least 1.
std::optional<double> ScaleFromXftDpi(const char *text);

// XSETTINGS' Xft/DPI (1024 times the dots per inch) as an Xft.dpi text; empty
// when absent or not positive. It already holds any window scaling factor of
// the session, which is therefore never applied on top.
std::string XSettingsDpiText(std::optional<int32> xftDpi);

// The first of the environment, the resource and Xft.dpi that holds a valid
// value decides; without any the factor is 1.
double ChooseDisplayScale(const char *environment, const char *resource, const char *xftDpi);

// n pixels at the given factor, rounded to the nearest pixel.
int ScalePixels(int n, double scale);

// A size or distance the dialogs set, at the factor in effect (1 until the
// application has been opened).
int Scaled(int n);
