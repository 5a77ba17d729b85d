#pragma once

#include "core/ConstData.h"
#include "core/Integers.h"

// An integer rendered as text in a base from 2 to 36, held in the object
// itself without allocating. Digits are written from the end of storage
// towards its start; first points into the object, so a Numeral is used where
// it was built and never copied.
class Numeral {
public:
    // Each requires base > 1 and base <= 36.
    Numeral(int64 value, uint32 base);
    Numeral(uint64 value, uint32 base);
    Numeral(int32 value, uint32 base);
    Numeral(uint32 value, uint32 base);
    Numeral(int16 value, uint32 base);
    Numeral(uint16 value, uint32 base);
    Numeral(int8 value, uint32 base);
    Numeral(uint8 value, uint32 base);

    Numeral(const Numeral &) = delete;
    Numeral &operator=(const Numeral &) = delete;

    // '-' for a negative value, '+' for a positive one, ' ' for zero.
    static char Sign(int64 value) { return value < 0 ? '-' : value > 0 ? '+' : ' '; }
    static char Sign(uint64 value) { return value > 0 ? '+' : ' '; }
    static char Sign(int32 value) { return Sign(int64(value)); }
    static char Sign(uint32 value) { return Sign(uint64(value)); }
    static char Sign(int16 value) { return Sign(int64(value)); }
    static char Sign(uint16 value) { return Sign(uint64(value)); }
    static char Sign(int8 value) { return Sign(int64(value)); }
    static char Sign(uint8 value) { return Sign(uint64(value)); }

    // The digit character of n: '0'..'9', then 'a'..'z'. Requires n < 36.
    static unsigned char Digit(uint32 n);

    // Puts '0' digits in front until there are at least minDigits digits and
    // returns the digit count; the sign stays in front. Requires minDigits <= 64.
    uint32 PadTo(uint32 minDigits);

    // The digits, preceded by '-' when the value is negative; the range ends
    // at the end of storage.
    operator ConstData() const;

    char GetSign() const { return sign; }
    bool IsNegative() const { return negative; }

    static constexpr uint32 maxLength = 66;

private:
    void Render64(uint64 magnitude, uint32 base);
    void Render32(uint32 magnitude, uint32 base);
    static uint64 Magnitude(int64 value);
    const unsigned char *StorageEnd() const { return storage + maxLength; }

    unsigned char *first;
    char sign;
    bool negative;
    // The sign byte is written on conversion, in front of the digits.
    mutable unsigned char storage[maxLength];
};
