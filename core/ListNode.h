#pragma once

class List;
template <class S, class N> class Sequence;
template <class S, class N> class SequenceLoop;

// The links of an object that can be listed in a List. Destroying a listed
// node removes it from its list.
class ListNode {
public:
    ListNode() : next(nullptr), previous(nullptr), owner(nullptr) {}
    ~ListNode();

    ListNode(const ListNode &) = delete;
    ListNode &operator=(const ListNode &) = delete;

    ListNode *Next() const { return next; }
    ListNode *Previous() const { return previous; }
    bool Owned() const { return owner != nullptr; }
    // Requires owner != 0.
    List &Owner() const;

private:
    friend class List;
    template <class S, class N> friend class Sequence;
    template <class S, class N> friend class SequenceLoop;

    ListNode *next;
    ListNode *previous;
    List *owner;
};
