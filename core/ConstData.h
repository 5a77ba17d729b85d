#pragma once

#include "core/Range.h"

// Read-only byte range [theStart, theEnd); never owns its bytes.
class ConstData : public Range<ConstData, const unsigned char> {
public:
    using Range::Range;
};
