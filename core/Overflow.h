/*
 * Tells a caller, before it does integer arithmetic, whether the exact result will fit. The
 * overloads at the end choose a rule by operand type and forward to one OverflowRules template,
 * with both operands of equal width. Where the operands differ in signedness, the suffix Signed or
 * Unsigned names the result type. Everything is constexpr and without state, and the caller does
 * the arithmetic itself after a true answer.
 */
#pragma once

#include "core/Integers.h"

#include <limits>

// Overflow predicates: each answers whether the exact result of the operation
// on its two operands fits the result type. They compare against limits and
// never compute a result that could itself overflow. Differences of two
// unsigned values are taken modulo 2^N and cast back to the unsigned type,
// since narrow operands are promoted to int.
struct OverflowRules {
    template <class U> static constexpr bool AddUnsigned(U a, U b) {
        return b <= U(std::numeric_limits<U>::max() - a);
    }
    template <class S> static constexpr bool AddSigned(S a, S b) {
        // The sign of a picks the only limit that can be crossed and keeps the subtraction in
        // range. For int8, a = 100 allows b up to 27, and a = -100 allows b down to -28.
        return a >= 0 ? b <= std::numeric_limits<S>::max() - a
                      : b >= std::numeric_limits<S>::min() - a;
    }
    // a signed, b unsigned, result signed: the sum is never below a.
    template <class S, class U> static constexpr bool AddMixedToSigned(S a, U b) {
        // The outer cast undoes the wrap of a negative a: for int8 a = -100, 127 - 156 becomes
        // 227, and -100 + 227 = 127 is the largest sum.
        return b <= U(U(std::numeric_limits<S>::max()) - U(a));
    }
    // a signed, b unsigned, result unsigned. The magnitude of a negative a is
    // taken in the unsigned type, so the most negative a does not overflow.
    template <class S, class U> static constexpr bool AddMixedToUnsigned(S a, U b) {
        // For int8, a = -5 needs b >= 5 to keep the sum from going below zero, while a = 100
        // allows b up to 155.
        return a >= 0 ? b <= U(std::numeric_limits<U>::max() - U(a)) : b >= U(U(0) - U(a));
    }
    template <class U> static constexpr bool SubtractUnsigned(U a, U b) { return a >= b; }
    template <class S> static constexpr bool SubtractSigned(S a, S b) {
        // Zero belongs to the first branch: for int8, 0 - (-128) = 128 does not fit, and the bound
        // b >= -127 rejects it.
        return a >= 0 ? b >= a - std::numeric_limits<S>::max()
                      : b <= a - std::numeric_limits<S>::min();
    }
    // a signed, b unsigned, result signed: the difference is never above a.
    template <class S, class U> static constexpr bool SubtractMixedToSigned(S a, U b) {
        // For int8 a = -100 the bound is 156 - 128 = 28, and -100 - 28 = -128 is the lowest
        // result.
        return b <= U(U(a) - U(std::numeric_limits<S>::min()));
    }
    // a signed, b unsigned, result unsigned.
    template <class S, class U> static constexpr bool SubtractSignedUnsignedToUnsigned(S a, U b) {
        // The sign test is needed because a negative a would convert to a large U and pass the
        // comparison.
        return a >= 0 && b <= U(a);
    }
    // a unsigned, b signed, result unsigned.
    template <class U, class S> static constexpr bool SubtractUnsignedSignedToUnsigned(U a, S b) {
        // A negative b adds its magnitude: for uint8 a = 250, b = -5 gives 255 and passes, while
        // -6 fails.
        return b >= 0 ? U(b) <= a : U(U(0) - U(b)) <= U(std::numeric_limits<U>::max() - a);
    }
    template <class U> static constexpr bool MultiplyUnsigned(U a, U b) {
        // Testing a == 0 first avoids dividing by zero. For uint8 a = 10 the bound is 255 / 10 =
        // 25, as 26 would give 260.
        return a == 0 || b <= std::numeric_limits<U>::max() / a;
    }
    template <class S> static constexpr bool MultiplySigned(S a, S b) {
        constexpr S MIN = std::numeric_limits<S>::min();
        constexpr S MAX = std::numeric_limits<S>::max();
        if (a == 0)
            return true;
        // Handled apart because MIN / -1, which a positive b would reach below, itself overflows
        // for int32 and int64.
        if (a == -1)
            return b != MIN;
        // Division truncates towards zero, which suits both limits: for int8 a = 3, b may run from
        // -128 / 3 = -42 to 127 / 3 = 42.
        if (a > 0)
            return b > 0 ? b <= MAX / a : b >= MIN / a;
        // A negative a swaps the limits: for int8 a = -3, b may run from 127 / -3 = -42 to -128 /
        // -3 = 42.
        return b > 0 ? b <= MIN / a : b >= MAX / a;
    }
};

// Literals need a cast, as in CanAdd(n, uint32(1)): a uint32 beside a plain int matches two
// overloads equally well and is ambiguous.
inline constexpr bool CanAdd(uint8 a, uint8 b) {
    return OverflowRules::AddUnsigned(a, b);
}
inline constexpr bool CanAdd(uint16 a, uint16 b) {
    return OverflowRules::AddUnsigned(a, b);
}
inline constexpr bool CanAdd(uint32 a, uint32 b) {
    return OverflowRules::AddUnsigned(a, b);
}
inline constexpr bool CanAdd(uint64 a, uint64 b) {
    return OverflowRules::AddUnsigned(a, b);
}
inline constexpr bool CanAdd(int8 a, int8 b) {
    return OverflowRules::AddSigned(a, b);
}
inline constexpr bool CanAdd(int16 a, int16 b) {
    return OverflowRules::AddSigned(a, b);
}
inline constexpr bool CanAdd(int32 a, int32 b) {
    return OverflowRules::AddSigned(a, b);
}
inline constexpr bool CanAdd(int64 a, int64 b) {
    return OverflowRules::AddSigned(a, b);
}

inline constexpr bool CanAddSigned(int8 a, uint8 b) {
    return OverflowRules::AddMixedToSigned(a, b);
}
inline constexpr bool CanAddSigned(int16 a, uint16 b) {
    return OverflowRules::AddMixedToSigned(a, b);
}
inline constexpr bool CanAddSigned(int32 a, uint32 b) {
    return OverflowRules::AddMixedToSigned(a, b);
}
inline constexpr bool CanAddSigned(int64 a, uint64 b) {
    return OverflowRules::AddMixedToSigned(a, b);
}

// Can differ from CanAddSigned for the same operands: int8 100 and uint8 100 sum to 200, which
// fits uint8 but not int8.
inline constexpr bool CanAddUnsigned(int8 a, uint8 b) {
    return OverflowRules::AddMixedToUnsigned(a, b);
}
inline constexpr bool CanAddUnsigned(int16 a, uint16 b) {
    return OverflowRules::AddMixedToUnsigned(a, b);
}
inline constexpr bool CanAddUnsigned(int32 a, uint32 b) {
    return OverflowRules::AddMixedToUnsigned(a, b);
}
inline constexpr bool CanAddUnsigned(int64 a, uint64 b) {
    return OverflowRules::AddMixedToUnsigned(a, b);
}

inline constexpr bool CanSubtract(uint8 a, uint8 b) {
    return OverflowRules::SubtractUnsigned(a, b);
}
inline constexpr bool CanSubtract(uint16 a, uint16 b) {
    return OverflowRules::SubtractUnsigned(a, b);
}
inline constexpr bool CanSubtract(uint32 a, uint32 b) {
    return OverflowRules::SubtractUnsigned(a, b);
}
inline constexpr bool CanSubtract(uint64 a, uint64 b) {
    return OverflowRules::SubtractUnsigned(a, b);
}
inline constexpr bool CanSubtract(int8 a, int8 b) {
    return OverflowRules::SubtractSigned(a, b);
}
inline constexpr bool CanSubtract(int16 a, int16 b) {
    return OverflowRules::SubtractSigned(a, b);
}
inline constexpr bool CanSubtract(int32 a, int32 b) {
    return OverflowRules::SubtractSigned(a, b);
}
inline constexpr bool CanSubtract(int64 a, int64 b) {
    return OverflowRules::SubtractSigned(a, b);
}

inline constexpr bool CanSubtractSigned(int8 a, uint8 b) {
    return OverflowRules::SubtractMixedToSigned(a, b);
}
inline constexpr bool CanSubtractSigned(int16 a, uint16 b) {
    return OverflowRules::SubtractMixedToSigned(a, b);
}
inline constexpr bool CanSubtractSigned(int32 a, uint32 b) {
    return OverflowRules::SubtractMixedToSigned(a, b);
}
inline constexpr bool CanSubtractSigned(int64 a, uint64 b) {
    return OverflowRules::SubtractMixedToSigned(a, b);
}

// Two families share this name, signed minus unsigned here and unsigned minus signed below; the
// operand types choose between them.
inline constexpr bool CanSubtractUnsigned(int8 a, uint8 b) {
    return OverflowRules::SubtractSignedUnsignedToUnsigned(a, b);
}
inline constexpr bool CanSubtractUnsigned(int16 a, uint16 b) {
    return OverflowRules::SubtractSignedUnsignedToUnsigned(a, b);
}
inline constexpr bool CanSubtractUnsigned(int32 a, uint32 b) {
    return OverflowRules::SubtractSignedUnsignedToUnsigned(a, b);
}
inline constexpr bool CanSubtractUnsigned(int64 a, uint64 b) {
    return OverflowRules::SubtractSignedUnsignedToUnsigned(a, b);
}
inline constexpr bool CanSubtractUnsigned(uint8 a, int8 b) {
    return OverflowRules::SubtractUnsignedSignedToUnsigned(a, b);
}
inline constexpr bool CanSubtractUnsigned(uint16 a, int16 b) {
    return OverflowRules::SubtractUnsignedSignedToUnsigned(a, b);
}
inline constexpr bool CanSubtractUnsigned(uint32 a, int32 b) {
    return OverflowRules::SubtractUnsignedSignedToUnsigned(a, b);
}
inline constexpr bool CanSubtractUnsigned(uint64 a, int64 b) {
    return OverflowRules::SubtractUnsignedSignedToUnsigned(a, b);
}

// The limit is that of the operand type, not of the promoted int: uint8 16 * 16 = 256 fails.
inline constexpr bool CanMultiply(uint8 a, uint8 b) {
    return OverflowRules::MultiplyUnsigned(a, b);
}
inline constexpr bool CanMultiply(uint16 a, uint16 b) {
    return OverflowRules::MultiplyUnsigned(a, b);
}
inline constexpr bool CanMultiply(uint32 a, uint32 b) {
    return OverflowRules::MultiplyUnsigned(a, b);
}
inline constexpr bool CanMultiply(uint64 a, uint64 b) {
    return OverflowRules::MultiplyUnsigned(a, b);
}
// Operand order does not matter: int8 -128 times -1 fails either way, through the -1 case or
// through the bound 127 / -128 = 0.
inline constexpr bool CanMultiply(int8 a, int8 b) {
    return OverflowRules::MultiplySigned(a, b);
}
inline constexpr bool CanMultiply(int16 a, int16 b) {
    return OverflowRules::MultiplySigned(a, b);
}
inline constexpr bool CanMultiply(int32 a, int32 b) {
    return OverflowRules::MultiplySigned(a, b);
}
inline constexpr bool CanMultiply(int64 a, int64 b) {
    return OverflowRules::MultiplySigned(a, b);
}
