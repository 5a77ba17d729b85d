/*
 * Checks the string view and the owning strings: what they report about their units and
 * terminator, who frees an array and when, and how views compare. Ownership tests note an array's
 * address as an integer, let owners copy, assign or go out of scope, and then ask the probe how
 * often that address was freed. AutoUString hands its array on when copied from a non-const object
 * and leaves the source null, while CopiedUString makes a second array. The probe's counts are
 * shared state, so each test that reads them resets them first.
 */
#include "unicode/UStringRef.h"
#include "ArrayFreeProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The claim of termination holds because the literal's own NUL sits at the end pointer. strlen
// stops at the first NUL, so texts with an embedded one need an explicit array instead.
UStringRef<UTF8> U8(char const *text) {
    auto begin = reinterpret_cast<unsigned char const *>(text);
    return UStringRef<UTF8>(begin, begin + std::strlen(text), UTF8(), true);
}

std::string Text(UStringRef<UTF8> s) {
    return std::string(reinterpret_cast<char const *>(s.begin()), s.size());
}

// Gives an owned array separate from the literal, so tests may hand it over and free it.
AutoUString<UTF8> Made(char const *text) {
    return MakeUString(U8(text));
}

} // namespace

TEST(unicodeStringRef, DefaultViewIsNull) {
    UStringRef<UTF8> s;
    EXPECT_EQ(nullptr, s.begin());
    EXPECT_EQ(nullptr, s.end());
    EXPECT_FALSE(s.NullTerminated());
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(0u, s.size());
}

TEST(unicodeStringRef, SizeCountsUnitsNotBytes) {
    // The alignment lets the byte array be read as two-byte units. Six bytes then make three
    // UTF-16 units, and size() must report 3.
    alignas(4) static const unsigned char bytes[6] = {'a', 0, 'b', 0, 'c', 0};
    auto *units16 = reinterpret_cast<UTF16::Unit const *>(bytes);
    UStringRef<UTF16> s16(units16, units16 + 3);
    EXPECT_EQ(6u, std::size_t(reinterpret_cast<char const *>(s16.end()) -
                              reinterpret_cast<char const *>(s16.begin())));
    EXPECT_EQ(3u, s16.size());
    UStringRef<UTF8> s8(bytes, bytes + 6);
    EXPECT_EQ(6u, s8.size());
    UTF32::Unit units32[2] = {0x41, 0x1F600};
    EXPECT_EQ(2u, UStringRef<UTF32>(units32, units32 + 2).size());
}

// The limit is the same for every unit width and for both null views and owners; it does not
// shrink for wider units.
TEST(unicodeStringRef, MaxSizeIsAllOnes32) {
    EXPECT_EQ(0xFFFFFFFFu, UStringRef<UTF8>().max_size());
    EXPECT_EQ(0xFFFFFFFFu, UStringRef<UTF32>().max_size());
    EXPECT_EQ(0xFFFFFFFFu, AutoUString<UTF16>().max_size());
    EXPECT_EQ(0xFFFFFFFFu, CopiedUString<UTF8>().max_size());
}

// A view does not look for a terminator itself. Both views cover the same three units with a NUL
// behind them, yet only the one told so reports it.
TEST(unicodeStringRef, ViewKeepsFieldsAsGiven) {
    unsigned char const text[] = "abc";
    UStringRef<UTF8> claimed(text, text + 3, UTF8(), true);
    UStringRef<UTF8> unclaimed(text, text + 3);
    EXPECT_TRUE(claimed.NullTerminated());
    EXPECT_FALSE(unclaimed.NullTerminated());
    EXPECT_EQ(text, claimed.begin());
    EXPECT_EQ(text + 3, claimed.end());
}

TEST(unicodeStringRef, UnitTypesHaveTheirWidths) {
    EXPECT_EQ(1u, sizeof(UTF8::Unit));
    EXPECT_EQ(2u, sizeof(UTF16::Unit));
    EXPECT_EQ(4u, sizeof(UTF32::Unit));
    EXPECT_EQ(1u, sizeof(MBCSTextEncoding::Unit));
    // Converting -1 gives the largest 32-bit value only if the unit type is unsigned.
    EXPECT_EQ(maxuint32, UTF32::Unit(-1));
}

TEST(unicodeMakeUString, CopiesAndTerminates) {
    // The source has no NUL after it, so the terminator found in the result must have been added
    // by the copy.
    unsigned char const text[] = {'x', 'y', 'z'};
    AutoUString<UTF8> s = MakeUString(text, text + 3, UTF8());
    ASSERT_NE(nullptr, s.begin());
    EXPECT_NE(text, s.begin());
    EXPECT_EQ(3u, s.size());
    EXPECT_EQ(0, std::memcmp(text, s.begin(), 3));
    EXPECT_EQ(0, *s.end());
    EXPECT_TRUE(s.NullTerminated());
}

// An empty or even null source still gets an array with one terminator. Callers may therefore read
// *begin() without testing for null, which a default-constructed owner does not allow.
TEST(unicodeMakeUString, EmptyRangeGivesEmptyButNotNull) {
    AutoUString<UTF8> s = MakeUString(U8(""));
    ASSERT_NE(nullptr, s.begin());
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.NullTerminated());
    EXPECT_EQ(0, *s.begin());

    AutoUString<UTF32> fromNull = MakeUString(UStringRef<UTF32>());
    ASSERT_NE(nullptr, fromNull.begin());
    EXPECT_TRUE(fromNull.empty());
    EXPECT_EQ(0u, *fromNull.begin());
}

TEST(unicodeMakeUString, FromOwnerLeavesOwnerIntact) {
    AutoUString<UTF8> a = Made("hello");
    unsigned char const *before = a.begin();
    // The cast to const makes this a read of the owner. Copy construction from a non-const owner
    // would empty it instead.
    AutoUString<UTF8> b = MakeUString(static_cast<AutoUString<UTF8> const &>(a));
    EXPECT_EQ(before, a.begin());
    EXPECT_NE(a.begin(), b.begin());
    EXPECT_EQ("hello", Text(b));
}

TEST(unicodeMakeUString, FromVectorOfOtherElementType) {
    // The elements are char while the encoding's unit is unsigned char, so the copy converts each
    // element.
    std::vector<char> bytes = {'o', 'k'};
    AutoUString<UTF8> s = MakeUString(bytes, UTF8());
    EXPECT_EQ("ok", Text(s));
    EXPECT_EQ(0, *s.end());

    std::vector<UTF16::Unit> none;
    AutoUString<UTF16> empty = MakeUString(none, UTF16());
    ASSERT_NE(nullptr, empty.begin());
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(0, *empty.begin());
}

TEST(unicodeAutoUString, DefaultIsEmptyAndNotTerminated) {
    AutoUString<UTF8> s;
    EXPECT_EQ(nullptr, s.begin());
    EXPECT_EQ(nullptr, s.end());
    EXPECT_FALSE(s.NullTerminated());
    UStringRef<UTF8> view = s;
    EXPECT_FALSE(view.NullTerminated());
}

TEST(unicodeAutoUString, ViewOfOwnerIsTerminated) {
    AutoUString<UTF8> s = Made("abc");
    UStringRef<UTF8> view = s;
    EXPECT_TRUE(view.NullTerminated());
    EXPECT_EQ(s.begin(), view.begin());
    EXPECT_EQ(s.end(), view.end());
}

TEST(unicodeAutoUString, CopyConstructionTransfersAndFreesOnce) {
    ResetArrayFrees();
    // Declared outside the block so that the address can still be looked up after both owners are
    // gone.
    std::uintptr_t array;
    {
        AutoUString<UTF8> a = Made("text");
        array = Address(a.begin());
        // Copying moves the array from a to b. When the block ends both are destroyed, and the
        // count of 1 shows that the emptied a frees nothing.
        AutoUString<UTF8> b(a);
        EXPECT_EQ(nullptr, a.begin());
        EXPECT_EQ(nullptr, a.end());
        EXPECT_EQ(array, Address(b.begin()));
        EXPECT_EQ("text", Text(b));
        EXPECT_EQ(0, ArrayFrees(array));
    }
    EXPECT_EQ(1, ArrayFrees(array));
}

TEST(unicodeAutoUString, AssignmentTakesBodyAndFreesTargetsOldArray) {
    ResetArrayFrees();
    AutoUString<UTF8> source = Made("new");
    AutoUString<UTF8> target = Made("old");
    std::uintptr_t const oldArray = Address(target.begin());
    std::uintptr_t const newArray = Address(source.begin());
    // The target's old array is freed during the assignment, not at the end of scope, and the
    // source's array changes hands without being freed.
    target = source;
    EXPECT_EQ(1, ArrayFrees(oldArray));
    EXPECT_EQ(0, ArrayFrees(newArray));
    EXPECT_EQ(nullptr, source.begin());
    EXPECT_EQ(newArray, Address(target.begin()));
    EXPECT_EQ("new", Text(target));
}

TEST(unicodeAutoUString, SelfAssignmentKeepsBody) {
    ResetArrayFrees();
    AutoUString<UTF8> s = Made("self");
    std::uintptr_t const array = Address(s.begin());
    AutoUString<UTF8> &alias = s;
    // Assigning through an alias must neither free the array first nor leave the object null,
    // though source and target are the same. The transfer form below has to meet the same rule.
    s = alias;
    EXPECT_EQ(array, Address(s.begin()));
    EXPECT_EQ(0, ArrayFrees(array));
    s = ResourceTransfer<AutoUString<UTF8>>(s);
    EXPECT_EQ(array, Address(s.begin()));
    EXPECT_EQ("self", Text(s));
}

TEST(unicodeAutoUString, ResourceTransferTakesFromReferredObject) {
    AutoUString<UTF8> a = Made("carried");
    unsigned char const *array = a.begin();
    // The transfer refers to a and owns no copy of the text, so building b from it is what leaves
    // a null.
    ResourceTransfer<AutoUString<UTF8>> transfer = a;
    AutoUString<UTF8> b(transfer);
    EXPECT_EQ(nullptr, a.begin());
    EXPECT_EQ(array, b.begin());

    AutoUString<UTF8> c = Made("replaced");
    c = ResourceTransfer<AutoUString<UTF8>>(b);
    EXPECT_EQ(nullptr, b.begin());
    EXPECT_EQ(array, c.begin());
}

TEST(unicodeAutoUString, TemporaryHandsItsBodyOn) {
    AutoUString<UTF8> s;
    // A temporary can be assigned although it does not bind to a non-const reference; its array
    // lives on in s.
    s = Made("returned");
    EXPECT_EQ("returned", Text(s));
    AutoUString<UTF8> moved(std::move(s));
    EXPECT_EQ(nullptr, s.begin());
    EXPECT_EQ("returned", Text(moved));
}

TEST(unicodeAutoUString, SeizeAdoptsAndReleaseGivesBack) {
    ResetArrayFrees();
    // The array has three units but the body ends at units + 2, so the NUL is outside the text.
    // Seizing reports the string as terminated without being told, so whoever supplies the body
    // must have put a NUL there.
    unsigned char *units = new unsigned char[3]{'h', 'i', 0};
    std::uintptr_t const array = Address(units);
    {
        AutoUString<UTF8> s = AutoUString<UTF8>::Seize(UStringBody<UTF8>(UTF8(), units, units + 2));
        EXPECT_EQ(units, s.begin());
        EXPECT_TRUE(s.NullTerminated());
        // After the release no string object owns the array until the next line seizes it again.
        // The final count of 1 covers the whole trip.
        UStringBody<UTF8> body = s.Release();
        EXPECT_EQ(nullptr, s.begin());
        EXPECT_EQ(units, body.theBegin);
        EXPECT_EQ(units + 2, body.theEnd);
        AutoUString<UTF8> again(body, AutoUString<UTF8>::Seizing());
        EXPECT_EQ("hi", Text(again));
    }
    EXPECT_EQ(1, ArrayFrees(array));
}

TEST(unicodeCopiedUString, CopiesAreIndependent) {
    ResetArrayFrees();
    CopiedUString<UTF8> a(Made("deep"));
    // Copying here allocates a second array, so both objects keep their text and the addresses
    // differ.
    CopiedUString<UTF8> b(a);
    EXPECT_NE(a.begin(), b.begin());
    EXPECT_EQ("deep", Text(a));
    EXPECT_EQ("deep", Text(b));
    EXPECT_TRUE(b.NullTerminated());

    CopiedUString<UTF8> c(Made("other"));
    std::uintptr_t const cOld = Address(c.begin());
    c = a;
    EXPECT_EQ(1, ArrayFrees(cOld));
    EXPECT_NE(a.begin(), c.begin());
    EXPECT_EQ("deep", Text(c));

    AutoUString<UTF8> source = Made("taken");
    unsigned char const *taken = source.begin();
    std::uintptr_t const before = Address(c.begin());
    // Assignment from an AutoUString takes over its array instead of copying: the address stays
    // the same and the source becomes null.
    c = source;
    EXPECT_EQ(nullptr, source.begin());
    EXPECT_EQ(taken, c.begin());
    EXPECT_EQ(1, ArrayFrees(before));
    auto &self = c; // through a reference, as real code meets it
    // Self-assignment keeps the very same array, not an equal copy.
    c = self;
    EXPECT_EQ(taken, c.begin());
}

TEST(unicodeMiddle, IsNeverNullTerminated) {
    UStringRef<UTF8> s = U8("abcdef");
    ASSERT_TRUE(s.NullTerminated());
    // This part ends exactly where the terminated source ends, yet it makes no claim of a
    // terminator, just as a part cut from the inside.
    UStringRef<UTF8> tail = Middle(s, s.begin() + 3, s.end());
    EXPECT_FALSE(tail.NullTerminated());
    EXPECT_EQ("def", Text(tail));
    UStringRef<UTF8> inner = Middle(s, s.begin() + 1, s.begin() + 3);
    EXPECT_EQ("bc", Text(inner));
    EXPECT_TRUE(Middle(s, s.begin() + 2, s.begin() + 2).empty());
}

// Bytes compare as unsigned values, so C3 sorts after 'z' (7A) and 80 after 7F; signed chars would
// reverse both. A prefix is less than the longer text, but content decides before length: "b" is
// not less than "ab".
TEST(unicodeCompare, ByteOrderTable) {
    struct Case {
        char const *a;
        char const *b;
        bool less;
        bool equal;
    };
    Case const cases[] = {
        {"ab", "abc", true, false},      {"abc", "ab", false, false},
        {"abc", "abc", false, true},     {"", "", false, true},
        {"", "a", true, false},          {"a", "", false, false},
        {"\xC3\xA9", "z", false, false}, {"z", "\xC3\xA9", true, false},
        {"abd", "abc", false, false},    {"abc", "abd", true, false},
        {"\x7F", "\x80", true, false},   {"b", "ab", false, false},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(c.less, U8(c.a) < U8(c.b));
        EXPECT_EQ(c.equal, U8(c.a) == U8(c.b));
        EXPECT_EQ(!c.equal, U8(c.a) != U8(c.b));
    }
}

// The first two units are equal, including the NUL, and only the third decides, so comparison must
// go by length and not stop at zero. A null view counts as equal to an empty one.
TEST(unicodeCompare, EmbeddedNulAndNullViews) {
    unsigned char const withNul[] = {'a', 0, 'b'};
    unsigned char const plain[] = {'a', 0, 'c'};
    UStringRef<UTF8> x(withNul, withNul + 3);
    UStringRef<UTF8> y(plain, plain + 3);
    EXPECT_TRUE(x < y);
    EXPECT_TRUE(x != y);
    EXPECT_TRUE(UStringRef<UTF8>() == U8(""));
    EXPECT_FALSE(UStringRef<UTF8>() < U8(""));
    EXPECT_TRUE(UStringRef<UTF8>() < U8("a"));
}

TEST(unicodeReinterpret, CastsPointers) {
    UTF32::Unit unit = 0x41;
    unsigned char const *bytes = Reinterpret<unsigned char const *>(&unit);
    EXPECT_EQ(static_cast<void const *>(&unit), static_cast<void const *>(bytes));
    // Finding 0x41 in the first byte presumes a little-endian machine.
    EXPECT_EQ(0x41, bytes[0]);
}
