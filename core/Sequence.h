#pragma once

#include "core/Integers.h"

template <class S, class N> class SequenceLoop;

// Position tags for insertion.
struct BeforeStart {};
struct AfterEnd {};
struct Before {};
struct After {};

// The chain of registered iteration positions of a sequence S of nodes N.
// S calls the notifications before it changes its links, so that no position
// is left referring to a removed node.
template <class S, class N> class Sequence {
public:
    Sequence() : firstLoop(nullptr) {}
    Sequence(const Sequence &) = delete;
    Sequence &operator=(const Sequence &) = delete;

    bool HasLoops() const { return firstLoop != nullptr; }

protected:
    ~Sequence() = default;

    // node is about to be inserted after precedingNode (null: at the start).
    void WillAdd(N &node, After, const N *precedingNode);
    // node is about to be inserted before followingNode (null: at the end).
    void WillAdd(N &node, Before, const N *followingNode);
    // node is about to be unlinked.
    void WillRemove(N &node);

private:
    friend class SequenceLoop<S, N>;

    SequenceLoop<S, N> *firstLoop;
};

#include "core/SequenceLoop.h"

template <class S, class N> void Sequence<S, N>::WillAdd(N &node, After, const N *precedingNode) {
    for (SequenceLoop<S, N> *loop = firstLoop; loop != nullptr; loop = loop->nextLoop)
        if (loop->previous == precedingNode && loop->mode != SequenceLoop<S, N>::cFIXED)
            loop->previous = &node;
}

template <class S, class N> void Sequence<S, N>::WillAdd(N &node, Before, const N *followingNode) {
    for (SequenceLoop<S, N> *loop = firstLoop; loop != nullptr; loop = loop->nextLoop)
        if (loop->next == followingNode && loop->mode != SequenceLoop<S, N>::cFIXED)
            loop->next = &node;
}

template <class S, class N> void Sequence<S, N>::WillRemove(N &node) {
    for (SequenceLoop<S, N> *loop = firstLoop; loop != nullptr; loop = loop->nextLoop) {
        if (loop->current == &node) {
            loop->current = nullptr;
            loop->next = node.next;
            loop->previous = node.previous;
        } else if (loop->next == &node) {
            loop->next = node.next;
        } else if (loop->previous == &node) {
            loop->previous = node.previous;
        }
    }
}
