/*
 * Resolves a format's placeholders to texts. A plain segment stands for itself, while an
 * expression is looked up by name: a leading underscore sends it to the built-in table, other
 * names to the caller's bindings. Both tables are searched by bisection, so they must be sorted,
 * and a name that is not found throws rather than giving empty text.
 */
#include "format/FormatExpression.h"

#include "core/Ascii.h"

#include <algorithm>

namespace {

UStringRef<UTF8> Literal(char const *text, std::size_t length) {
    UTF8::Unit const *start = Reinterpret<UTF8::Unit const *>(text);
    return UStringRef<UTF8>(start, start + length, UTF8(), true);
}

} // namespace

FormatBindings ReservedFormatVariables() {
    static bool built = false;
    static FormatBinding table[6];
    if (!built) {
        // Rows stay in byte order of their names for the binary search: _cr is a prefix of _crlf
        // and so comes first.
        table[0] = FormatBinding(Literal("_cbrace", 7), Literal("}", 1));
        table[1] = FormatBinding(Literal("_cr", 3), Literal("\r", 1));
        table[2] = FormatBinding(Literal("_crlf", 5), Literal("\r\n", 2));
        table[3] = FormatBinding(Literal("_lf", 3), Literal("\n", 1));
        table[4] = FormatBinding(Literal("_obrace", 7), Literal("{", 1));
        table[5] = FormatBinding(Literal("_tab", 4), Literal("\t", 1));
        built = true;
    }
    return FormatBindings(table, table + 6);
}

bool IsFormatVariableNameReserved(UStringRef<UTF8> name) {
    if (name.empty())
        throw ImproperFormatVariableName();
    return *name.begin() == '_';
}

void CheckFormatVariableName(UStringRef<UTF8> name) {
    if (IsFormatVariableNameReserved(name)) {
        // Called only for its exception: an underscore name outside the table throws
        // UndefinedFormatVariable.
        LookUpFormatVariable(name, ReservedFormatVariables());
        return;
    }
    ByteSet const &allowed = Ascii::Alphanumeric_();
    for (UTF8::Unit const *p = name.begin() + 1; p != name.end(); ++p)
        if (!allowed.Contains(*p))
            throw ImproperFormatVariableName();
}

UStringRef<UTF8> LookUpFormatVariable(UStringRef<UTF8> name, FormatBindings bindings) {
    // The empty value sorts before others of the same name, so searching (a, x), (a, y) for a
    // lands on (a, x).
    FormatBinding const *found =
        std::lower_bound(bindings.begin(), bindings.end(), FormatBinding(name, UStringRef<UTF8>()));
    if (found == bindings.end() || found->first != name)
        throw UndefinedFormatVariable();
    return found->second;
}

UStringRef<UTF8> FormatExpressionValue(UStringRef<UTF8> name, FormatBindings bindings) {
    if (IsFormatVariableNameReserved(name))
        return LookUpFormatVariable(name, ReservedFormatVariables());
    return LookUpFormatVariable(name, bindings);
}

UStringRef<UTF8> FormatSegmentValue(UFormatSegment const &segment, FormatBindings bindings) {
    if (!segment.isExpression)
        return segment.content;
    return FormatExpressionValue(segment.content, bindings);
}
