#pragma once

#include "core/Integers.h"

// Owned NUL-terminated byte string with value semantics. A null Stringy owns
// nothing and reads as the empty text. size counts the terminating NUL, so
// the text length is size - 1; the text may contain NUL bytes when it was
// built from a pointer and a length.
class Stringy {
public:
    Stringy() : data(nullptr), size(0) {}
    // A null pointer gives a null Stringy; "" gives a one-byte array.
    Stringy(const char *text);
    // Exactly n bytes followed by a NUL; n = 0 gives null. Throws
    // StringyLengthTooLong when n + 1 does not fit in 32 bits.
    Stringy(const char *bytes, uint32 n);
    Stringy(const Stringy &other);
    ~Stringy();

    Stringy &operator=(const char *text);
    // A null source or one with an empty text leaves this Stringy null.
    Stringy &operator=(const Stringy &other);
    Stringy &operator+=(const char *text);

    uint32 GetLength() const { return size == 0 ? 0 : size - 1; }
    bool Null() const { return data == nullptr; }

    // The first n bytes (n clamped to 0..GetLength()); 0 bytes give null.
    Stringy Left(int32 n) const;
    // Index of the first byte equal to c in the text, or -1.
    int32 Find(char c) const;

    // Never null: a null Stringy gives an empty C string.
    operator const char *() const { return data != nullptr ? data : ""; }

private:
    char *data;
    uint32 size;
};
