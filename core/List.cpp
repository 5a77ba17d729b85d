/*
 * Links and unlinks nodes in place, without allocating. Each change first notifies the registered
 * positions, then rewires the neighbours, with first or last standing in for a missing one, and
 * sets or clears owner at the end. That owner ties a node to one list: the asserts check it, and
 * the node's destructor uses it to unlink itself.
 */
#include "core/List.h"

#include <cassert>

ListNode::~ListNode() {
    if (owner != nullptr)
        owner->Remove(*this);
}

List &ListNode::Owner() const {
    assert(owner != nullptr);
    return *owner;
}

List::~List() {
    assert(IsEmpty());
    assert(!HasLoops());
}

void List::Add(ListNode &node, BeforeStart) {
    assert(!node.Owned());
    WillAdd(node, After(), nullptr);
    node.previous = nullptr;
    node.next = first;
    first = &node;
    if (node.next != nullptr)
        node.next->previous = &node;
    else
        last = &node;
    node.owner = this;
}

void List::Add(ListNode &node, AfterEnd) {
    assert(!node.Owned());
    // A position that has run off the end has a null next; unless it is fixed, this makes its
    // Advance() go on to the appended node.
    WillAdd(node, Before(), nullptr);
    node.next = nullptr;
    node.previous = last;
    last = &node;
    if (node.previous != nullptr)
        node.previous->next = &node;
    else
        first = &node;
    node.owner = this;
}

void List::Add(ListNode &node, Before, const ListNode &member) {
    assert(!node.Owned());
    assert(member.owner == this);
    WillAdd(node, Before(), &member);
    ListNode &following = const_cast<ListNode &>(member);
    node.next = &following;
    node.previous = following.previous;
    following.previous = &node;
    if (node.previous != nullptr)
        node.previous->next = &node;
    else
        first = &node;
    node.owner = this;
}

void List::Add(ListNode &node, After, const ListNode &member) {
    assert(!node.Owned());
    assert(member.owner == this);
    WillAdd(node, After(), &member);
    ListNode &preceding = const_cast<ListNode &>(member);
    node.previous = &preceding;
    node.next = preceding.next;
    preceding.next = &node;
    if (node.next != nullptr)
        node.next->previous = &node;
    else
        last = &node;
    node.owner = this;
}

void List::Remove(ListNode &node) {
    assert(node.owner == this);
    // Must precede the unlinking: positions standing on the node take over its next and previous,
    // which are cleared below.
    WillRemove(node);
    if (node.next != nullptr)
        node.next->previous = node.previous;
    else
        last = node.previous;
    if (node.previous != nullptr)
        node.previous->next = node.next;
    else
        first = node.next;
    node.next = nullptr;
    node.previous = nullptr;
    node.owner = nullptr;
}
