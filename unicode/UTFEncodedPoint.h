/*
 * Translates single code points to and from their UTF-8 or UTF-16 units. Constructing an object
 * encodes a code point into a small internal array, read through begin() and end(). Decoding uses
 * the static functions instead: CodePointSize tells from the first unit how far to go, and
 * GetCodePoint checks the sequence and computes the value. CodePointSize validates nothing, so a
 * caller must compare its answer with the units left before stepping on.
 */
#ifndef ORV_UNICODE_UTFENCODEDPOINT_H
#define ORV_UNICODE_UTFENCODEDPOINT_H

#include "core/Integers.h"
#include "unicode/UStringRef.h"

// Malformed text, or a code point that the target encoding cannot hold.
class InvalidTextEncoding {};

// Left undefined, so use with an encoding that has no specialization fails to compile.
template <class E> class UTFEncodedPoint;

template <> class UTFEncodedPoint<UTF8> {
public:
    typedef UTF8::Unit Unit;
    enum { cMaxUnits = 4 };

    // Deliberately permissive: surrogates and values up to 0x1FFFFF are
    // encoded by the bit pattern; only the decoder is strict.
    explicit UTFEncodedPoint(uint32 codePoint) {
        if (codePoint < 0x80) {
            theCount = 1;
            theUnits[0] = static_cast<Unit>(codePoint);
        } else if (codePoint < 0x800) {
            theCount = 2;
            theUnits[0] = static_cast<Unit>(0xC0 | codePoint >> 6);
            theUnits[1] = static_cast<Unit>(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            theCount = 3;
            // The lead byte takes the top bits and each following byte six more: 0x20AC becomes E2
            // 82 AC.
            theUnits[0] = static_cast<Unit>(0xE0 | codePoint >> 12);
            theUnits[1] = static_cast<Unit>(0x80 | ((codePoint >> 6) & 0x3F));
            theUnits[2] = static_cast<Unit>(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x200000) {
            theCount = 4;
            theUnits[0] = static_cast<Unit>(0xF0 | codePoint >> 18);
            theUnits[1] = static_cast<Unit>(0x80 | ((codePoint >> 12) & 0x3F));
            theUnits[2] = static_cast<Unit>(0x80 | ((codePoint >> 6) & 0x3F));
            theUnits[3] = static_cast<Unit>(0x80 | (codePoint & 0x3F));
        } else {
            throw InvalidTextEncoding();
        }
    }

    // Units announced by a lead byte; bad leads are left to GetCodePoint.
    static uint32 CodePointSize(Unit lead) {
        if (lead <= 0x7F)
            return 1;
        if (lead >= 0xC0 && lead <= 0xDF)
            return 2;
        if (lead >= 0xE0 && lead <= 0xEF)
            return 3;
        // Stray continuation bytes 0x80 to 0xBF also end up here and report 4.
        return 4;
    }

    // Accepts exactly the well-formed sequences of RFC 3629.
    static uint32 GetCodePoint(Unit const *p, Unit const *end) {
        if (p >= end)
            throw InvalidTextEncoding();
        uint32 const b0 = p[0];
        if (b0 <= 0x7F)
            return b0;
        // C0 and C1 could only start overlong forms of values below 0x80, and leads above F4 only
        // values beyond 0x10FFFF. The length test stands before the read of p[1], so a cut
        // sequence is not read past its end.
        if (b0 < 0xC2 || b0 > 0xF4 || end - p < 2 || !Continuation(p[1]))
            throw InvalidTextEncoding();
        uint32 const b1 = p[1];
        if (b0 <= 0xDF)
            return (b0 & 0x1F) << 6 | (b1 & 0x3F);
        if (end - p < 3 || !Continuation(p[2]))
            throw InvalidTextEncoding();
        uint32 const b2 = p[2];
        if (b0 <= 0xEF) {
            // E0 followed by less than A0 would encode a value below 0x800, which has a shorter
            // form; ED followed by more than 9F would give a surrogate, D800 to DFFF.
            if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F))
                throw InvalidTextEncoding();
            return (b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F);
        }
        if (end - p < 4 || !Continuation(p[3]))
            throw InvalidTextEncoding();
        // The same limits for four bytes: F0 needs 90 or more to reach 0x10000, and F4 allows at
        // most 8F to stay within 0x10FFFF.
        if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 > 0x8F))
            throw InvalidTextEncoding();
        uint32 const b3 = p[3];
        return (b0 & 0x07) << 18 | (b1 & 0x3F) << 12 | (b2 & 0x3F) << 6 | (b3 & 0x3F);
    }

    uint32 Count() const { return theCount; }
    Unit const *begin() const { return theUnits; }
    Unit const *end() const { return theUnits + theCount; }

private:
    static bool Continuation(Unit b) { return (b & 0xC0) == 0x80; }

    uint32 theCount;
    Unit theUnits[cMaxUnits];
};

template <> class UTFEncodedPoint<UTF16> {
public:
    typedef UTF16::Unit Unit;
    enum { cMaxUnits = 2 };

    explicit UTFEncodedPoint(uint32 codePoint) {
        if (codePoint < 0x10000) {
            // Surrogate values are reserved for pairs and would be misread as half of one, so they
            // are refused, unlike in the UTF-8 encoder.
            if ((codePoint & 0xF800) == 0xD800)
                throw InvalidTextEncoding();
            theCount = 1;
            theUnits[0] = static_cast<Unit>(codePoint);
        } else if (codePoint <= 0x10FFFF) {
            theCount = 2;
            // For 0x1F600 the offset is 0xF600, whose upper ten bits 0x3D give D83D. The low ten
            // bits, 0x200, are not affected by the subtraction and give DE00.
            theUnits[0] = static_cast<Unit>(0xD800 | (codePoint - 0x10000) >> 10);
            theUnits[1] = static_cast<Unit>(0xDC00 | (codePoint & 0x3FF));
        } else {
            throw InvalidTextEncoding();
        }
    }

    // A low surrogate also reports 2, although it cannot start a pair; GetCodePoint rejects it.
    static uint32 CodePointSize(Unit lead) { return (lead & 0xF800) == 0xD800 ? 2 : 1; }

    static uint32 GetCodePoint(Unit const *p, Unit const *end) {
        if (p >= end)
            throw InvalidTextEncoding();
        uint32 const w0 = p[0];
        if ((w0 & 0xF800) != 0xD800)
            return w0;
        if (w0 > 0xDBFF || end - p < 2 || (p[1] & 0xFC00) != 0xDC00)
            throw InvalidTextEncoding();
        uint32 const w1 = p[1];
        return 0x10000 + ((w0 & 0x3FF) << 10) + (w1 & 0x3FF);
    }

    uint32 Count() const { return theCount; }
    Unit const *begin() const { return theUnits; }
    Unit const *end() const { return theUnits + theCount; }

private:
    uint32 theCount;
    Unit theUnits[cMaxUnits];
};

#endif
