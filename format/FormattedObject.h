#pragma once

// Turning values into argument texts for FormatPlusArguments. The sign, each
// digit and the arrangement of digits can be translated.

#include "core/Integers.h"
#include "unicode/UStringRef.h"

// One instance per argument type; stateless, made as a temporary and called.
template <class T> struct ObjectFormatter;

template <> struct ObjectFormatter<uint64> { AutoUString<UTF8> operator()(uint64 value) const; };

template <> struct ObjectFormatter<int64> { AutoUString<UTF8> operator()(int64 value) const; };
