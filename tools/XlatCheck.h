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

// localeName: the character-type locale already set with setlocale, whose
// charset every translation must fit; null checks only for UTF-8.
// Findings come sorted by line.
std::vector<XlatFinding> CheckXlat(UStringRef<UTF8> contents, char const *localeName);
