#ifndef ORV_UNICODE_BUFFEROF_H
#define ORV_UNICODE_BUFFEROF_H

#include "core/ConstArrayOf.h"
#include "core/Exceptions.h"
#include "unicode/UStringRef.h"

#include <cassert>
#include <cstddef>

// Sole owner of an array from new[], held as [start, end). Copying passes the
// ownership on and leaves the source empty, as with AutoUString.
template <class T> class SizedAutoArray {
public:
    SizedAutoArray() : theStart(nullptr), theEnd(nullptr) {}
    // Adopts an array made with new T[end - start].
    SizedAutoArray(T *start, T *end) : theStart(start), theEnd(end) {}
    SizedAutoArray(SizedAutoArray &source) : SizedAutoArray() { Take(source); }
    SizedAutoArray(SizedAutoArray &&source) noexcept : SizedAutoArray() { Take(source); }
    SizedAutoArray(ResourceTransfer<SizedAutoArray> transfer) : SizedAutoArray() {
        Take(transfer.Object());
    }
    ~SizedAutoArray() { delete[] theStart; }

    SizedAutoArray &operator=(SizedAutoArray &source) {
        Assign(source);
        return *this;
    }
    SizedAutoArray &operator=(SizedAutoArray &&source) noexcept {
        Assign(source);
        return *this;
    }
    SizedAutoArray &operator=(ResourceTransfer<SizedAutoArray> transfer) {
        Assign(transfer.Object());
        return *this;
    }
    operator ResourceTransfer<SizedAutoArray>() { return ResourceTransfer<SizedAutoArray>(*this); }

    T *Start() const { return theStart; }
    T *End() const { return theEnd; }
    std::size_t Length() const { return std::size_t(theEnd - theStart); }
    bool Null() const { return theStart == nullptr; }
    T &operator[](std::size_t i) const {
        assert(i < Length());
        return theStart[i];
    }
    T *begin() const { return theStart; }
    T *end() const { return theEnd; }

    operator ArrayOf<T>() const { return Null() ? ArrayOf<T>() : ArrayOf<T>(theStart, theEnd); }
    operator ConstArrayOf<T>() const {
        return Null() ? ConstArrayOf<T>() : ConstArrayOf<T>(theStart, theEnd);
    }

    // Hands the array to the caller, who must delete[] it; leaves this empty.
    T *Release() {
        T *start = theStart;
        theStart = nullptr;
        theEnd = nullptr;
        return start;
    }

private:
    void Take(SizedAutoArray &source) {
        theStart = source.theStart;
        theEnd = source.theEnd;
        source.theStart = nullptr;
        source.theEnd = nullptr;
    }
    void Assign(SizedAutoArray &source) {
        if (&source == this)
            return;
        T *old = theStart;
        Take(source);
        delete[] old;
    }

    T *theStart;
    T *theEnd;
};

// n elements, not initialized.
template <class T> SizedAutoArray<T> CreateArray(std::size_t n) {
    T *start = new T[n];
    return SizedAutoArray<T>(start, start + n);
}

// Write cursor over a typed area: the area and the count of elements written.
template <class T> class BufferOf {
public:
    BufferOf() : theSpace(), theUsed(0) {}
    BufferOf(ArrayOf<T> space) : theSpace(space), theUsed(0) {}

    T *Start() const { return theSpace.theStart; }
    T *Position() const { return theSpace.theStart + theUsed; }
    T *End() const { return theSpace.theEnd; }
    std::size_t WrittenLength() const { return theUsed; }
    std::size_t UnusedLength() const { return theSpace.Length() - theUsed; }
    bool Exhausted() const { return UnusedLength() == 0; }

    ArrayOf<T> Written() const { return theSpace.Null() ? ArrayOf<T>() : theSpace.Left(theUsed); }
    ArrayOf<T> Unused() const { return theSpace.Null() ? ArrayOf<T>() : theSpace.From(theUsed); }

    // Marks n elements written in place; requires n <= UnusedLength().
    void Advance(std::size_t n) {
        assert(n <= UnusedLength());
        theUsed += n;
    }

    // A full cursor throws DataOverflow and keeps what it has.
    BufferOf &operator<<(T const &element) {
        if (Exhausted())
            throw DataOverflow();
        theSpace.theStart[theUsed++] = element;
        return *this;
    }

private:
    ArrayOf<T> theSpace;
    std::size_t theUsed;
};

#endif
