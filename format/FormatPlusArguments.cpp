/*
 * Picks the text to expand and ties argument texts to names. The program's format is kept beside
 * the chosen text because argument order is read from it, so a translation can reorder, repeat or
 * omit placeholders without changing which value a name gets.
 */
#include "format/FormatPlusArguments.h"

#include "format/FormatOverride.h"

#include <algorithm>
#include <cstring>

UStringRef<UTF8> CStringRef(char const *s) {
    UTF8::Unit const *start = Reinterpret<UTF8::Unit const *>(s);
    return UStringRef<UTF8>(start, start + std::strlen(s), UTF8(), false);
}

FormatPlusArguments<0> UFormat(UStringRef<UTF8> baseFormat, UStringRef<UTF8> fallback,
                               FormatOverrideContext const &context) {
    return FormatPlusArguments<0>(baseFormat, context.Override(baseFormat, fallback));
}

FormatPlusArguments<0> UFormat(UStringRef<UTF8> baseFormat, UStringRef<UTF8> fallback) {
    return UFormat(baseFormat, fallback, GlobalFormatOverrideContext());
}

void MakeFormatParameterBindings(UStringRef<UTF8> baseFormat, ConstArrayOf<UStringRef<UTF8>> values,
                                 ArrayOf<FormatBinding> bindings) {
    UStringRef<UTF8> const *v = values.begin();
    FormatBinding *b = bindings.begin();
    UFormatIterator const last = FormatEnd(baseFormat);
    for (UFormatIterator segment = FormatBegin(baseFormat); segment != last; ++segment) {
        if (!segment->isExpression)
            continue;
        UStringRef<UTF8> const name = segment->content;
        // Checked before the reserved test, so that an unknown underscore name throws instead of
        // being skipped.
        CheckFormatVariableName(name);
        if (IsFormatVariableNameReserved(name))
            continue;
        // Each occurrence takes its own value, so {x}{x} needs two.
        if (v == values.end() || b == bindings.end())
            throw TooManyFormatArguments();
        *b++ = FormatBinding(name, *v++);
    }
    if (v != values.end() || b != bindings.end())
        throw TooFewFormatArguments();
    // Lookups bisect this table, so placeholder order gives way to name order.
    std::sort(bindings.begin(), bindings.end());
}
