#pragma once

// Segmentation of format strings: literal runs and {name} placeholders.

#include "unicode/UStringRef.h"

// A '{' with no '}' anywhere after it.
class BadFormatStringError {};
// An empty placeholder, or a program's placeholder name with a byte outside
// letters, digits and '_'.
class ImproperFormatVariableName {};
// A placeholder name with no binding, or an unknown reserved name.
class UndefinedFormatVariable {};

struct UFormatSegment {
    UFormatSegment() : isExpression(false), content() {}
    UFormatSegment(bool expression, UStringRef<UTF8> text)
        : isExpression(expression), content(text) {}

    bool isExpression;
    // Literal text, or the bytes between the braces of a placeholder.
    UStringRef<UTF8> content;
};

// Cursor over the segments of one format. The end iterator stands at the end
// of the text with the empty segment; it must not be dereferenced or advanced.
class UFormatIterator {
public:
    typedef UTF8::Unit Unit;

    UFormatIterator() : text(), position(nullptr), nextPosition(nullptr), segment() {}
    // position is text.begin() or text.end(); throws BadFormatStringError when
    // the first segment is an unclosed '{'.
    UFormatIterator(UStringRef<UTF8> format, Unit const *start)
        : text(format), position(start), nextPosition(start), segment() {
        GetNextSegment();
    }

    void GetNextSegment();

    UFormatSegment const &operator*() const { return segment; }
    UFormatSegment const *operator->() const { return &segment; }
    UFormatIterator &operator++() {
        position = nextPosition;
        GetNextSegment();
        return *this;
    }
    bool AtEnd() const { return position == text.end(); }

    friend bool operator==(UFormatIterator const &a, UFormatIterator const &b) {
        return a.position == b.position;
    }
    friend bool operator!=(UFormatIterator const &a, UFormatIterator const &b) {
        return a.position != b.position;
    }

    UStringRef<UTF8> text;
    Unit const *position;
    Unit const *nextPosition;
    UFormatSegment segment;
};

inline UFormatIterator FormatBegin(UStringRef<UTF8> format) {
    return UFormatIterator(format, format.begin());
}
inline UFormatIterator FormatEnd(UStringRef<UTF8> format) {
    return UFormatIterator(format, format.end());
}
