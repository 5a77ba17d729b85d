#pragma once

#include "core/ConstData.h"

// Writable byte range [theStart, theEnd); never owns its bytes.
class Data : public Range<Data, unsigned char> {
public:
    using Range::Range;

    constexpr operator ConstData() const {
        return theStart == nullptr ? ConstData() : ConstData(theStart, theEnd);
    }

    // Copies min(Length(), source.Length()) bytes from the start of source to
    // the start of this range, correct for overlapping ranges, and returns the
    // part of this range after the copied bytes.
    Data operator<<(ConstData source) const;
};
