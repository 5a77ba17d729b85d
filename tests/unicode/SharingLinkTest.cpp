#include "unicode/SharingLink.h"
#include "ArrayFreeProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

AutoUString<UTF8> Made(char const *text) {
    auto begin = reinterpret_cast<unsigned char const *>(text);
    return MakeUString(begin, begin + std::strlen(text), UTF8());
}

std::string Text(UStringRef<UTF8> s) {
    return std::string(reinterpret_cast<char const *>(s.begin()), s.size());
}

// Members of the ring of first, walking forward, with a check that the
// backward links agree.
std::vector<SharingLink const *> Ring(SharingLink const &first) {
    std::vector<SharingLink const *> members;
    SharingLink const *link = &first;
    do {
        members.push_back(link);
        EXPECT_EQ(link, link->Next()->Previous());
        link = link->Next();
    } while (link != &first && members.size() < 100);
    return members;
}

} // namespace

TEST(unicodeSharingLink, CopyJoinsRightAfterSource) {
    SharingLink a;
    EXPECT_TRUE(a.Alone());
    SharingLink b(a);
    SharingLink c(a);
    EXPECT_FALSE(a.Alone());
    EXPECT_EQ((std::vector<SharingLink const *>{&a, &c, &b}), Ring(a));
}

TEST(unicodeSharingLink, DestructionUnlinks) {
    SharingLink a;
    {
        SharingLink b(a);
        SharingLink c(b);
        EXPECT_EQ(3u, Ring(a).size());
    }
    EXPECT_TRUE(a.Alone());
    EXPECT_EQ(&a, a.Previous());
}

TEST(unicodeSharingLink, SwapExchangesRingPositions) {
    // Two rings: (a1 a2 a3) and (b1 b2); and the cases where the two links
    // are neighbours in one ring or alone.
    SharingLink a1, b1;
    SharingLink a3(a1), a2(a1), b2(b1);
    ASSERT_EQ((std::vector<SharingLink const *>{&a1, &a2, &a3}), Ring(a1));

    a2.swap(b2);
    EXPECT_EQ((std::vector<SharingLink const *>{&a1, &b2, &a3}), Ring(a1));
    EXPECT_EQ((std::vector<SharingLink const *>{&b1, &a2}), Ring(b1));

    b2.swap(a3); // neighbours, forward
    EXPECT_EQ((std::vector<SharingLink const *>{&a1, &a3, &b2}), Ring(a1));
    b2.swap(a3); // neighbours, backward
    EXPECT_EQ((std::vector<SharingLink const *>{&a1, &b2, &a3}), Ring(a1));

    b1.swap(a2); // a ring of two
    EXPECT_EQ((std::vector<SharingLink const *>{&a2, &b1}), Ring(a2));

    SharingLink lone1, lone2;
    lone1.swap(lone2);
    EXPECT_TRUE(lone1.Alone());
    EXPECT_TRUE(lone2.Alone());

    lone1.swap(a1);
    EXPECT_TRUE(a1.Alone());
    EXPECT_EQ((std::vector<SharingLink const *>{&lone1, &b2, &a3}), Ring(lone1));

    a3.swap(a3);
    EXPECT_EQ(3u, Ring(lone1).size());
}

TEST(unicodeSharingLink, AssignmentMovesToSourceRing) {
    SharingLink a, x;
    SharingLink b(a), y(x);
    y = a;
    EXPECT_TRUE(x.Alone());
    EXPECT_EQ((std::vector<SharingLink const *>{&a, &y, &b}), Ring(a));
    auto &ySelf = y; // through a reference, as real code meets it
    y = ySelf;
    EXPECT_EQ(3u, Ring(a).size());
}

TEST(unicodeSharedUString, LastMemberOfRingFreesTheArray) {
    ResetArrayFrees();
    AutoUString<UTF8> source = Made("shared");
    std::uintptr_t const array = Address(source.begin());
    auto *first = new SharedUString<UTF8>(source);
    EXPECT_EQ(nullptr, source.begin());
    EXPECT_TRUE(first->Link().Alone());
    auto *second = new SharedUString<UTF8>(*first);
    auto *third = new SharedUString<UTF8>(*second);
    EXPECT_EQ(first->begin(), third->begin());
    EXPECT_EQ(3u, Ring(first->Link()).size());

    delete first;
    EXPECT_EQ(0, ArrayFrees(array));
    EXPECT_EQ("shared", Text(*second));
    delete third;
    EXPECT_EQ(0, ArrayFrees(array));
    EXPECT_TRUE(second->Link().Alone());
    EXPECT_EQ("shared", Text(*second));
    delete second;
    EXPECT_EQ(1, ArrayFrees(array));
}

TEST(unicodeSharedUString, AssignmentLeavesOldRing) {
    ResetArrayFrees();
    SharedUString<UTF8> a(Made("first"));
    SharedUString<UTF8> b(Made("second"));
    std::uintptr_t const aArray = Address(a.begin());
    std::uintptr_t const bArray = Address(b.begin());
    SharedUString<UTF8> aCopy(a);

    // a leaves a ring it shares with aCopy: nothing freed.
    a = b;
    EXPECT_EQ(0, ArrayFrees(aArray));
    EXPECT_EQ("second", Text(a));
    EXPECT_EQ(a.begin(), b.begin());
    EXPECT_EQ(2u, Ring(b.Link()).size());
    EXPECT_TRUE(aCopy.Link().Alone());

    // aCopy is the last sharer of "first": assigning frees it.
    aCopy = a;
    EXPECT_EQ(1, ArrayFrees(aArray));
    EXPECT_EQ(3u, Ring(b.Link()).size());

    // Taking a fresh body leaves the ring without freeing the shared array.
    AutoUString<UTF8> fresh = Made("third");
    std::uintptr_t const freshArray = Address(fresh.begin());
    aCopy = fresh;
    EXPECT_EQ(nullptr, fresh.begin());
    EXPECT_EQ(freshArray, Address(aCopy.begin()));
    EXPECT_TRUE(aCopy.Link().Alone());
    EXPECT_EQ(0, ArrayFrees(bArray));
    EXPECT_EQ(2u, Ring(b.Link()).size());

    // Self-assignment and assignment within the ring keep the array.
    auto &aSelf = a;
    a = aSelf;
    a = b;
    EXPECT_EQ("second", Text(a));
    EXPECT_EQ(0, ArrayFrees(bArray));
    EXPECT_TRUE(a.NullTerminated());
}

TEST(unicodeSharedUString, DefaultIsEmptyAndAlone) {
    SharedUString<UTF16> s;
    EXPECT_EQ(nullptr, s.begin());
    EXPECT_FALSE(s.NullTerminated());
    EXPECT_TRUE(s.Link().Alone());
    SharedUString<UTF16> t(s);
    EXPECT_EQ(nullptr, t.begin());
    UStringRef<UTF16> view = t;
    EXPECT_FALSE(view.NullTerminated());
}
