/*
 * Carries text from one owner to another without losing track of who must free it. Units are
 * copied by the MakeUString functions, which always allocate one unit more for a closing 0, and
 * the raw array then travels as a UStringBody: Seize puts it into an AutoUString, Release takes it
 * out, and CopiedUString adopts it. Both owners convert to UStringRef, which frees nothing and so
 * must not outlive the array it points into. A null begin pointer means that no array is held,
 * which is why owners derive NullTerminated from it.
 */
#ifndef ORV_UNICODE_USTRINGREF_H
#define ORV_UNICODE_USTRINGREF_H

// Encoded text: views, sole owners, deep-copying owners. The encoding is part
// of the type so UTF-8 can never be passed where UTF-32 or locale text is due.

#include "core/Integers.h"
#include <cstddef>
#include <cstring>
#include <vector>

struct UTF8 {
    typedef unsigned char Unit;
};

struct UTF16 {
    typedef uint16 Unit;
};

struct UTF32 {
    typedef uint32 Unit;
};

// The C library's multibyte text in the current LC_CTYPE locale.
struct MBCSTextEncoding {
    typedef char Unit;
};

// Changes the pointer type only and converts no units, so the caller must know that both types
// have the same size and alignment.
template <class To, class From> inline To Reinterpret(From from) {
    return reinterpret_cast<To>(from);
}

template <class E> class UStringRef {
public:
    typedef typename E::Unit Unit;
    typedef Unit value_type;
    typedef Unit const *const_iterator;
    typedef Unit const *iterator;
    typedef uint32 size_type;

    UStringRef() : theEncoding(), theBegin(nullptr), theEnd(nullptr), theNullTerminated(false) {}
    // Passing true for nullTerminated is a promise that a 0 unit can be read at end; the default
    // suits a view that may stop in the middle of a text.
    UStringRef(Unit const *begin, Unit const *end, E encoding = E(), bool nullTerminated = false)
        : theEncoding(encoding), theBegin(begin), theEnd(end), theNullTerminated(nullTerminated) {}

    Unit const *begin() const { return theBegin; }
    Unit const *end() const { return theEnd; }
    // The count is narrowed to 32 bits, so it holds for texts of up to max_size() units.
    size_type size() const { return static_cast<size_type>(theEnd - theBegin); }
    bool empty() const { return theBegin == theEnd; }
    size_type max_size() const { return 0xFFFFFFFFu; }
    E const &Encoding() const { return theEncoding; }
    bool NullTerminated() const { return theNullTerminated; }

private:
    E theEncoding;
    Unit const *theBegin;
    Unit const *theEnd;
    bool theNullTerminated;
};

// Storage handed into and out of an AutoUString: an array from new[] holding
// (theEnd - theBegin) units and a 0 unit after them.
template <class E> struct UStringBody {
    typedef typename E::Unit Unit;

    UStringBody() : theEncoding(), theBegin(nullptr), theEnd(nullptr) {}
    UStringBody(E encoding, Unit *begin, Unit *end)
        : theEncoding(encoding), theBegin(begin), theEnd(end) {}

    E theEncoding;
    Unit *theBegin;
    Unit *theEnd;
};

// Refers to an object whose resource is to be taken, so that a temporary can
// hand its resource on although it cannot bind to a non-const reference.
template <class T> class ResourceTransfer {
public:
    // Keeps a bare pointer, so it must be used while the object still exists, for a temporary
    // within the same full expression.
    explicit ResourceTransfer(T &object) : theObject(&object) {}
    T &Object() const { return *theObject; }

private:
    T *theObject;
};

// Sole owner; copying passes the ownership on and leaves the source empty.
template <class E> class AutoUString {
public:
    typedef typename E::Unit Unit;
    typedef Unit value_type;
    typedef Unit *iterator;
    typedef Unit const *const_iterator;
    typedef uint32 size_type;

    // Tag that makes adoption explicit: a body cannot turn into an owner by implicit conversion,
    // only through Seize.
    struct Seizing {};

    AutoUString() : theEncoding(), theBegin(nullptr), theEnd(nullptr) {}
    // The source is taken by non-const reference because it is changed: after the copy it holds
    // null pointers and size 0.
    AutoUString(AutoUString &source) : AutoUString() { Take(source); }
    AutoUString(AutoUString &&source) noexcept : AutoUString() { Take(source); }
    AutoUString(ResourceTransfer<AutoUString> transfer) : AutoUString() { Take(transfer.Object()); }
    AutoUString(UStringBody<E> const &body, Seizing)
        : theEncoding(body.theEncoding), theBegin(body.theBegin), theEnd(body.theEnd) {}
    ~AutoUString() { delete[] theBegin; }

    AutoUString &operator=(AutoUString &source) {
        Assign(source);
        return *this;
    }
    AutoUString &operator=(AutoUString &&source) noexcept {
        Assign(source);
        return *this;
    }
    AutoUString &operator=(ResourceTransfer<AutoUString> transfer) {
        Assign(transfer.Object());
        return *this;
    }

    operator ResourceTransfer<AutoUString>() { return ResourceTransfer<AutoUString>(*this); }

    static AutoUString Seize(UStringBody<E> const &body) { return AutoUString(body, Seizing()); }

    // The caller becomes responsible for delete[] on theBegin of the body. The pointers are
    // cleared here so that the destructor does not free the same array again.
    UStringBody<E> Release() {
        UStringBody<E> body(theEncoding, theBegin, theEnd);
        theBegin = nullptr;
        theEnd = nullptr;
        return body;
    }

    Unit *begin() { return theBegin; }
    Unit *end() { return theEnd; }
    Unit const *begin() const { return theBegin; }
    Unit const *end() const { return theEnd; }
    size_type size() const { return static_cast<size_type>(theEnd - theBegin); }
    bool empty() const { return theBegin == theEnd; }
    size_type max_size() const { return 0xFFFFFFFFu; }
    E const &Encoding() const { return theEncoding; }
    bool NullTerminated() const { return theBegin != nullptr; }

    operator UStringRef<E>() const {
        return UStringRef<E>(theBegin, theEnd, theEncoding, theBegin != nullptr);
    }

private:
    // Overwrites the pointers without freeing what they held. Callers must therefore start out
    // empty, as the constructors do, or save the old array first, as Assign does.
    void Take(AutoUString &source) {
        theEncoding = source.theEncoding;
        theBegin = source.theBegin;
        theEnd = source.theEnd;
        source.theBegin = nullptr;
        source.theEnd = nullptr;
    }
    void Assign(AutoUString &source) {
        // Without this test, self-assignment would null the pointers in Take and then delete the
        // very text that was to be kept.
        if (&source == this)
            return;
        Unit *old = theBegin;
        Take(source);
        delete[] old;
    }

    E theEncoding;
    Unit *theBegin;
    Unit *theEnd;
};

template <class E>
AutoUString<E> MakeUString(typename E::Unit const *first, typename E::Unit const *last,
                           E const &encoding) {
    typedef typename E::Unit Unit;
    std::size_t const n = static_cast<std::size_t>(last - first);
    // For "abc" n is 3: four units are allocated, units[3] becomes 0 and the end pointer is units
    // + 3, so the terminator is not counted in size().
    Unit *units = new Unit[n + 1];
    // An empty view may hold null pointers, which memcpy must not be given even for a length of 0.
    // The result is still an array, holding just the 0 unit.
    if (n != 0)
        std::memcpy(units, first, n * sizeof(Unit));
    units[n] = 0;
    return AutoUString<E>::Seize(UStringBody<E>(encoding, units, units + n));
}

template <class E> AutoUString<E> MakeUString(UStringRef<E> s) {
    return MakeUString<E>(s.begin(), s.end(), s.Encoding());
}

template <class E> AutoUString<E> MakeUString(AutoUString<E> const &s) {
    return MakeUString<E>(s.begin(), s.end(), s.Encoding());
}

template <class E, class T, class A>
AutoUString<E> MakeUString(std::vector<T, A> const &units, E const &encoding) {
    // The element count is used as the unit count, so T must be as wide as the encoding's unit; a
    // vector of char fits UTF8, for example.
    typedef typename E::Unit const *UnitPointer;
    UnitPointer first = Reinterpret<UnitPointer>(units.data());
    return MakeUString<E>(UStringRef<E>(first, first + units.size(), encoding));
}

// Requires s.begin() <= b <= e <= s.end().
template <class E>
UStringRef<E> Middle(UStringRef<E> s, typename E::Unit const *b, typename E::Unit const *e) {
    // The flag is false even when s is terminated, since the unit at e is usually more text and
    // not a 0. Code that needs a terminator then makes a copy.
    return UStringRef<E>(b, e, s.Encoding(), false);
}

// Byte order, which for UTF-8 is code point order.
inline bool operator<(UStringRef<UTF8> const &a, UStringRef<UTF8> const &b) {
    std::size_t const na = a.size();
    std::size_t const nb = b.size();
    std::size_t const n = na < nb ? na : nb;
    if (n != 0) {
        // memcmp compares bytes as unsigned values, and only over the common length. If that part
        // is equal the shorter text comes first: "ab" is less than "abc".
        int const c = std::memcmp(a.begin(), b.begin(), n);
        if (c != 0)
            return c < 0;
    }
    return na < nb;
}

inline bool operator==(UStringRef<UTF8> const &a, UStringRef<UTF8> const &b) {
    // Comparing the sizes first keeps memcmp within both texts; testing for 0 keeps null pointers
    // of empty views away from it.
    return a.size() == b.size() &&
           (a.size() == 0 || std::memcmp(a.begin(), b.begin(), a.size()) == 0);
}

inline bool operator!=(UStringRef<UTF8> const &a, UStringRef<UTF8> const &b) {
    return !(a == b);
}

// Owns its own copy; copying copies the units.
template <class E> class CopiedUString {
public:
    typedef typename E::Unit Unit;
    typedef Unit value_type;
    typedef Unit const *const_iterator;
    typedef uint32 size_type;

    CopiedUString() : theEncoding(), theBegin(nullptr), theEnd(nullptr) {}
    CopiedUString(AutoUString<E> source) : CopiedUString() { Adopt(source.Release()); }
    // A source without an array yields a copy with a one-unit array, so the copy is
    // null-terminated although the source was not.
    CopiedUString(CopiedUString const &source) : CopiedUString() {
        Adopt(MakeUString<E>(UStringRef<E>(source)).Release());
    }
    ~CopiedUString() { delete[] theBegin; }

    CopiedUString &operator=(CopiedUString const &source) {
        if (&source == this)
            return *this;
        // The new array is made before anything is changed, so if the allocation throws, this
        // object keeps its old text.
        UStringBody<E> body = MakeUString<E>(UStringRef<E>(source)).Release();
        Unit *old = theBegin;
        Adopt(body);
        delete[] old;
        return *this;
    }
    // The parameter already owns the array, taken from the caller's object if that was a named
    // one. After Release its destructor has nothing left to free.
    CopiedUString &operator=(AutoUString<E> source) {
        Unit *old = theBegin;
        Adopt(source.Release());
        delete[] old;
        return *this;
    }

    Unit const *begin() const { return theBegin; }
    Unit const *end() const { return theEnd; }
    size_type size() const { return static_cast<size_type>(theEnd - theBegin); }
    bool empty() const { return theBegin == theEnd; }
    size_type max_size() const { return 0xFFFFFFFFu; }
    E const &Encoding() const { return theEncoding; }
    bool NullTerminated() const { return theBegin != nullptr; }

    operator UStringRef<E>() const {
        return UStringRef<E>(theBegin, theEnd, theEncoding, theBegin != nullptr);
    }

private:
    // Does not free the previous array: the assignments save it beforehand and delete it
    // afterwards, and the constructors call this on an empty object.
    void Adopt(UStringBody<E> const &body) {
        theEncoding = body.theEncoding;
        theBegin = body.theBegin;
        theEnd = body.theEnd;
    }

    E theEncoding;
    Unit *theBegin;
    Unit *theEnd;
};

#endif
