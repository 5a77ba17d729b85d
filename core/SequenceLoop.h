#pragma once

#include "core/Integers.h"

#include <cassert>

template <class S, class N> class Sequence;

// A registered iteration position in a sequence S of nodes N. The sequence
// keeps it consistent across insertions and removals, so a loop may remove
// the node it stands on and carry on with that node's neighbours.
//
// A new position stands before the first node; Advance() steps forward.
// Registration lasts for the life of the object.
template <class S, class N> class SequenceLoop {
public:
    // Mode of a position that insertions do not move.
    static constexpr uint8 cFIXED = 1;

    explicit SequenceLoop(S &sequence, uint8 loopMode = 0)
        : current(nullptr), next(sequence.First()), previous(nullptr), owner(&sequence),
          nextLoop(sequence.firstLoop), mode(loopMode) {
        sequence.firstLoop = this;
    }
    ~SequenceLoop() {
        SequenceLoop **link = &owner->firstLoop;
        while (*link != this)
            link = &(*link)->nextLoop;
        *link = nextLoop;
    }
    SequenceLoop(const SequenceLoop &) = delete;
    SequenceLoop &operator=(const SequenceLoop &) = delete;

    N *Current() const { return current; }
    N *Next() const { return current != nullptr ? current->next : next; }
    N *Previous() const { return current != nullptr ? current->previous : previous; }
    uint8 Mode() const { return mode; }
    // The neighbours as recorded, which Next() and Previous() use only once
    // the current node is gone.
    N *StoredNext() const { return next; }
    N *StoredPrevious() const { return previous; }

    // Steps onto the following node and returns it; at the end returns null
    // and the position stands after the last node.
    N *Advance() {
        N *following = Next();
        if (following != nullptr) {
            current = following;
            next = following->next;
            previous = following->previous;
        } else {
            if (current != nullptr)
                previous = current;
            current = nullptr;
            next = nullptr;
        }
        return following;
    }

private:
    friend class Sequence<S, N>;

    N *current;
    N *next;
    N *previous;
    S *owner;
    SequenceLoop *nextLoop;
    uint8 mode;
};
