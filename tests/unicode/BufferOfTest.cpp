/*
 * Pins down who owns an array and how the buffer cursors move. The ownership tests reset the
 * probe, keep the array's address as an integer and let the owners die in an inner block, because
 * the free to be counted happens in a destructor. The buffer tests work on memory that the test
 * itself holds: BufferOf fills it from the start and ConstBufferOf reads through it, each keeping
 * a position between the part done and the part left.
 */
#include "unicode/BufferOf.h"
#include "ArrayFreeProbe.h"
#include "unicode/ConstBufferOf.h"

#include <gtest/gtest.h>

#include <vector>

TEST(unicodeSizedAutoArray, CreateArrayGivesLengthAndOwnership) {
    ResetArrayFrees();
    std::uintptr_t array;
    {
        SizedAutoArray<wchar_t> a = CreateArray<wchar_t>(5);
        ASSERT_FALSE(a.Null());
        EXPECT_EQ(5u, a.Length());
        EXPECT_EQ(a.Start() + 5, a.End());
        array = Address(a.Start());
        // The range is a mere view: a stays the owner, and one free is counted after the block.
        ArrayOf<wchar_t> const range = a;
        EXPECT_EQ(a.Start(), range.Start());
        EXPECT_EQ(5u, range.Length());
    }
    EXPECT_EQ(1, ArrayFrees(array));
}

TEST(unicodeSizedAutoArray, CopyPassesOwnershipOn) {
    ResetArrayFrees();
    std::uintptr_t array;
    {
        SizedAutoArray<unsigned char> a = CreateArray<unsigned char>(3);
        array = Address(a.Start());
        // Copying empties its source, so two owners never share the array and it is freed once.
        SizedAutoArray<unsigned char> b(a);
        EXPECT_TRUE(a.Null());
        EXPECT_EQ(0u, a.Length());
        EXPECT_EQ(array, Address(b.Start()));
        EXPECT_EQ(3u, b.Length());

        SizedAutoArray<unsigned char> c = CreateArray<unsigned char>(1);
        std::uintptr_t const cOld = Address(c.Start());
        // Assignment frees the array c held before it takes over the one from b.
        c = b;
        EXPECT_EQ(1, ArrayFrees(cOld));
        EXPECT_TRUE(b.Null());
        EXPECT_EQ(array, Address(c.Start()));
        auto &self = c; // through a reference, as real code meets it
        // Self-assignment must neither free the array nor lose it.
        c = self;
        EXPECT_EQ(array, Address(c.Start()));
        EXPECT_EQ(0, ArrayFrees(array));
    }
    EXPECT_EQ(1, ArrayFrees(array));
}

TEST(unicodeSizedAutoArray, ReleaseHandsTheArrayOver) {
    SizedAutoArray<int> a = CreateArray<int>(2);
    int *start = a.Start();
    // Release gives up the array without freeing it, so the delete[] below falls to the caller.
    int *released = a.Release();
    EXPECT_EQ(start, released);
    EXPECT_TRUE(a.Null());
    delete[] released;

    // An array of length 0 is still an allocated array, distinct from the null state.
    SizedAutoArray<int> empty = CreateArray<int>(0);
    EXPECT_FALSE(empty.Null());
    EXPECT_EQ(0u, empty.Length());
}

TEST(unicodeBufferOf, WritesFromTheStartAndReportsFull) {
    wchar_t area[3];
    BufferOf<wchar_t> out(ArrayOf<wchar_t>(area, 3));
    EXPECT_EQ(area, out.Start());
    EXPECT_EQ(area, out.Position());
    EXPECT_EQ(0u, out.WrittenLength());
    EXPECT_EQ(3u, out.UnusedLength());
    out << L'a';
    // Writing through Unused() does not move the position; Advance(1) is what counts the element
    // as written.
    out.Unused()[0] = L'b';
    out.Advance(1);
    EXPECT_EQ(2u, out.WrittenLength());
    EXPECT_EQ(area + 2, out.Position());
    ArrayOf<wchar_t> const written = out.Written();
    EXPECT_EQ(area, written.Start());
    EXPECT_EQ(2u, written.Length());
    out << L'c';
    EXPECT_TRUE(out.Exhausted());
    // The refused write leaves the length at 3 and the stored characters unchanged.
    EXPECT_THROW(out << L'd', DataOverflow);
    EXPECT_EQ(3u, out.WrittenLength());
    EXPECT_EQ(L'a', area[0]);
    EXPECT_EQ(L'b', area[1]);
    EXPECT_EQ(L'c', area[2]);

    // A default buffer has no room at all, so it is full from the start.
    BufferOf<wchar_t> none;
    EXPECT_TRUE(none.Exhausted());
    EXPECT_TRUE(none.Written().Null());
    EXPECT_THROW(none << L'x', DataOverflow);
}

TEST(unicodeConstBufferOf, ConsumesFromTheStart) {
    std::vector<int> const values = {1, 2, 3, 4};
    ConstBufferOf<int> in(ConstArrayOf<int>(values.data(), values.size()));
    EXPECT_EQ(4u, in.RemainingLength());
    EXPECT_EQ(0u, in.ConsumedLength());
    EXPECT_EQ(1, in.Peek());
    EXPECT_EQ(1, in.Get());
    // Get has taken 1 and this skips 2 and 3, so 3 elements are consumed and the position is at
    // the 4.
    in.Advance(2);
    EXPECT_EQ(3u, in.ConsumedLength());
    EXPECT_EQ(values.data() + 3, in.Position());
    EXPECT_EQ(values.data(), in.Start());
    EXPECT_EQ(values.data() + 4, in.End());
    ConstArrayOf<int> const consumed = in.Consumed();
    EXPECT_EQ(3u, consumed.Length());
    EXPECT_EQ(values.data(), consumed.Start());
    EXPECT_EQ(4, in.Get());
    EXPECT_TRUE(in.Exhausted());
    EXPECT_TRUE(in.Remaining().Empty());

    ConstBufferOf<int> none;
    EXPECT_TRUE(none.Exhausted());
    EXPECT_TRUE(none.Consumed().Null());
}
