#pragma once

#include <cassert>
#include <cstddef>
#include <type_traits>

// Two-pointer range [theStart, theEnd) over elements of type E (which may be
// const). It never owns what it shows. Derived is the concrete range type that
// sub-range operations return.
//
// Invariants: theEnd >= theStart, and a null start allows only a null end.
template <class Derived, class E> class Range {
public:
    E *theStart;
    E *theEnd;

    constexpr Range() : theStart(nullptr), theEnd(nullptr) {}
    constexpr Range(E *start, E *end) : theStart(start), theEnd(end) {
        assert(theEnd >= theStart && (theStart != nullptr || theEnd == nullptr));
    }
    // Length form; a template so that a literal 0 length is not ambiguous
    // with a null end pointer.
    template <class N, class = std::enable_if_t<std::is_integral_v<N>>>
    constexpr Range(E *start, N length) : theStart(start), theEnd(start + length) {
        assert((start != nullptr || length == 0) && theEnd >= theStart);
    }

    constexpr E *Start() const { return theStart; }
    constexpr E *End() const { return theEnd; }
    constexpr std::size_t Length() const { return std::size_t(theEnd - theStart); }
    constexpr bool Null() const { return theStart == nullptr; }
    constexpr bool Empty() const { return theStart == theEnd; }

    E &operator[](std::size_t i) const {
        assert(i < Length());
        return theStart[i];
    }

    // Range-for support.
    constexpr E *begin() const { return theStart; }
    constexpr E *end() const { return theEnd; }

    // Sub-ranges by offsets: requires s <= e and e <= Length().
    Derived Sub(std::size_t s, std::size_t e) const {
        assert(s <= e && e <= Length());
        return Derived(theStart + s, theStart + e);
    }
    Derived From(std::size_t s) const { return Sub(s, Length()); }
    Derived Left(std::size_t n) const { return Sub(0, n); }
};
