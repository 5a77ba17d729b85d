#pragma once

#include "core/ListNode.h"
#include "core/Sequence.h"

#include <type_traits>

// Doubly linked list whose links live in the listed objects (their ListNode).
// The list owns no node and never frees one; it must be empty, with no
// registered positions, when it is destroyed.
class List : public Sequence<List, ListNode> {
public:
    List() : first(nullptr), last(nullptr) {}
    ~List();

    ListNode *First() const { return first; }
    ListNode *Last() const { return last; }
    bool IsEmpty() const { return first == nullptr; }

    // Each requires !node.Owned(); the member forms require member.owner == this.
    void Add(ListNode &node, BeforeStart);
    void Add(ListNode &node, AfterEnd);
    void Add(ListNode &node, Before, const ListNode &member);
    void Add(ListNode &node, After, const ListNode &member);
    // Requires node.owner == this. Afterwards the node's links are all null.
    void Remove(ListNode &node);

private:
    ListNode *first;
    ListNode *last;
};

// A List of objects of type T that begin with their ListNode (T derives from
// ListNode, or its first member is one).
template <class T> class ListOf : public List {
public:
    ListOf() = default;

    // The element at the address of node; null stays null.
    static T *DownCast(const ListNode *node) {
        using Plain = std::remove_cv_t<T>;
        if constexpr (std::is_base_of_v<ListNode, Plain>)
            return static_cast<T *>(const_cast<ListNode *>(node));
        else
            return reinterpret_cast<T *>(const_cast<ListNode *>(node));
    }

    T *First() const { return DownCast(List::First()); }
    T *Last() const { return DownCast(List::Last()); }
};
