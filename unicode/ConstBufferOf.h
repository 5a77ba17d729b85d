/*
 * Lets a parser step forward through an array it does not own, while still able to ask how far it
 * has come. The full range stays fixed after construction; reading only moves the start of the
 * remaining range towards the shared end.
 */
#ifndef ORV_UNICODE_CONSTBUFFEROF_H
#define ORV_UNICODE_CONSTBUFFEROF_H

#include "core/ConstArrayOf.h"

#include <cassert>
#include <cstddef>

// Read cursor over a typed range: the whole range and the part not yet
// consumed, initially all of it.
template <class T> class ConstBufferOf {
public:
    ConstBufferOf() : theWhole(), theRemaining() {}
    ConstBufferOf(ConstArrayOf<T> whole) : theWhole(whole), theRemaining(whole) {}

    T const *Start() const { return theWhole.theStart; }
    T const *Position() const { return theRemaining.theStart; }
    T const *End() const { return theWhole.theEnd; }
    std::size_t RemainingLength() const { return theRemaining.Length(); }
    // No counter is kept: with 10 elements in all and 7 remaining, 3 are consumed.
    std::size_t ConsumedLength() const { return theWhole.Length() - theRemaining.Length(); }
    bool Exhausted() const { return theRemaining.Empty(); }

    ConstArrayOf<T> Consumed() const {
        return theWhole.Null() ? ConstArrayOf<T>() : theWhole.Left(ConsumedLength());
    }
    ConstArrayOf<T> Remaining() const { return theRemaining; }

    // Requires !Exhausted().
    T const &Peek() const {
        assert(!Exhausted());
        return *theRemaining.theStart;
    }
    T const &Get() {
        assert(!Exhausted());
        // The increment applies to the stored pointer after its old value is taken, so the
        // reference is to the element just passed.
        return *theRemaining.theStart++;
    }
    // Requires n <= RemainingLength().
    void Advance(std::size_t n) {
        assert(n <= RemainingLength());
        theRemaining.theStart += n;
    }

private:
    ConstArrayOf<T> theWhole;
    ConstArrayOf<T> theRemaining;
};

#endif
