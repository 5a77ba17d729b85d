/*
 * Checks byte sets held as eight 32-bit words, the ASCII case tables, and filters that move bytes
 * from a ConstBuffer to a Buffer. A filter can be called with two cursors, or with a plain range
 * on either side. The cursors show how far a conversion got, because both advance by what was
 * moved. A range form with an empty side returns before the virtual operation. One filter also
 * runs from a namespace-scope initialiser, so its result exists before the test that reads it.
 */
#include "core/Ascii.h"
#include "core/ConstCString.h"
#include "core/DataFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds the string from a pointer and a length, since the range has no terminating NUL to stop
// at.
std::string Text(ConstData d) {
    return std::string(reinterpret_cast<const char *>(d.Start()), d.Length());
}

TEST(coreByteSet, MembershipFollowsWordAndBit) {
    ByteSet set;
    for (unsigned b = 0; b < 256; ++b)
        EXPECT_FALSE(set.Contains(static_cast<unsigned char>(b)));
    set.Add(0);
    // A byte's word is its value divided by 32 and its bit is the remainder: 33 is bit 1 of word
    // 1, giving 2, and 255 is bit 31 of word 7, giving 0x80000000.
    set.Add(33);
    set.Add(255);
    EXPECT_EQ(set.Word(0), 1u);
    EXPECT_EQ(set.Word(1), 2u);
    EXPECT_EQ(set.Word(7), 0x80000000u);
    EXPECT_EQ(set.Count(), 3u);
    set.Remove(33);
    EXPECT_FALSE(set.Contains(33));
    EXPECT_EQ(set.Word(1), 0u);
}

TEST(coreAscii, AlphanumericUnderscoreSetHasTheDocumentedWords) {
    const ByteSet &set = Ascii::Alphanumeric_();
    // Word 1 covers bytes 32 to 63, so '0' to '9' (48 to 57) are bits 16 to 25. Word 2 covers 64
    // to 95: 'A' to 'Z' are bits 1 to 26 and '_' (95) is bit 31. Word 3 holds 'a' to 'z' at bits 1
    // to 26.
    const uint32 expected[8] = {0, 0x03FF0000, 0x87FFFFFE, 0x07FFFFFE, 0, 0, 0, 0};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(set.Word(i), expected[i]) << "word " << i;
    EXPECT_EQ(set.Count(), 63u);
    EXPECT_TRUE(set.Contains('_'));
    EXPECT_TRUE(set.Contains('0'));
    EXPECT_TRUE(set.Contains('z'));
    // Most of these sit just outside a range: '/' and ':' around the digits, '@' and '[' around
    // the capitals, '`' and '{' around the small letters. An off-by-one bound would let one in.
    for (unsigned char b : {'-', '.', ' ', '@', '[', '`', '{', '/', ':'})
        EXPECT_FALSE(set.Contains(b)) << b;
    for (unsigned b = 128; b < 256; ++b)
        EXPECT_FALSE(set.Contains(static_cast<unsigned char>(b))) << b;
    // Built once and kept.
    EXPECT_EQ(&Ascii::Alphanumeric_(), &set);
}

TEST(coreAscii, AlphanumericSetLacksUnderscore) {
    const ByteSet &set = Ascii::Alphanumeric();
    EXPECT_FALSE(set.Contains('_'));
    EXPECT_EQ(set.Count(), 62u);
    // The same word as in the other set with bit 31, the underscore, cleared.
    EXPECT_EQ(set.Word(2), 0x07FFFFFEu);
    for (unsigned b = 0; b < 256; ++b)
        EXPECT_EQ(set.Contains(static_cast<unsigned char>(b)),
                  b != '_' && Ascii::Alphanumeric_().Contains(static_cast<unsigned char>(b)));
}

TEST(coreAscii, CaseTablesChangeOnlyAsciiLetters) {
    for (unsigned b = 0; b < 256; ++b) {
        unsigned up = b >= 'a' && b <= 'z' ? b - 32 : b;
        unsigned low = b >= 'A' && b <= 'Z' ? b + 32 : b;
        EXPECT_EQ(Ascii::uppercaseTable[b], up) << b;
        EXPECT_EQ(Ascii::lowercaseTable[b], low) << b;
    }
}

TEST(coreAscii, LowerCaseConvertsByteForByte) {
    // 0xC4 lies above ASCII and '-' is no letter, so both must come through unchanged.
    const unsigned char source[] = {'A', 'b', 'C', '-', 'Z', 0xC4};
    unsigned char area[6];
    ConstBuffer in(source, source + 6);
    Buffer out(area, area + 6);
    Ascii::LowerCase(in, out);
    const unsigned char expected[] = {'a', 'b', 'c', '-', 'z', 0xC4};
    EXPECT_EQ(std::memcmp(area, expected, 6), 0);
    EXPECT_TRUE(in.Exhausted());
    EXPECT_TRUE(out.Exhausted());
}

TEST(coreAscii, RaiseCaseConvertsByteForByte) {
    unsigned char area[8];
    // '_' and '{' lie just outside 'a' to 'z'; taking 32 from '{' by mistake would give '['.
    ConstBuffer in(ConstCString("a_z{"));
    Buffer out(area, area + 8);
    Ascii::RaiseCase(in, out);
    EXPECT_EQ(Text(out.Written()), "A_Z{");
    EXPECT_EQ(out.UnusedLength(), 4u);
}

TEST(coreAscii, ConversionStopsWhenOutputIsFullLeavingTheRestUnconsumed) {
    unsigned char area[2];
    ConstBuffer in(ConstCString("abcde"));
    Buffer out(area, area + 2);
    // A full output ends the conversion quietly, with no DataOverflow. The input cursor stays at
    // the first unconverted byte, so a caller can go on from "cde" with fresh output.
    EXPECT_NO_THROW(Ascii::RaiseCase(in, out));
    EXPECT_EQ(Text(out.Written()), "AB");
    EXPECT_EQ(Text(in.Remaining()), "cde");
}

TEST(coreDataFilter, CopyFilterMovesUntilOneCursorIsExhausted) {
    unsigned char area[3];
    ConstBuffer in(ConstCString("abcde"));
    Buffer out(area, area + 3);
    DataFilter::copy(in, out);
    EXPECT_EQ(Text(out.Written()), "abc");
    EXPECT_TRUE(out.Exhausted() || in.Exhausted());
    EXPECT_EQ(in.RemainingLength(), 2u);
}

// A filter that records whether its virtual operation ran.
class CountingFilter : public DataFilter {
public:
    // Mutable because the counting happens inside a const operator.
    mutable int calls = 0;
    using DataFilter::operator();
    // Declaring this overload hides the base class's range forms, so the using declaration above
    // is needed for calls such as filter(ConstData(), Data(area, 4)) to compile.
    void operator()(ConstBuffer &in, Buffer &out) const override {
        ++calls;
        DataFilter::operator()(in, out);
    }
};

TEST(coreDataFilter, RangeFormsDoNothingWithAnEmptySide) {
    CountingFilter filter;
    unsigned char area[4] = {'.', '.', '.', '.'};
    // The four calls cover a null source, an empty but non-null source, a target of no bytes and a
    // null target.
    filter(ConstData(), Data(area, 4));
    filter(ConstCString(""), Data(area, 4));
    filter(ConstCString("ab"), Data(area, std::size_t(0)));
    filter(ConstCString("ab"), Data());
    EXPECT_EQ(filter.calls, 0);
    EXPECT_EQ(area[0], '.');

    // With a cursor on one side and an empty range on the other, the cursor must not move either.
    ConstBuffer in(ConstCString("ab"));
    filter(in, Data());
    EXPECT_EQ(filter.calls, 0);
    EXPECT_EQ(in.RemainingLength(), 2u);

    Buffer out(area, area + 4);
    filter(ConstData(), out);
    EXPECT_EQ(filter.calls, 0);
    EXPECT_EQ(out.WrittenLength(), 0u);
}

TEST(coreDataFilter, RangeFormsRunTheVirtualOperation) {
    unsigned char area[4] = {'.', '.', '.', '.'};
    // Calling through the base reference shows that the range forms dispatch to the derived
    // conversion rather than to the plain copy.
    const DataFilter &raise = Ascii::raiseCase;
    raise(ConstCString("abcdef"), Data(area, 4));
    EXPECT_EQ(Text(ConstData(area, 4)), "ABCD");

    ConstBuffer in(ConstCString("XYz"));
    // The two-byte target takes "xy" and leaves 'z' unread; "CD" is still there from the call
    // before.
    Ascii::lowerCase(in, Data(area, 2));
    EXPECT_EQ(Text(ConstData(area, 4)), "xyCD");
    EXPECT_EQ(in.RemainingLength(), 1u);

    Buffer out(area, area + 4);
    Ascii::lowerCase(ConstCString("QR"), out);
    EXPECT_EQ(Text(out.Written()), "qr");
    // Two of the four bytes are already used, so "STUV" is cut to "ST" and appended after "qr".
    DataFilter::copy(ConstCString("STUV"), out);
    EXPECT_EQ(Text(out.Written()), "qrST");
}

// The process-wide filters must be ready for other static initialisers.
unsigned char earlyArea[3];
// Runs while this file's globals are initialised. The order between source files is not fixed by
// the language, so the filter may not depend on an initialiser of its own having run first.
const bool earlyRun = [] {
    Ascii::raiseCase(ConstCString("abc"), Data(earlyArea, 3));
    return true;
}();

TEST(coreDataFilter, ProcessWideFiltersWorkDuringStaticInitialisation) {
    EXPECT_TRUE(earlyRun);
    EXPECT_EQ(Text(ConstData(earlyArea, 3)), "ABC");
}

} // namespace
