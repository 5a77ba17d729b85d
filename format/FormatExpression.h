#pragma once

// Values of placeholders: the reserved names and lookups in binding tables.

#include "core/ConstArrayOf.h"
#include "format/UFormatIterator.h"
#include "unicode/UStringRef.h"

#include <utility>

// (name, value); tables are sorted by name, then value, in byte order.
typedef std::pair<UStringRef<UTF8>, UStringRef<UTF8>> FormatBinding;
typedef ConstArrayOf<FormatBinding> FormatBindings;

// The six names that stand for bytes a format cannot hold literally.
FormatBindings ReservedFormatVariables();

// Throws ImproperFormatVariableName for an empty name.
bool IsFormatVariableNameReserved(UStringRef<UTF8> name);

// The test applied to the placeholders of the program's own formats.
void CheckFormatVariableName(UStringRef<UTF8> name);

// The value bound to name in bindings, or the smallest of several; throws
// UndefinedFormatVariable when there is none.
UStringRef<UTF8> LookUpFormatVariable(UStringRef<UTF8> name, FormatBindings bindings);

UStringRef<UTF8> FormatExpressionValue(UStringRef<UTF8> name, FormatBindings bindings);

UStringRef<UTF8> FormatSegmentValue(UFormatSegment const &segment, FormatBindings bindings);
