#pragma once

// Expansion of a format against a table of bindings.

#include "format/FormatExpression.h"
#include "format/UFormatIterator.h"
#include "unicode/UStringRef.h"

#include <array>
#include <cstddef>
#include <string>

// A format ready to expand. Owns nothing: the format and the binding values
// must outlive the expansion.
template <std::size_t N> struct FormattedString {
    FormattedString() : format(), bindings() {}
    FormattedString(UStringRef<UTF8> text, std::array<FormatBinding, N> const &table)
        : format(text), bindings(table) {}

    FormatBindings Bindings() const { return FormatBindings(bindings.data(), bindings.data() + N); }

    UStringRef<UTF8> format;
    std::array<FormatBinding, N> bindings;
};

// Walks the segments of a format; dereferencing gives each segment's value.
class FormattedStringIterator {
public:
    FormattedStringIterator(UFormatIterator const &position, FormatBindings table)
        : segments(position), bindings(table) {}

    UStringRef<UTF8> operator*() const { return FormatSegmentValue(*segments, bindings); }
    FormattedStringIterator &operator++() {
        ++segments;
        return *this;
    }

    friend bool operator==(FormattedStringIterator const &a, FormattedStringIterator const &b) {
        return a.segments == b.segments;
    }
    friend bool operator!=(FormattedStringIterator const &a, FormattedStringIterator const &b) {
        return a.segments != b.segments;
    }

    UFormatIterator segments;
    FormatBindings bindings;
};

std::string MakeString(FormattedStringIterator first, FormattedStringIterator last);

AutoUString<UTF8> MakeUString(FormattedStringIterator first, FormattedStringIterator last);

template <std::size_t N> AutoUString<UTF8> MakeUString(FormattedString<N> const &formatted) {
    FormatBindings const table = formatted.Bindings();
    FormattedStringIterator first(FormatBegin(formatted.format), table);
    FormattedStringIterator last(FormatEnd(formatted.format), table);
    return MakeUString(first, last);
}
