#pragma once

// The texts the dialog helper looks up in a translation file, and how it
// uses each one, so that the kit can list them and run them the same way.

#include "core/ConstArrayOf.h"
#include "core/Integers.h"
#include "unicode/UStringRef.h"

#include <ostream>
#include <vector>

enum class XlatUse {
    Label,     // expanded with no arguments
    Countdown, // expanded with the remaining time as its one argument
    Interval,  // a template of the remaining time, chosen by the span
    Digit,     // a value put into numbers as it is, never expanded
    Minus,     // likewise
    Number,    // the arrangement of sign and digits, 21 arguments
};

struct XlatText {
    char const *text;
    XlatUse use;
    int64 seconds; // Interval: a span that selects this template
    char const *where;
};

ConstArrayOf<XlatText> XlatCatalog();

// False for the texts of negative numbers and times: the library has them,
// but the dialogs count down to zero and count actions from one.
bool XlatShownByDialogs(XlatText const &text);

// Null when the helper never looks the text up.
XlatText const *FindXlatText(UStringRef<UTF8> source);

// The argument placeholders the text offers to a translation, in order.
std::vector<UStringRef<UTF8>> XlatPlaceholders(XlatText const &text);

// A translation file with every text and an empty translation.
void WriteXlatTemplate(std::ostream &out);
