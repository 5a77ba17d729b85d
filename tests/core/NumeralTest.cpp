/*
 * Checks Numeral, which turns an integer of a given width and base into text held inside the
 * object itself. Converting it to ConstData gives a range into that storage, so the text lasts as
 * long as the object. PadTo adds leading zeros up to a number of digits, with a minus sign placed
 * in front and not counted. Converting, padding and converting again must work in any order on one
 * object.
 */
#include "core/Numeral.h"
#include "core/Buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies the digits out, so the result stays valid after the numeral is gone.
std::string Text(ConstData d) {
    return std::string(reinterpret_cast<const char *>(d.Start()), d.Length());
}

// T is taken from the argument, so a cast at the call picks the width under test. A pad of 0 skips
// PadTo altogether.
template <class T> std::string Render(T value, uint32 base, uint32 pad = 0) {
    Numeral n(value, base);
    if (pad != 0)
        n.PadTo(pad);
    return Text(n);
}

struct NumeralCase {
    const char *what;
    // Rendered while the table is being built, before the first comparison.
    std::string actual;
    std::string expected;
};

TEST(coreNumeral, RendersEveryWidthAndBase) {
    // The lowest values matter most: minint64 has no positive counterpart in its own type, yet
    // must give '-' and the digits of 2 to the 63rd. In base 3, 100 is 81 + 2 * 9 + 1, hence
    // "-10201".
    const NumeralCase cases[] = {
        {"0 base 10", Render(int64(0), 10), "0"},
        {"0 padded to 2", Render(int64(0), 10, 2), "00"},
        {"-5 padded to 3", Render(int64(-5), 10, 3), "-005"},
        {"min int64 base 10", Render(minint64, 10), "-9223372036854775808"},
        {"min int64 base 2", Render(minint64, 2), "-1" + std::string(63, '0')},
        {"max int64 base 10", Render(maxint64, 10), "9223372036854775807"},
        {"max uint64 base 10", Render(maxuint64, 10), "18446744073709551615"},
        {"max uint64 base 16", Render(maxuint64, 16), std::string(16, 'f')},
        {"max uint64 base 2", Render(maxuint64, 2), std::string(64, '1')},
        {"255 base 16", Render(int64(255), 16), "ff"},
        {"35 base 36", Render(int64(35), 36), "z"},
        {"36 base 36", Render(int64(36), 36), "10"},
        {"-35 base 36", Render(int64(-35), 36), "-z"},
        {"12345 padded to 2", Render(int64(12345), 10, 2), "12345"},
        {"int32 min", Render(minint32, 10), "-2147483648"},
        {"int32 max base 16", Render(maxint32, 16), "7fffffff"},
        {"int32 -1 base 2", Render(int32(-1), 2), "-1"},
        {"uint32 max base 2", Render(maxuint32, 2), std::string(32, '1')},
        {"uint32 max base 36", Render(maxuint32, 36), "1z141z3"},
        {"int16 min", Render(minint16, 10), "-32768"},
        {"int16 max base 8", Render(maxint16, 8), "77777"},
        {"uint16 max", Render(maxuint16, 10), "65535"},
        {"int8 min", Render(minint8, 10), "-128"},
        {"int8 min base 16", Render(minint8, 16), "-80"},
        {"uint8 max base 2", Render(maxuint8, 2), "11111111"},
        {"uint8 0", Render(uint8(0), 10), "0"},
        {"int64 base 3", Render(int64(-100), 3), "-10201"},
        {"int64 padded to 64", Render(int64(-1), 2, 64), "-" + std::string(63, '0') + "1"},
    };
    for (const NumeralCase &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(coreNumeral, PadToReturnsTheDigitCountWithoutTheSign) {
    Numeral negative(int64(-5), 10);
    // Counts the digits of "005" and leaves out the sign, though the text is four characters long.
    EXPECT_EQ(negative.PadTo(3), 3u);
    EXPECT_EQ(Text(negative), "-005");
    Numeral longer(int64(12345), 10);
    // Padding to less than the present length neither cuts digits nor reports the smaller number.
    EXPECT_EQ(longer.PadTo(2), 5u);
    EXPECT_EQ(Text(longer), "12345");
    Numeral zero(uint32(0), 10);
    // Zero still has one digit, so the text is never empty.
    EXPECT_EQ(zero.PadTo(0), 1u);
    // A second call on the same object widens it further, up to 64 digits, as many as a 64-bit
    // value needs in base 2.
    EXPECT_EQ(zero.PadTo(64), 64u);
    EXPECT_EQ(Text(zero), std::string(64, '0'));
}

TEST(coreNumeral, ConvertingTwiceGivesTheSameRange) {
    Numeral n(int64(-42), 10);
    ConstData once = n;
    // The second conversion must not put another sign in front of the first.
    ConstData twice = n;
    EXPECT_EQ(once.Start(), twice.Start());
    EXPECT_EQ(once.End(), twice.End());
    EXPECT_EQ(Text(twice), "-42");
    // Padding after a conversion still puts the sign in front of the zeros.
    n.PadTo(4);
    // Had the sign from the earlier conversion counted as a digit, the zeros would have gone
    // before it.
    EXPECT_EQ(Text(n), "-0042");
}

TEST(coreNumeral, SignAndNegative) {
    EXPECT_EQ(Numeral::Sign(int64(-1)), '-');
    EXPECT_EQ(Numeral::Sign(int64(1)), '+');
    EXPECT_EQ(Numeral::Sign(int64(0)), ' ');
    EXPECT_EQ(Numeral::Sign(minint32), '-');
    EXPECT_EQ(Numeral::Sign(minint8), '-');
    // All bits are set, so reading this value as signed would wrongly give '-'.
    EXPECT_EQ(Numeral::Sign(maxuint64), '+');
    EXPECT_EQ(Numeral::Sign(uint8(0)), ' ');

    Numeral positive(int64(7), 10);
    EXPECT_EQ(positive.GetSign(), '+');
    EXPECT_FALSE(positive.IsNegative());
    EXPECT_EQ(Text(positive), "7"); // no '+'
    Numeral negative(int16(-7), 10);
    EXPECT_EQ(negative.GetSign(), '-');
    EXPECT_TRUE(negative.IsNegative());
    Numeral zero(int8(0), 10);
    EXPECT_EQ(zero.GetSign(), ' ');
    EXPECT_EQ(Text(zero), "0");
}

TEST(coreNumeral, DigitCharacters) {
    const std::string all = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (uint32 n = 0; n < 36; ++n)
        EXPECT_EQ(Numeral::Digit(n), static_cast<unsigned char>(all[n])) << n;
}

TEST(coreNumeral, TextEndsAtTheEndOfTheObjectsStorage) {
    Numeral n(uint64(9), 10);
    ConstData text = n;
    const unsigned char *object = reinterpret_cast<const unsigned char *>(&n);
    // The text lies inside the object, after its first byte and no further than its end. Such a
    // range must not outlive the numeral.
    EXPECT_GT(text.Start(), object);
    EXPECT_LE(text.End(), object + sizeof n);
    EXPECT_GE(sizeof n, Numeral::maxLength);
}

TEST(coreNumeral, AppendsToABuffer) {
    unsigned char area[16];
    Buffer out(area, area + sizeof area);
    Numeral hours(int64(1), 10);
    // A statement of its own, because PadTo returns the digit count and not the numeral, so it
    // cannot be chained into the append.
    hours.PadTo(2);
    // The unnamed numeral lives until the end of the full expression, long enough for its digits
    // to be copied into the buffer.
    out << hours << (unsigned char)':' << Numeral(int64(30), 10);
    EXPECT_EQ(Text(out.Written()), "01:30");
}

} // namespace
