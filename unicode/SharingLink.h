#ifndef ORV_UNICODE_SHARINGLINK_H
#define ORV_UNICODE_SHARINGLINK_H

#include "unicode/UStringRef.h"

// One member of a ring of objects that share a resource; a link whose
// successor is itself belongs to the only sharer.
class SharingLink {
public:
    SharingLink() : theNext(this), thePrevious(this) {}
    SharingLink(SharingLink const &source) : theNext(this), thePrevious(this) {
        InsertAfter(const_cast<SharingLink &>(source));
    }
    ~SharingLink() { Unlink(); }

    SharingLink &operator=(SharingLink const &source) {
        SharingLink copy(source);
        swap(copy);
        return *this;
    }

    // Exchanges the ring positions of the two links, also when they are
    // neighbours or share a ring: a placeholder keeps this link's place.
    void swap(SharingLink &other) {
        if (&other == this)
            return;
        SharingLink placeholder;
        placeholder.InsertAfter(*this);
        Unlink();
        InsertAfter(other);
        other.Unlink();
        other.InsertAfter(placeholder);
        placeholder.Unlink();
    }

    bool Alone() const { return theNext == this; }
    SharingLink const *Next() const { return theNext; }
    SharingLink const *Previous() const { return thePrevious; }

private:
    void InsertAfter(SharingLink &at) {
        theNext = at.theNext;
        thePrevious = &at;
        at.theNext->thePrevious = this;
        at.theNext = this;
    }
    void Unlink() {
        theNext->thePrevious = thePrevious;
        thePrevious->theNext = theNext;
        theNext = this;
        thePrevious = this;
    }

    SharingLink *theNext;
    SharingLink *thePrevious;
};

// Owner shared by every member of a ring; the last member to go frees the array.
template <class E> class SharedUString {
public:
    typedef typename E::Unit Unit;
    typedef Unit value_type;
    typedef Unit const *const_iterator;
    typedef uint32 size_type;

    SharedUString() : theEncoding(), theBegin(nullptr), theEnd(nullptr), theLink() {}
    SharedUString(AutoUString<E> source) : SharedUString() { Adopt(source.Release()); }
    SharedUString(SharedUString const &source)
        : theEncoding(source.theEncoding), theBegin(source.theBegin), theEnd(source.theEnd),
          theLink(source.theLink) {}
    ~SharedUString() { Leave(); }

    SharedUString &operator=(SharedUString const &source) {
        if (&source == this)
            return *this;
        SharingLink joined(source.theLink);
        Leave();
        theLink.swap(joined);
        theEncoding = source.theEncoding;
        theBegin = source.theBegin;
        theEnd = source.theEnd;
        return *this;
    }
    SharedUString &operator=(AutoUString<E> source) {
        SharingLink alone;
        Leave();
        theLink.swap(alone);
        Adopt(source.Release());
        return *this;
    }

    Unit const *begin() const { return theBegin; }
    Unit const *end() const { return theEnd; }
    size_type size() const { return static_cast<size_type>(theEnd - theBegin); }
    bool empty() const { return theBegin == theEnd; }
    size_type max_size() const { return 0xFFFFFFFFu; }
    E const &Encoding() const { return theEncoding; }
    bool NullTerminated() const { return theBegin != nullptr; }
    SharingLink const &Link() const { return theLink; }

    operator UStringRef<E>() const {
        return UStringRef<E>(theBegin, theEnd, theEncoding, theBegin != nullptr);
    }

private:
    void Adopt(UStringBody<E> const &body) {
        theEncoding = body.theEncoding;
        theBegin = body.theBegin;
        theEnd = body.theEnd;
    }
    // Drops this member's share; the array goes with the last member.
    void Leave() {
        if (theLink.Alone())
            delete[] theBegin;
        theBegin = nullptr;
        theEnd = nullptr;
    }

    E theEncoding;
    Unit *theBegin;
    Unit *theEnd;
    SharingLink theLink;
};

#endif
