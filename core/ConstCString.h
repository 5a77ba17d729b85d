#pragma once

#include "core/ConstData.h"

#include <cassert>
#include <cstddef>

// Read-only view of a NUL-terminated byte string; requires theText != 0.
class ConstCString {
public:
    const char *theText;

    ConstCString(const char *text) : theText(text) { assert(text != nullptr); }

    const char *Text() const { return theText; }
    // Bytes before the terminating NUL.
    std::size_t Length() const;

    // The text without its NUL; an empty text gives an empty, non-null range.
    operator ConstData() const {
        const unsigned char *p = reinterpret_cast<const unsigned char *>(theText);
        return ConstData(p, p + Length());
    }
};
