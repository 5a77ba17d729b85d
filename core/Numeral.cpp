/*
 * Renders an integer as digits inside the object. Each constructor records the sign and passes an
 * unsigned magnitude to a Render method, which divides it down and writes backwards from the end
 * of storage, leaving first at the leading digit. PadTo moves first further left, and conversion
 * puts '-' just before it. Pad before converting, because the returned range views storage and
 * later padding overwrites its '-'.
 */
#include "core/Numeral.h"

#include <cassert>

unsigned char Numeral::Digit(uint32 n) {
    assert(n < 36);
    return static_cast<unsigned char>(n < 10 ? '0' + n : 'a' + (n - 10));
}

// Exact for every negative value, the most negative one included.
uint64 Numeral::Magnitude(int64 value) {
    if (value >= 0)
        return uint64(value);
    // Negating minint64 would overflow, so the distance from minint64 is taken from 2^63: -5 gives
    // 2^63 - (2^63 - 5) = 5, and minint64 gives 2^63.
    return (uint64(maxint64) + 1) - uint64(value - minint64);
}

void Numeral::Render64(uint64 magnitude, uint32 base) {
    assert(base > 1 && base <= 36);
    first = storage + maxLength;
    // The body runs once even for 0, which yields the digit '0'.
    do {
        *--first = Digit(uint32(magnitude % base));
        magnitude /= base;
    } while (magnitude != 0);
}

void Numeral::Render32(uint32 magnitude, uint32 base) {
    assert(base > 1 && base <= 36);
    first = storage + maxLength;
    do {
        *--first = Digit(magnitude % base);
        magnitude /= base;
    } while (magnitude != 0);
}

Numeral::Numeral(int64 value, uint32 base) : sign(Sign(value)), negative(value < 0) {
    Render64(Magnitude(value), base);
}

Numeral::Numeral(uint64 value, uint32 base) : sign(Sign(value)), negative(false) {
    Render64(value, base);
}

Numeral::Numeral(int32 value, uint32 base) : sign(Sign(value)), negative(value < 0) {
    if (value < 0)
        Render64(Magnitude(value), base);
    else
        Render32(uint32(value), base);
}

Numeral::Numeral(uint32 value, uint32 base) : sign(Sign(value)), negative(false) {
    Render32(value, base);
}

Numeral::Numeral(int16 value, uint32 base) : sign(Sign(value)), negative(value < 0) {
    // Widening first lets -32768 become 32768.
    Render32(value < 0 ? uint32(-int32(value)) : uint32(value), base);
}

Numeral::Numeral(uint16 value, uint32 base) : sign(Sign(value)), negative(false) {
    Render32(value, base);
}

Numeral::Numeral(int8 value, uint32 base) : sign(Sign(value)), negative(value < 0) {
    Render32(value < 0 ? uint32(-int32(value)) : uint32(value), base);
}

Numeral::Numeral(uint8 value, uint32 base) : sign(Sign(value)), negative(false) {
    Render32(value, base);
}

uint32 Numeral::PadTo(uint32 minDigits) {
    // At most 64 digits, the length of a full binary value, so a byte for '-' remains in front.
    assert(minDigits <= maxLength - 2);
    while (uint32(StorageEnd() - first) < minDigits)
        *--first = '0';
    return uint32(StorageEnd() - first);
}

Numeral::operator ConstData() const {
    const unsigned char *text = first;
    if (negative) {
        storage[first - storage - 1] = static_cast<unsigned char>(sign);
        --text;
    }
    return ConstData(text, StorageEnd());
}
