#pragma once

// A window icon an administrator supplies in place of the built-in one: a
// Netpbm PAM file (what `convert icon.png icon.pam` writes) of one or more
// images one after another, each of TUPLTYPE RGB_ALPHA (or RGB, opaque) with
// MAXVAL 255. Raw pixels behind a short text header: no image decoder needed.

#include "core/Integers.h"

#include <string>
#include <vector>

struct IconImage {
    uint32 width = 0, height = 0;
    std::vector<uint32> argb; // row by row, 0xAARRGGBB, not premultiplied
};

// Images larger than this on a side are refused: a window property that
// large only slows every task bar down.
constexpr uint32 cLargestIconSide = 512;
constexpr size_t cMostIconImages = 16;

// The images of the file's bytes; empty, with the reason in why, when any
// image is malformed or outside the bounds.
std::vector<IconImage> ParseIconImages(const std::string &bytes, std::string &why);
// The same for a file; a file that cannot be read gives none, with why.
std::vector<IconImage> ReadIconFile(const char *path, std::string &why);
