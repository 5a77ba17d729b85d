/*
 * Checks the overflow predicates by comparing their answers with the same operation done exactly
 * in 128-bit arithmetic. CheckAgainstExact draws operand pairs from AllOrProbes, gets the true
 * result from Exact and asks Fits whether it lies within the result type; the tests only choose
 * the operation, the operand types and the result type. Hand-written edge cases and compile-time
 * assertions add fixed points that do not depend on this machinery. The last test pins the widths
 * and limits of the integer types used throughout.
 */
#include "core/Overflow.h"
#include "core/Integers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// A compiler extension with 127 value bits, so the sum or difference of two 64-bit operands,
// signed or unsigned, is always exact. Only a product can outgrow it.
typedef __int128 Wide;
// An unspecialized numeric_limits still compiles but returns 0 from max(). Exact would then report
// an overflowing product as 0, which fits every result type, so the build stops here instead.
static_assert(std::numeric_limits<Wide>::is_specialized);

enum class Op { Add, Subtract, Multiply };

// Both limits are inclusive and widened before the comparison, so no signed value is converted to
// unsigned on the way. For uint8, -1 fails the lower bound and 256 fails the upper one.
template <class R> bool Fits(Wide v) {
    return v >= Wide(std::numeric_limits<R>::min()) && v <= Wide(std::numeric_limits<R>::max());
}

// std::to_string has no 128-bit overload, so the magnitude passes through uint64 and the sign is
// put in front. This is right for magnitudes up to 2^64 - 1, which covers the operands printed
// here; the negation happens in the wide type, so even the least int64 has a magnitude.
std::string Text(Wide v) {
    return v < 0 ? "-" + std::to_string(uint64(-v)) : std::to_string(uint64(v));
}

Wide Exact(Op op, Wide a, Wide b) {
    switch (op) {
    case Op::Add:
        return a + b;
    case Op::Subtract:
        return a - b;
    case Op::Multiply: {
        // Beyond every tested range when even the wide type cannot hold it.
        Wide product;
        // Two uint64 maxima multiply to almost 2^128, beyond the 2^127 - 1 that the wide type
        // holds, and plain signed overflow would be undefined. Signed 64-bit pairs reach at most
        // 2^63 * 2^63 = 2^126, so only positive products overflow and the returned maximum has the
        // right sign.
        if (__builtin_mul_overflow(a, b, &product))
            return std::numeric_limits<Wide>::max();
        return product;
    }
    }
    return 0;
}

// Values near every limit of a type and near the boundaries the predicates
// compute (halves, square roots).
template <class T> std::vector<T> Probes() {
    // Candidates are gathered in the wide type because lo - 3 and hi + 3 lie outside T.
    std::vector<Wide> wide;
    const Wide lo = std::numeric_limits<T>::min();
    const Wide hi = std::numeric_limits<T>::max();
    const int bits = std::numeric_limits<T>::digits;
    // Products of two values near this one sit near the limit of an unsigned type: for uint32,
    // digits is 32 and root is 65536, where 65536 * 65535 fits and 65536 * 65536 does not. For
    // signed types digits leaves out the sign bit and the division rounds down, so int32 gets
    // 2^15.
    Wide root = Wide(1) << (bits / 2);
    // Seven neighbours are taken around each centre. For an unsigned T several centres are 0, so
    // values repeat, which merely tests some pairs twice.
    for (Wide centre : {lo, hi, Wide(0), hi / 2, lo / 2, root, -root, hi / 3, lo / 3})
        for (Wide d = -3; d <= 3; ++d)
            wide.push_back(centre + d);
    std::vector<T> values;
    // Filtering comes before the cast: a candidate such as hi + 1, or -root for an unsigned T,
    // would otherwise turn into some unrelated value of T.
    for (Wide v : wide)
        if (v >= lo && v <= hi)
            values.push_back(T(v));
    return values;
}

template <class T> std::vector<T> AllOrProbes() {
    // Two 8-bit operands make 256 * 256 = 65536 pairs, few enough to try in full. Two 16-bit
    // operands would already make 2^32.
    if constexpr (sizeof(T) > 1) {
        return Probes<T>();
    } else {
        std::vector<T> values;
        // The counter is an int because a counter of type T could not pass its own maximum: a
        // uint8 would go from 255 back to 0 and the loop would not end.
        for (int v = std::numeric_limits<T>::min(); v <= std::numeric_limits<T>::max(); ++v)
            values.push_back(T(v));
        return values;
    }
}

// Checks a predicate against exact wide arithmetic for every pair of probe
// values (every pair for 8-bit operands).
template <class R, class A, class B>
void CheckAgainstExact(const char *name, Op op, bool (*predicate)(A, B)) {
    int failures = 0;
    for (A a : AllOrProbes<A>())
        for (B b : AllOrProbes<B>()) {
            // The result is judged by R, which the caller names, while A and B are deduced from
            // the predicate. With int8 and uint8 operands and R = int8, -1 + 128 = 127 is expected
            // to fit and 0 + 128 is not.
            bool expected = Fits<R>(Exact(op, Wide(a), Wide(b)));
            // The counter moves only on a mismatch, and only the first five are printed, so a
            // broken predicate does not flood the log. The check after the loops still reports the
            // total.
            if (predicate(a, b) != expected && ++failures <= 5)
                ADD_FAILURE() << name << "(" << Text(a) << ", " << Text(b) << ") expected "
                              << expected;
        }
    EXPECT_EQ(failures, 0) << name;
}

// Named overloads so each one can be taken by address.
#define ORV_SAME(P, T) +[](T a, T b) -> bool { return P(a, b); }
// The unary plus turns the captureless lambda into a plain function pointer; template deduction
// would not make that conversion itself, and A and B could not be deduced. The typed parameters
// decide which overload of P is called.
#define ORV_MIXED(P, A, B) +[](A a, B b) -> bool { return P(a, b); }

// The result type equals the operand type here. The narrow types need their own runs because C++
// promotes them to int before adding: uint8 255 + 1 is 256 in an expression and does not wrap by
// itself.
TEST(coreOverflow, CanAddMatchesExactArithmeticForAllEightTypes) {
    CheckAgainstExact<uint8>("CanAdd uint8", Op::Add, ORV_SAME(CanAdd, uint8));
    CheckAgainstExact<uint16>("CanAdd uint16", Op::Add, ORV_SAME(CanAdd, uint16));
    CheckAgainstExact<uint32>("CanAdd uint32", Op::Add, ORV_SAME(CanAdd, uint32));
    CheckAgainstExact<uint64>("CanAdd uint64", Op::Add, ORV_SAME(CanAdd, uint64));
    CheckAgainstExact<int8>("CanAdd int8", Op::Add, ORV_SAME(CanAdd, int8));
    CheckAgainstExact<int16>("CanAdd int16", Op::Add, ORV_SAME(CanAdd, int16));
    CheckAgainstExact<int32>("CanAdd int32", Op::Add, ORV_SAME(CanAdd, int32));
    CheckAgainstExact<int64>("CanAdd int64", Op::Add, ORV_SAME(CanAdd, int64));
}

// The same mixed operands are judged against both result types. -1 + 0 fits int8 but not uint8,
// while 0 + 200 fits uint8 but not int8.
TEST(coreOverflow, CanAddSignedAndUnsignedMatchExactArithmetic) {
    CheckAgainstExact<int8>("CanAddSigned 8", Op::Add, ORV_MIXED(CanAddSigned, int8, uint8));
    CheckAgainstExact<int16>("CanAddSigned 16", Op::Add, ORV_MIXED(CanAddSigned, int16, uint16));
    CheckAgainstExact<int32>("CanAddSigned 32", Op::Add, ORV_MIXED(CanAddSigned, int32, uint32));
    CheckAgainstExact<int64>("CanAddSigned 64", Op::Add, ORV_MIXED(CanAddSigned, int64, uint64));
    CheckAgainstExact<uint8>("CanAddUnsigned 8", Op::Add, ORV_MIXED(CanAddUnsigned, int8, uint8));
    CheckAgainstExact<uint16>("CanAddUnsigned 16", Op::Add,
                              ORV_MIXED(CanAddUnsigned, int16, uint16));
    CheckAgainstExact<uint32>("CanAddUnsigned 32", Op::Add,
                              ORV_MIXED(CanAddUnsigned, int32, uint32));
    CheckAgainstExact<uint64>("CanAddUnsigned 64", Op::Add,
                              ORV_MIXED(CanAddUnsigned, int64, uint64));
}

// Unsigned differences fail only below zero, signed ones at either end: for int8, -128 - 1 is too
// small and 0 - (-128) = 128 is too large.
TEST(coreOverflow, CanSubtractMatchesExactArithmeticForAllEightTypes) {
    CheckAgainstExact<uint8>("CanSubtract uint8", Op::Subtract, ORV_SAME(CanSubtract, uint8));
    CheckAgainstExact<uint16>("CanSubtract uint16", Op::Subtract, ORV_SAME(CanSubtract, uint16));
    CheckAgainstExact<uint32>("CanSubtract uint32", Op::Subtract, ORV_SAME(CanSubtract, uint32));
    CheckAgainstExact<uint64>("CanSubtract uint64", Op::Subtract, ORV_SAME(CanSubtract, uint64));
    CheckAgainstExact<int8>("CanSubtract int8", Op::Subtract, ORV_SAME(CanSubtract, int8));
    CheckAgainstExact<int16>("CanSubtract int16", Op::Subtract, ORV_SAME(CanSubtract, int16));
    CheckAgainstExact<int32>("CanSubtract int32", Op::Subtract, ORV_SAME(CanSubtract, int32));
    CheckAgainstExact<int64>("CanSubtract int64", Op::Subtract, ORV_SAME(CanSubtract, int64));
}

// Taking away an unsigned value can only lower the result, so just the lower limit matters: for
// int8, 127 - 255 = -128 still fits and 126 - 255 does not.
TEST(coreOverflow, CanSubtractSignedMatchesExactArithmetic) {
    CheckAgainstExact<int8>("CanSubtractSigned 8", Op::Subtract,
                            ORV_MIXED(CanSubtractSigned, int8, uint8));
    CheckAgainstExact<int16>("CanSubtractSigned 16", Op::Subtract,
                             ORV_MIXED(CanSubtractSigned, int16, uint16));
    CheckAgainstExact<int32>("CanSubtractSigned 32", Op::Subtract,
                             ORV_MIXED(CanSubtractSigned, int32, uint32));
    CheckAgainstExact<int64>("CanSubtractSigned 64", Op::Subtract,
                             ORV_MIXED(CanSubtractSigned, int64, uint64));
}

// The order of the operands changes which limit can be crossed. With the signed value on the left,
// 3 - 4 falls below zero; with it on the right, 255 - (-1) = 256 also exceeds uint8.
TEST(coreOverflow, CanSubtractUnsignedMatchesExactArithmeticForBothOperandOrders) {
    CheckAgainstExact<uint8>("CanSubtractUnsigned s8-u8", Op::Subtract,
                             ORV_MIXED(CanSubtractUnsigned, int8, uint8));
    CheckAgainstExact<uint16>("CanSubtractUnsigned s16-u16", Op::Subtract,
                              ORV_MIXED(CanSubtractUnsigned, int16, uint16));
    CheckAgainstExact<uint32>("CanSubtractUnsigned s32-u32", Op::Subtract,
                              ORV_MIXED(CanSubtractUnsigned, int32, uint32));
    CheckAgainstExact<uint64>("CanSubtractUnsigned s64-u64", Op::Subtract,
                              ORV_MIXED(CanSubtractUnsigned, int64, uint64));
    CheckAgainstExact<uint8>("CanSubtractUnsigned u8-s8", Op::Subtract,
                             ORV_MIXED(CanSubtractUnsigned, uint8, int8));
    CheckAgainstExact<uint16>("CanSubtractUnsigned u16-s16", Op::Subtract,
                              ORV_MIXED(CanSubtractUnsigned, uint16, int16));
    CheckAgainstExact<uint32>("CanSubtractUnsigned u32-s32", Op::Subtract,
                              ORV_MIXED(CanSubtractUnsigned, uint32, int32));
    CheckAgainstExact<uint64>("CanSubtractUnsigned u64-s64", Op::Subtract,
                              ORV_MIXED(CanSubtractUnsigned, uint64, int64));
}

// Signed types have one more negative value than positive ones, so for int8 -128 * 1 fits but -128
// * -1 = 128 does not.
TEST(coreOverflow, CanMultiplyMatchesExactArithmeticForAllEightTypes) {
    CheckAgainstExact<uint8>("CanMultiply uint8", Op::Multiply, ORV_SAME(CanMultiply, uint8));
    CheckAgainstExact<uint16>("CanMultiply uint16", Op::Multiply, ORV_SAME(CanMultiply, uint16));
    CheckAgainstExact<uint32>("CanMultiply uint32", Op::Multiply, ORV_SAME(CanMultiply, uint32));
    CheckAgainstExact<uint64>("CanMultiply uint64", Op::Multiply, ORV_SAME(CanMultiply, uint64));
    CheckAgainstExact<int8>("CanMultiply int8", Op::Multiply, ORV_SAME(CanMultiply, int8));
    CheckAgainstExact<int16>("CanMultiply int16", Op::Multiply, ORV_SAME(CanMultiply, int16));
    CheckAgainstExact<int32>("CanMultiply int32", Op::Multiply, ORV_SAME(CanMultiply, int32));
    CheckAgainstExact<int64>("CanMultiply int64", Op::Multiply, ORV_SAME(CanMultiply, int64));
}

// The documented edges, each with its exact operand types.
struct EdgeCase {
    const char *what;
    bool actual;
    bool expected;
};

TEST(coreOverflow, DocumentedEdges) {
    // The casts choose the overload under test; bare literals such as 5 and 6 would be int. The
    // predicates run while this table is built, and the loop below only compares.
    const EdgeCase cases[] = {
        {"CanAdd u32 (0xFFFFFFFF, 1)", CanAdd(uint32(0xFFFFFFFF), uint32(1)), false},
        {"CanAdd u32 (0xFFFFFFFE, 1)", CanAdd(uint32(0xFFFFFFFE), uint32(1)), true},
        {"CanAdd u32 (0, 0xFFFFFFFF)", CanAdd(uint32(0), uint32(0xFFFFFFFF)), true},
        {"CanAdd s32 (0x7FFFFFFF, 1)", CanAdd(int32(0x7FFFFFFF), int32(1)), false},
        {"CanAdd s32 (-1, -0x7FFFFFFF)", CanAdd(int32(-1), int32(-0x7FFFFFFF)), true},
        {"CanAdd s32 (-1, -0x80000000)", CanAdd(int32(-1), minint32), false},
        {"CanSubtract u16 (5, 6)", CanSubtract(uint16(5), uint16(6)), false},
        {"CanSubtract u16 (6, 6)", CanSubtract(uint16(6), uint16(6)), true},
        {"CanSubtract s8 (-128, 1)", CanSubtract(int8(-128), int8(1)), false},
        {"CanSubtract s8 (0, -128)", CanSubtract(int8(0), int8(-128)), false},
        {"CanSubtract s8 (-1, -128)", CanSubtract(int8(-1), int8(-128)), true},
        {"CanAddUnsigned s32/u32 (-3, 2)", CanAddUnsigned(int32(-3), uint32(2)), false},
        {"CanAddUnsigned s32/u32 (-3, 3)", CanAddUnsigned(int32(-3), uint32(3)), true},
        {"CanMultiply s64 (-1, min)", CanMultiply(int64(-1), minint64), false},
        {"CanMultiply s64 (-1, max)", CanMultiply(int64(-1), maxint64), true},
        {"CanMultiply u32 (0x10000, 0x10000)", CanMultiply(uint32(0x10000), uint32(0x10000)),
         false},
        {"CanMultiply u32 (0x10000, 0xFFFF)", CanMultiply(uint32(0x10000), uint32(0xFFFF)), true},
        // The most negative left operand: its magnitude must not be negated in
        // the signed type.
        {"CanAddUnsigned s64/u64 (min, 2^63)", CanAddUnsigned(minint64, uint64(1) << 63), true},
        {"CanAddUnsigned s64/u64 (min, 2^63-1)", CanAddUnsigned(minint64, (uint64(1) << 63) - 1),
         false},
    };
    for (const EdgeCase &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

// The predicates are usable in constant expressions: checked when this compiles.
static_assert(!CanAdd(maxuint64, uint64(1)));
// -2 * -16383 = 32766, within the int16 maximum of 32767.
static_assert(CanMultiply(int16(-2), int16(-16383)));
// -2 * -16384 = 32768, one past that maximum.
static_assert(!CanMultiply(int16(-2), int16(-16384)));

TEST(coreIntegers, WidthsAndLimits) {
    static_assert(sizeof(int8) == 1 && sizeof(uint8) == 1);
    static_assert(sizeof(int16) == 2 && sizeof(uint16) == 2);
    static_assert(sizeof(int32) == 4 && sizeof(uint32) == 4);
    static_assert(sizeof(int64) == 8 && sizeof(uint64) == 8);
    EXPECT_EQ(maxuint8, 0xFF);
    EXPECT_EQ(maxint8, 127);
    EXPECT_EQ(minint8, -128);
    EXPECT_EQ(maxuint16, 0xFFFF);
    EXPECT_EQ(maxint16, 32767);
    EXPECT_EQ(minint16, -32768);
    EXPECT_EQ(maxuint32, 0xFFFFFFFFu);
    EXPECT_EQ(maxint32, 0x7FFFFFFF);
    // Written as a subtraction because C++ has no negative literals: 2147483648 would be read
    // first, and it does not fit a 32-bit int.
    EXPECT_EQ(minint32, -maxint32 - 1);
    EXPECT_EQ(maxuint64, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(maxint64, 0x7FFFFFFFFFFFFFFFll);
    EXPECT_EQ(minint64, -maxint64 - 1);
}

} // namespace
