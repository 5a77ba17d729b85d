/*
 * Checks an intrusive list, whose links and owner live in the elements themselves, and the
 * SequenceLoop positions registered with it. A node must be removed from one list before it is
 * added to another, and destroying a listed node unlinks it. While a position is registered, the
 * list updates it on each removal, and on insertions unless it was made with cFIXED. A position
 * therefore survives changes made during iteration: if its current node goes, Current becomes null
 * while Next and Previous still lead to the neighbours.
 */
#include "core/List.h"
#include "core/SequenceLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Deriving from ListNode puts the links inside the item, so listing it copies nothing and the list
// refers to this very object.
struct Item : ListNode {
    explicit Item(int v) : value(v) {}
    int value;
};

typedef ListOf<Item> Items;
typedef SequenceLoop<List, ListNode> Loop;

// The qualified call picks the base class's First, which returns a ListNode, over the one in
// ListOf, which returns an Item. DownCast then gets back to the item.
std::vector<int> Forward(const Items &list) {
    std::vector<int> values;
    for (ListNode *n = list.List::First(); n != nullptr; n = n->Next())
        values.push_back(Items::DownCast(n)->value);
    return values;
}

std::vector<int> Backward(const Items &list) {
    // Walks from the last node but inserts at the front, so the result reads in forward order and
    // can be compared with the same expected values as Forward. A broken Previous link shows up
    // here.
    std::vector<int> values;
    for (ListNode *n = list.List::Last(); n != nullptr; n = n->Previous())
        values.insert(values.begin(), Items::DownCast(n)->value);
    return values;
}

// Checks the order both ways and the ownership of every node.
void ExpectOrder(const Items &list, const std::vector<int> &expected) {
    EXPECT_EQ(Forward(list), expected);
    EXPECT_EQ(Backward(list), expected);
    // Links alone could look right with a stale owner, so the owner is compared node by node.
    for (ListNode *n = list.List::First(); n != nullptr; n = n->Next())
        EXPECT_EQ(&n->Owner(), &list);
    EXPECT_EQ(list.IsEmpty(), expected.empty());
}

void ExpectUnlinked(const ListNode &node) {
    EXPECT_EQ(node.Next(), nullptr);
    EXPECT_EQ(node.Previous(), nullptr);
    // Asks Owned and not Owner, because Owner returns a reference and so has no null to report.
    EXPECT_FALSE(node.Owned());
}

TEST(coreList, NewListAndNodeAreEmpty) {
    Items list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_FALSE(list.HasLoops());
    Item a(1);
    ExpectUnlinked(a);
}

TEST(coreList, AddingAtTheStart) {
    Items list;
    Item a(1), b(2);
    list.Add(a, BeforeStart());
    EXPECT_EQ(list.First(), &a);
    EXPECT_EQ(list.Last(), &a);
    EXPECT_TRUE(a.Owned());
    list.Add(b, BeforeStart());
    EXPECT_EQ(list.First(), &b);
    EXPECT_EQ(list.Last(), &a);
    EXPECT_EQ(b.Next(), &a);
    EXPECT_EQ(a.Previous(), &b);
    EXPECT_EQ(b.Previous(), nullptr);
    EXPECT_EQ(a.Next(), nullptr);
    list.Remove(a);
    list.Remove(b);
}

TEST(coreList, AddingAtTheEndBeforeAndAfterMembers) {
    Items list;
    Item a(1), b(2), c(3), d(4), e(5), f(6);
    list.Add(b, AfterEnd());
    list.Add(d, AfterEnd());
    ExpectOrder(list, {2, 4});
    // From {2, 4}: c before d gives 2 3 4, a before b gives 1 2 3 4, f after d gives 1 2 3 4 6,
    // and e after d lands between 4 and 6.
    list.Add(c, Before(), d);
    list.Add(a, Before(), b); // before the first: becomes first
    list.Add(f, After(), d);  // after the last: becomes last
    list.Add(e, After(), d);
    ExpectOrder(list, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(list.First(), &a);
    EXPECT_EQ(list.Last(), &f);
    for (Item *item : {&a, &b, &c, &d, &e, &f})
        list.Remove(*item);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(coreList, RemovingTheOnlyNodeClearsEverything) {
    Items list;
    Item a(1);
    list.Add(a, AfterEnd());
    list.Remove(a);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    ExpectUnlinked(a);
}

TEST(coreList, RemovingFirstMiddleAndLast) {
    Items list;
    Item a(1), b(2), c(3), d(4);
    for (Item *item : {&a, &b, &c, &d})
        list.Add(*item, AfterEnd());
    // The order matters: first a middle node, then the first, then the last, and at the end the
    // one node left, so each kind of relinking is checked.
    list.Remove(b);
    ExpectOrder(list, {1, 3, 4});
    ExpectUnlinked(b);
    list.Remove(a);
    ExpectOrder(list, {3, 4});
    list.Remove(d);
    ExpectOrder(list, {3});
    list.Remove(c);
    ExpectOrder(list, {});
}

TEST(coreList, DestroyingAListedNodeRemovesIt) {
    Items list;
    Item a(1), c(3);
    list.Add(a, AfterEnd());
    {
        // Lives in the inner scope, so its destructor runs while it stands between a and c and has
        // to join those two.
        Item b(2);
        list.Add(b, AfterEnd());
        list.Add(c, AfterEnd());
        ExpectOrder(list, {1, 2, 3});
    }
    ExpectOrder(list, {1, 3});
    list.Remove(a);
    list.Remove(c);
}

TEST(coreList, DestroyingAnUnlistedNodeTouchesNoList) {
    Items list;
    Item a(1);
    list.Add(a, AfterEnd());
    { Item loose(9); }
    // The node destroyed above had no owner, so its destructor had nothing to unlink and the list
    // is unchanged.
    ExpectOrder(list, {1});
    list.Remove(a);
}

TEST(coreList, NodeCanMoveToAnotherListAfterRemoval) {
    Items one, two;
    Item a(1);
    one.Add(a, AfterEnd());
    // A node has one set of links and one owner, so it has to leave the first list before the
    // second can take it.
    one.Remove(a);
    two.Add(a, BeforeStart());
    EXPECT_EQ(&a.Owner(), &two);
    EXPECT_TRUE(one.IsEmpty());
    two.Remove(a);
}

struct Holder {
    ListNode node; // first member: the holder begins with its node
    int value;
};

TEST(coreListOf, DownCastKeepsNullAndFindsTheElement) {
    EXPECT_EQ(Items::DownCast(nullptr), nullptr);
    Item a(7);
    const ListNode *node = &a;
    EXPECT_EQ(Items::DownCast(node), &a);
    // The element type may be const, which gives read access from a const node.
    EXPECT_EQ(ListOf<const Item>::DownCast(node)->value, 7);

    Holder h{{}, 42};
    ListOf<Holder> holders;
    // Holder is no ListNode itself, so its member is what gets listed. The cast back works because
    // member and holder share an address.
    holders.Add(h.node, BeforeStart());
    EXPECT_EQ(holders.First(), &h);
    EXPECT_EQ(holders.First()->value, 42);
    EXPECT_EQ(ListOf<Holder>::DownCast(nullptr), nullptr);
    holders.Remove(h.node);
}

// Registered positions.
class coreListLoops : public ::testing::Test {
protected:
    // Gives each test the list 1, 2, 3, with x left out for tests that insert.
    void SetUp() override {
        for (Item *item : {&a, &b, &c})
            list.Add(*item, AfterEnd());
    }
    void TearDown() override {
        // Tests leave different nodes listed, so ownership is checked before removing.
        for (Item *item : {&x, &a, &b, &c})
            if (item->Owned())
                list.Remove(*item);
    }
    // Declared before the items and so destroyed after them: a node that is still listed finds its
    // list alive.
    Items list;
    Item a{1}, b{2}, c{3}, x{9};
};

TEST_F(coreListLoops, RegisteringAndUnregisteringInAnyOrder) {
    // Held by pointer so that the positions can be unregistered in a chosen order, here the middle
    // one and then the oldest.
    auto first = std::make_unique<Loop>(list);
    auto second = std::make_unique<Loop>(list);
    auto third = std::make_unique<Loop>(list);
    EXPECT_TRUE(list.HasLoops());
    second.reset();
    first.reset();
    EXPECT_TRUE(list.HasLoops());
    // The remaining position is still kept up to date.
    third->Advance();
    // The remaining position stands on a, so this removal must reach it and leave b as its next
    // node.
    list.Remove(a);
    EXPECT_EQ(third->Next(), &b);
    third.reset();
    EXPECT_FALSE(list.HasLoops());
}

TEST_F(coreListLoops, AdvanceVisitsEveryNodeInOrder) {
    Loop loop(list);
    // A new position stands before the first node: it has no current node, and its next is the
    // first.
    EXPECT_EQ(loop.Current(), nullptr);
    EXPECT_EQ(loop.Next(), &a);
    std::vector<int> seen;
    while (ListNode *n = loop.Advance())
        seen.push_back(Items::DownCast(n)->value);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // Running off the end leaves the position behind the last node: Previous is c, and a further
    // Advance returns null again without moving.
    EXPECT_EQ(loop.Current(), nullptr);
    EXPECT_EQ(loop.Previous(), &c);
    EXPECT_EQ(loop.Advance(), nullptr);
}

TEST_F(coreListLoops, RemovingTheCurrentNodeKeepsItsNeighbours) {
    Loop loop(list);
    loop.Advance();
    loop.Advance();
    ASSERT_EQ(loop.Current(), &b);
    // The current node's links are cleared by the removal, so the position has to take over a and
    // c as its neighbours before that.
    list.Remove(b);
    EXPECT_EQ(loop.Current(), nullptr);
    EXPECT_EQ(loop.Next(), &c);
    EXPECT_EQ(loop.Previous(), &a);
    // Moves to the node that followed the removed one, so c is neither skipped nor repeated.
    EXPECT_EQ(loop.Advance(), &c);
}

TEST_F(coreListLoops, RemovingEveryNodeWhileIteratingVisitsAll) {
    Loop loop(list);
    std::vector<int> seen;
    while (ListNode *n = loop.Advance()) {
        seen.push_back(Items::DownCast(n)->value);
        // Removing the node just returned does not end the loop, because the position has kept the
        // next one.
        list.Remove(*n);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(coreListLoops, RemovingTheNextOrPreviousNodeSkipsOverIt) {
    Loop loop(list);
    loop.Advance();
    list.Remove(a); // position now between nothing and b
    list.Remove(b); // its next
    EXPECT_EQ(loop.Next(), &c);
    EXPECT_EQ(loop.Previous(), nullptr);

    Loop behind(list);
    // Goes on until Advance returns null, so this position ends behind c, the one node still
    // listed.
    while (behind.Advance() != nullptr) {
    }
    EXPECT_EQ(behind.Previous(), &c);
    list.Remove(c); // its previous
    EXPECT_EQ(behind.Previous(), nullptr);
    EXPECT_EQ(behind.Next(), nullptr);
}

TEST_F(coreListLoops, DestroyingTheCurrentNodeUpdatesThePosition) {
    Loop loop(list);
    {
        Item temporary(5);
        // The list is now 1, 5, 2, 3, so two advances stand on the temporary, which is destroyed
        // at the end of the scope.
        list.Add(temporary, After(), a);
        loop.Advance();
        loop.Advance();
        ASSERT_EQ(loop.Current(), &temporary);
    }
    EXPECT_EQ(loop.Current(), nullptr);
    EXPECT_EQ(loop.Next(), &b);
    EXPECT_EQ(loop.Previous(), &a);
}

TEST_F(coreListLoops, InsertingAtTheStartBecomesThePreviousOfAPositionOnTheFirstNode) {
    Loop moving(list);
    Loop fixed(list, Loop::cFIXED);
    moving.Advance();
    fixed.Advance();
    ASSERT_EQ(moving.Current(), &a);
    ASSERT_EQ(moving.StoredPrevious(), nullptr);
    list.Add(x, BeforeStart());
    // The insertion updates the stored neighbour of the moving position and leaves the fixed one
    // as it was.
    EXPECT_EQ(moving.StoredPrevious(), &x);
    EXPECT_EQ(fixed.StoredPrevious(), nullptr);
    EXPECT_EQ(fixed.Mode(), Loop::cFIXED);
    // Once the current node goes, the neighbours come from the node itself.
    list.Remove(a);
    EXPECT_EQ(moving.Previous(), &x);
    // The removed node's own link already pointed to x, so even the fixed position learns of it at
    // this point.
    EXPECT_EQ(fixed.Previous(), &x);
}

TEST_F(coreListLoops, InsertingAtTheStartBeforeAFreshPositionPutsTheNodeBehindIt) {
    Loop fresh(list);
    Loop fixed(list, Loop::cFIXED);
    list.Add(x, BeforeStart());
    // The fresh position lies between nothing and a. The new node goes in behind it, so the loop
    // starts with a and never visits x.
    EXPECT_EQ(fresh.Previous(), &x);
    EXPECT_EQ(fresh.Advance(), &a);
    EXPECT_EQ(fixed.Previous(), nullptr);
}

TEST_F(coreListLoops, InsertingAtTheEndBecomesTheNextOfAPositionOnTheLastNode) {
    Loop moving(list);
    Loop fixed(list, Loop::cFIXED);
    // Stops on the last node and not behind it, since Next is already null there.
    while (moving.Next() != nullptr)
        moving.Advance();
    while (fixed.Next() != nullptr)
        fixed.Advance();
    ASSERT_EQ(moving.Current(), &c);
    list.Add(x, AfterEnd());
    EXPECT_EQ(moving.StoredNext(), &x);
    EXPECT_EQ(fixed.StoredNext(), nullptr);
    // The appended node became the stored next, so a moving loop still visits it.
    EXPECT_EQ(moving.Advance(), &x);
}

TEST_F(coreListLoops, InsertingBeforeOrAfterAMemberUpdatesTheMatchingNeighbour) {
    Loop loop(list);
    loop.Advance();
    loop.Advance();
    list.Remove(b); // position between a and c, standing on nothing
    ASSERT_EQ(loop.Previous(), &a);
    ASSERT_EQ(loop.Next(), &c);

    Item y(8);
    // The position lies between a and c. Putting x before c makes x its next, and putting y after
    // a makes y its previous, so it ends between y and x in 1, 8, 9, 3.
    list.Add(x, Before(), c);
    EXPECT_EQ(loop.Next(), &x);
    EXPECT_EQ(loop.Previous(), &a);
    list.Add(y, After(), a);
    EXPECT_EQ(loop.Previous(), &y);
    EXPECT_EQ(loop.Next(), &x);
    ExpectOrder(list, {1, 8, 9, 3});
    list.Remove(y);
    // Removing the previous neighbour hands the role back to the node before it.
    EXPECT_EQ(loop.Previous(), &a);
}

} // namespace
