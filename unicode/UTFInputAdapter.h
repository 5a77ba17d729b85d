#ifndef ORV_UNICODE_UTFINPUTADAPTER_H
#define ORV_UNICODE_UTFINPUTADAPTER_H

#include "core/Integers.h"
#include "unicode/UStringRef.h"
#include "unicode/UTFEncodedPoint.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

// Most units one code point takes in E; sizes the working array of a conversion.
template <class E> struct UTFMaxUnits {
    enum { cValue = UTFEncodedPoint<E>::cMaxUnits };
};
template <> struct UTFMaxUnits<UTF32> {
    enum { cValue = 1 };
};

// Reads code points from a range of E units. I points to const E::Unit.
template <class E, class I> class UTFInputAdapter {
public:
    typedef std::input_iterator_tag iterator_category;
    typedef uint32 value_type;
    typedef std::ptrdiff_t difference_type;
    typedef uint32 const *pointer;
    typedef uint32 const &reference;

    UTFInputAdapter(I position, I end) : thePosition(position), theEnd(end), theNext(position) {
        if (thePosition != theEnd)
            Read();
    }

    uint32 const &operator*() const { return theValue; }
    UTFInputAdapter &operator++() {
        thePosition = theNext;
        if (thePosition != theEnd)
            Read();
        return *this;
    }
    UTFInputAdapter operator++(int) {
        UTFInputAdapter before(*this);
        ++*this;
        return before;
    }
    bool operator==(UTFInputAdapter const &other) const { return thePosition == other.thePosition; }
    bool operator!=(UTFInputAdapter const &other) const { return thePosition != other.thePosition; }

    I Position() const { return thePosition; }

private:
    typedef typename E::Unit Unit;

    // Copies the units the lead announces so the decoder never reads past
    // the input, even for a lead whose announced length overshoots.
    void Read() {
        // UTF-32 units are the code points themselves, unchecked.
        if constexpr (std::is_same<E, UTF32>::value) {
            theValue = *thePosition;
            theNext = thePosition;
            ++theNext;
        } else {
            ReadEncoded();
        }
    }

    void ReadEncoded() {
        Unit units[UTFEncodedPoint<E>::cMaxUnits] = {};
        uint32 const count = UTFEncodedPoint<E>::CodePointSize(*thePosition);
        I p = thePosition;
        for (uint32 i = 0; i < count; ++i) {
            if (p == theEnd)
                throw InvalidTextEncoding();
            units[i] = *p;
            ++p;
        }
        theValue = UTFEncodedPoint<E>::GetCodePoint(units, units + count);
        theNext = p;
    }

    I thePosition;
    I theEnd;
    I theNext;
    uint32 theValue = 0;
};

// Writes each code point assigned through it as E units to O.
template <class E, class O> class UTFOutputAdapter {
public:
    typedef std::output_iterator_tag iterator_category;
    typedef void value_type;
    typedef void difference_type;
    typedef void pointer;
    typedef void reference;

    explicit UTFOutputAdapter(O out) : theOut(out) {}

    UTFOutputAdapter &operator=(uint32 codePoint) {
        UTFEncodedPoint<E> const encoded(codePoint);
        for (typename E::Unit unit : encoded) {
            *theOut = unit;
            ++theOut;
        }
        return *this;
    }
    UTFOutputAdapter &operator*() { return *this; }
    UTFOutputAdapter &operator++() { return *this; }
    UTFOutputAdapter &operator++(int) { return *this; }

    O Out() const { return theOut; }

private:
    O theOut;
};

template <class O> class UTFOutputAdapter<UTF32, O> {
public:
    typedef std::output_iterator_tag iterator_category;
    typedef void value_type;
    typedef void difference_type;
    typedef void pointer;
    typedef void reference;

    explicit UTFOutputAdapter(O out) : theOut(out) {}

    UTFOutputAdapter &operator=(uint32 codePoint) {
        *theOut = codePoint;
        ++theOut;
        return *this;
    }
    UTFOutputAdapter &operator*() { return *this; }
    UTFOutputAdapter &operator++() { return *this; }
    UTFOutputAdapter &operator++(int) { return *this; }

    O Out() const { return theOut; }

private:
    O theOut;
};

template <class E, class I> UTFInputAdapter<E, I> UTFGetter(I position, I end) {
    return UTFInputAdapter<E, I>(position, end);
}

template <class E, class O> UTFOutputAdapter<E, O> UTFPutter(O out) {
    return UTFOutputAdapter<E, O>(out);
}

template <class To, class From> AutoUString<To> UTFTranscode(UStringRef<From> s) {
    typedef typename From::Unit const *Input;
    std::vector<typename To::Unit> units;
    // Reserved for the worst case so the array never grows while converting.
    units.reserve(static_cast<std::size_t>(s.size()) * UTFMaxUnits<To>::cValue);
    std::copy(UTFGetter<From>(Input(s.begin()), Input(s.end())),
              UTFGetter<From>(Input(s.end()), Input(s.end())),
              UTFPutter<To>(std::back_inserter(units)));
    return MakeUString(units, To());
}

// The first byte at or after p that is not ASCII, or end; eight at a time.
inline UTF8::Unit const *SkipASCII(UTF8::Unit const *p, UTF8::Unit const *end) {
    while (end - p >= 8) {
        uint64 word;
        std::memcpy(&word, p, sizeof word);
        if ((word & 0x8080808080808080ull) != 0)
            break;
        p += 8;
    }
    while (p != end && *p < 0x80)
        ++p;
    return p;
}

// Every translated text takes this way to the widgets, so it has a loop of
// its own: ASCII runs are widened without decoding, everything else goes
// through the same strict decoder as the adapters, and the units go straight
// into the result (one unit per byte is the most it can need), so there is
// neither a working array nor a copy.
template <> inline AutoUString<UTF32> UTFTranscode<UTF32, UTF8>(UStringRef<UTF8> s) {
    UTF8::Unit const *p = s.begin();
    UTF8::Unit const *const end = s.end();
    std::unique_ptr<UTF32::Unit[]> units(new UTF32::Unit[std::size_t(end - p) + 1]);
    UTF32::Unit *out = units.get();
    while (p != end) {
        UTF8::Unit const *const ascii = SkipASCII(p, end);
        while (p != ascii)
            *out++ = *p++;
        if (p == end)
            break;
        std::ptrdiff_t const count = UTFEncodedPoint<UTF8>::CodePointSize(*p);
        if (end - p < count)
            throw InvalidTextEncoding();
        *out++ = UTFEncodedPoint<UTF8>::GetCodePoint(p, p + count);
        p += count;
    }
    *out = 0;
    UTF32::Unit *const start = units.release();
    return AutoUString<UTF32>::Seize(UStringBody<UTF32>(UTF32(), start, out));
}

template <class To, class From> class Transcoder {
public:
    AutoUString<To> operator()(UStringRef<From> s) const { return UTFTranscode<To, From>(s); }
};

template <class E> class Transcoder<E, E> {
public:
    AutoUString<E> operator()(UStringRef<E> s) const { return MakeUString(s); }
};

template <class To, class From> AutoUString<To> Transcode(UStringRef<From> s, To) {
    return Transcoder<To, From>()(s);
}

#endif
