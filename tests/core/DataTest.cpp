/*
 * Checks the pointer-pair ranges (Data, ConstData and the ArrayOf templates) and the cursors built
 * on them (Buffer, ConstBuffer). A range copy with << moves the smaller of the two lengths and
 * returns the part of the target left over. A Buffer append does the same but advances its
 * position, and a ConstBuffer source advances too. Range appends are cut to fit without an error,
 * while appending a single byte to a full Buffer throws DataOverflow. Null and empty are kept
 * apart throughout: a range may have no bytes and still have an address.
 */
#include "core/Data.h"
#include "core/Buffer.h"
#include "core/ConstArrayOf.h"
#include "core/ConstCString.h"
#include "core/ConstData.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>

namespace {

// The returned range points into the caller's text and leaves out its NUL; nothing is copied.
ConstData Bytes(const char *text) {
    return ConstCString(text);
}

std::string Text(ConstData d) {
    return std::string(reinterpret_cast<const char *>(d.Start()), d.Length());
}

TEST(coreData, DefaultRangeIsNullAndEmpty) {
    ConstData c;
    Data d;
    EXPECT_TRUE(c.Null());
    EXPECT_TRUE(d.Null());
    EXPECT_EQ(c.Length(), 0u);
    EXPECT_EQ(d.Start(), nullptr);
    EXPECT_EQ(d.End(), nullptr);
}

TEST(coreData, StartLengthAndStartEndFormsAgree) {
    unsigned char area[8] = {};
    Data byLength(area, 5);
    Data byEnd(area, area + 5);
    EXPECT_EQ(byLength.theStart, byEnd.theStart);
    EXPECT_EQ(byLength.theEnd, byEnd.theEnd);
    EXPECT_EQ(byLength.Length(), 5u);
    // A literal zero length is the length form, not a null end.
    Data none(area, 0);
    // Null depends on the address and not on the length, so this range is empty but not null.
    EXPECT_EQ(none.End(), area);
    EXPECT_FALSE(none.Null());
}

TEST(coreData, ConvertsToConstDataOverTheSameBytes) {
    unsigned char area[4] = {'w', 'x', 'y', 'z'};
    Data d(area, 4);
    ConstData c = d;
    EXPECT_EQ(c.Start(), area);
    EXPECT_EQ(c.End(), area + 4);
    // Both ranges refer to area, so a write through the mutable one shows in the const one.
    d[1] = 'X';
    EXPECT_EQ(c[1], 'X');
    // Converting a null range must keep it null rather than make an empty one with an address.
    EXPECT_TRUE(ConstData(Data()).Null());
}

TEST(coreData, SubRanges) {
    ConstData c = Bytes("abcdef");
    // Sub takes a start and an end offset, the end excluded: Sub(1, 4) gives bytes 1, 2 and 3.
    // Left takes a count and From an offset.
    EXPECT_EQ(Text(c.Sub(1, 4)), "bcd");
    EXPECT_EQ(Text(c.From(4)), "ef");
    EXPECT_EQ(Text(c.Left(2)), "ab");
    // An offset equal to the length is allowed and gives an empty range at the end.
    EXPECT_EQ(c.Sub(6, 6).Length(), 0u);
}

TEST(coreData, RangeForVisitsEveryByte) {
    std::string seen;
    for (unsigned char b : Bytes("xyz"))
        seen += char(b);
    EXPECT_EQ(seen, "xyz");
}

TEST(coreDataCopy, SourceLongerThanTargetFillsTargetAndReturnsEmptyRangeAtItsEnd) {
    unsigned char area[3] = {};
    Data target(area, 3);
    // Three of the six bytes fit. The result is the unfilled part of the target, here empty but
    // still placed at area + 3.
    Data rest = target << Bytes("abcdef");
    EXPECT_EQ(Text(target), "abc");
    EXPECT_EQ(rest.Start(), area + 3);
    EXPECT_EQ(rest.End(), area + 3);
}

TEST(coreDataCopy, EmptySourceCopiesNothingAndReturnsWholeTarget) {
    unsigned char area[3] = {'1', '2', '3'};
    Data target(area, 3);
    // A null source and an empty source with an address must behave alike: the whole target comes
    // back untouched.
    for (ConstData source : {ConstData(), Bytes("")}) {
        Data rest = target << source;
        EXPECT_EQ(rest.Start(), area);
        EXPECT_EQ(rest.End(), area + 3);
        EXPECT_EQ(Text(target), "123");
    }
}

TEST(coreDataCopy, NullTargetCopiesNothing) {
    // With no room nothing is copied, and the result stays null like the target.
    Data rest = Data() << Bytes("abc");
    EXPECT_TRUE(rest.Null());
    EXPECT_EQ(rest.Length(), 0u);
}

TEST(coreDataCopy, ShorterSourceReturnsTheUncopiedTail) {
    unsigned char area[6] = {'-', '-', '-', '-', '-', '-'};
    Data rest = Data(area, 6) << Bytes("ab");
    EXPECT_EQ(Text(Data(area, 6)), "ab----");
    // The leftover starts right after the copied bytes, so it can be the target of a following
    // copy.
    EXPECT_EQ(rest.Start(), area + 2);
    EXPECT_EQ(rest.Length(), 4u);
}

// Overlapping copies within one array, the source one byte below or above
// the target.
struct OverlapCase {
    // Both offsets count from the start of an eight-byte array, and offset plus length must not
    // exceed 8.
    std::size_t sourceOffset;
    std::size_t targetOffset;
    std::size_t length;
    // The whole array after the copy, including the bytes outside the target.
    const char *expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter, instead of
// dumping the raw bytes of the struct.
void PrintTo(const OverlapCase &c, std::ostream *os) {
    *os << c.sourceOffset << "->" << c.targetOffset << " x" << c.length;
}

class coreDataOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(coreDataOverlap, CopiesAsIfThroughATemporary) {
    const OverlapCase &c = GetParam();
    unsigned char area[8];
    // Copies exactly eight letters, without the literal's NUL, which would not fit.
    std::memcpy(area, "abcdefgh", 8);
    // For 0->1 x7 a plain ascending byte loop would read back the 'a' it had just written and fill
    // the array with 'a'. The expected "aabcdefg" needs each source byte read before it is
    // overwritten.
    Data(area + c.targetOffset, c.length) << ConstData(area + c.sourceOffset, c.length);
    EXPECT_EQ(Text(ConstData(area, 8)), c.expected);
}

// Shifting up needs a copy from the end and shifting down one from the start, so both directions
// are tried, by one and by three, along with a copy onto itself.
INSTANTIATE_TEST_SUITE_P(Shifts, coreDataOverlap,
                         ::testing::Values(OverlapCase{0, 1, 7, "aabcdefg"},   // up by one
                                           OverlapCase{1, 0, 7, "bcdefghh"},   // down by one
                                           OverlapCase{0, 3, 5, "abcabcde"},   // up by three
                                           OverlapCase{3, 0, 5, "defghfgh"},   // down by three
                                           OverlapCase{2, 2, 4, "abcdefgh"})); // onto itself

TEST(coreArrayOf, ElementRangesOfAnyType) {
    int values[4] = {10, 20, 30, 40};
    ArrayOf<int> a(values, 4);
    EXPECT_EQ(a.Length(), 4u);
    a[2] = 33;
    ConstArrayOf<int> c = a;
    // The const range was made after the write and shares the same array, so it sees 33.
    EXPECT_EQ(c[2], 33);
    EXPECT_EQ(c.End() - c.Start(), 4);
    int sum = 0;
    for (int v : c)
        sum += v;
    EXPECT_EQ(sum, 10 + 20 + 33 + 40);
    EXPECT_TRUE(ConstArrayOf<int>().Null());
    EXPECT_TRUE(ConstArrayOf<int>(ArrayOf<int>()).Null());
    // Offsets and lengths count elements, not bytes: Sub(1, 3) holds the elements 20 and 33.
    EXPECT_EQ(c.Sub(1, 3).Length(), 2u);
    EXPECT_EQ(c.Sub(1, 3)[0], 20);
}

TEST(coreConstCString, EmptyTextHasLengthZeroAndAnEmptyButNonNullRange) {
    const char *empty = "";
    ConstCString s(empty);
    EXPECT_EQ(s.Length(), 0u);
    ConstData d = s;
    EXPECT_FALSE(d.Null());
    EXPECT_EQ(d.Length(), 0u);
    // The empty range keeps the address of the text, which is what makes it differ from a null
    // one.
    EXPECT_EQ(reinterpret_cast<const char *>(d.Start()), empty);
}

TEST(coreConstCString, RangeExcludesTheTerminatingNul) {
    const char *text = "hello";
    ConstCString s(text);
    EXPECT_EQ(s.Length(), 5u);
    ConstData d = s;
    EXPECT_EQ(reinterpret_cast<const char *>(d.Start()), text);
    // The end is the address of the NUL itself, one past the last letter.
    EXPECT_EQ(reinterpret_cast<const char *>(d.End()), text + 5);
    EXPECT_STREQ(s.Text(), "hello");
}

TEST(coreBuffer, CursorFromRangeStartsAtItsStart) {
    unsigned char area[5];
    Buffer out(Data(area, 5));
    EXPECT_EQ(out.Start(), area);
    EXPECT_EQ(out.Position(), area);
    EXPECT_EQ(out.End(), area + 5);
    EXPECT_EQ(out.UnusedLength(), 5u);
    EXPECT_FALSE(out.Exhausted());
    // Nothing written yet gives an empty range at the start of the area, not a null one.
    EXPECT_TRUE(out.Written().Empty());
    EXPECT_FALSE(out.Written().Null());
}

TEST(coreBuffer, RangeAppendIsCutToFitThenSingleByteAppendThrowsAndKeepsContents) {
    unsigned char area[4];
    Buffer out(area, area + 4);
    // The range append keeps "abcd" and drops the rest without reporting it; a caller who must
    // know has to compare lengths.
    out << Bytes("abcdef");
    EXPECT_EQ(Text(out.Written()), "abcd");
    EXPECT_TRUE(out.Exhausted());
    // A single byte cannot be cut to fit, so this form throws, and it must do so before changing
    // the contents or the position.
    EXPECT_THROW(out << (unsigned char)'x', DataOverflow);
    EXPECT_EQ(Text(out.Written()), "abcd");
    EXPECT_EQ(out.Position(), area + 4);
}

TEST(coreBuffer, ZeroByteBuffer) {
    unsigned char area[1] = {'q'};
    // Start and end are equal, so area[0] lies outside the buffer and serves as a guard against a
    // stray write.
    Buffer out(area, area);
    EXPECT_TRUE(out.Exhausted());
    out << Bytes("abc");
    EXPECT_EQ(out.Position(), area);
    EXPECT_THROW(out << (unsigned char)'x', DataOverflow);
    EXPECT_EQ(area[0], 'q');
    EXPECT_EQ(out.Position(), area);

    // A default-constructed buffer acts as a full one: range appends do nothing and a byte append
    // throws.
    Buffer none;
    none << Bytes("abc");
    EXPECT_THROW(none << (unsigned char)'x', DataOverflow);
    EXPECT_TRUE(none.Written().Empty());
}

TEST(coreBuffer, AppendsOfEveryKindInOrder) {
    unsigned char area[16];
    Buffer out(area, area + sizeof area);
    // Each append returns the buffer, so the pieces land in the order written: 2 + 1 + 2 bytes
    // here and 2 more below make 7.
    out << ConstCString("12") << (unsigned char)':' << Bytes("30");
    unsigned char more[] = {'!', '?'};
    out << Data(more, 2);
    EXPECT_EQ(Text(out.Written()), "12:30!?");
    EXPECT_EQ(out.UnusedLength(), 16u - 7u);
    EXPECT_EQ(out.Unused().Start(), area + 7);
    EXPECT_EQ(out.Unused().End(), area + 16);
}

TEST(coreBuffer, AdvanceAfterWritingIntoTheUnusedPart) {
    unsigned char area[6];
    Buffer out(area, area + 6);
    // Writing into the unused range does not move the buffer's position. Advance then decides what
    // counts as written: 2 of the 3 bytes, so 'z' stays in the unused part.
    out.Unused() << Bytes("xyz");
    out.Advance(2);
    EXPECT_EQ(Text(out.Written()), "xy");
}

// The unused and remaining parts of a buffer are laid out as ranges: checked when
// this compiles.
static_assert(offsetof(Buffer, position) == offsetof(Data, theStart));
static_assert(offsetof(Buffer, end) == offsetof(Data, theEnd));
// The reading cursor needs the same layout, so that its position and end can stand for a
// ConstData.
static_assert(offsetof(ConstBuffer, position) == offsetof(ConstData, theStart));
static_assert(offsetof(ConstBuffer, end) == offsetof(ConstData, theEnd));
static_assert(sizeof(Data) == 2 * sizeof(void *));
// Three pointers leave room for the start beside position and end, with nothing else stored.
static_assert(sizeof(Buffer) == 3 * sizeof(void *));

TEST(coreConstBuffer, ConsumesFromItsStart) {
    ConstData source = Bytes("abc");
    ConstBuffer in(source);
    EXPECT_EQ(in.RemainingLength(), 3u);
    // Peek leaves the position alone, so the Get after it returns the same 'a' and then moves on.
    // Advance(1) skips 'b' without returning it.
    EXPECT_EQ(in.Peek(), 'a');
    EXPECT_EQ(in.Get(), 'a');
    in.Advance(1);
    EXPECT_EQ(Text(in.Consumed()), "ab");
    EXPECT_EQ(Text(in.Remaining()), "c");
    EXPECT_EQ(in.Get(), 'c');
    EXPECT_TRUE(in.Exhausted());
}

struct CursorCopyCase {
    std::size_t unused;
    std::size_t remaining;
    // The smaller of unused and remaining, since the copy stops at whichever runs out first.
    std::size_t moved;
};

void PrintTo(const CursorCopyCase &c, std::ostream *os) {
    *os << c.unused << " unused, " << c.remaining << " remaining";
}

class coreBufferFromConstBuffer : public ::testing::TestWithParam<CursorCopyCase> {};

TEST_P(coreBufferFromConstBuffer, MovesTheSmallerLengthAndAdvancesBoth) {
    const CursorCopyCase &c = GetParam();
    unsigned char area[8];
    // Fills the area with a byte that is not in the source, so that a write past the moved bytes
    // can be seen.
    std::memset(area, '.', sizeof area);
    Buffer out(area, area + c.unused);
    ConstBuffer in(Bytes("abcdefgh").Left(c.remaining));
    out << in;
    EXPECT_EQ(out.WrittenLength(), c.moved);
    EXPECT_EQ(in.ConsumedLength(), c.moved);
    EXPECT_EQ(out.UnusedLength(), c.unused - c.moved);
    EXPECT_EQ(in.RemainingLength(), c.remaining - c.moved);
    // This string constructor takes a count, so the expected text is the first moved letters.
    EXPECT_EQ(Text(out.Written()), std::string("abcdefgh", c.moved));
    // Nothing is written past the moved bytes.
    if (c.moved < sizeof area) {
        // Skipped when all eight bytes were moved, because index 8 would be outside the array.
        EXPECT_EQ(area[c.moved], '.');
    }
}

// Covers the output as the shorter side, the input as the shorter side, no room, no input, and
// both equal at the size of the array.
INSTANTIATE_TEST_SUITE_P(Lengths, coreBufferFromConstBuffer,
                         ::testing::Values(CursorCopyCase{3, 5, 3}, CursorCopyCase{5, 3, 3},
                                           CursorCopyCase{0, 4, 0}, CursorCopyCase{4, 0, 0},
                                           CursorCopyCase{8, 8, 8}));

} // namespace
