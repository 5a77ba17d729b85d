#pragma once

#include "core/Range.h"

// Read-only range of elements of type T.
template <class T> class ConstArrayOf : public Range<ConstArrayOf<T>, const T> {
public:
    using Range<ConstArrayOf<T>, const T>::Range;
};

// Writable range of elements of type T; converts to the read-only range.
template <class T> class ArrayOf : public Range<ArrayOf<T>, T> {
public:
    using Range<ArrayOf<T>, T>::Range;

    constexpr operator ConstArrayOf<T>() const {
        return this->theStart == nullptr ? ConstArrayOf<T>()
                                         : ConstArrayOf<T>(this->theStart, this->theEnd);
    }
};
