#pragma once

// Translation: a set of overrides parsed from a translation file's text, and
// the stack of active sets that every format lookup consults.

#include "core/Integers.h"
#include "core/List.h"
#include "core/ListNode.h"
#include "format/FormatExpression.h"
#include "unicode/UStringRef.h"

#include <vector>

// FormatOverrideSet::operator[] found no entry for the source text.
class FormatOverrideNotFound {};

// (source text, override) pairs sorted in byte order. The views point into
// the text the set was parsed from, which must outlive the set.
class FormatOverrideSet {
public:
    // One entry per line "source<TAB>override"; see the .cpp for the rules.
    explicit FormatOverrideSet(UStringRef<UTF8> text);

    // Throws FormatOverrideNotFound when no entry has exactly this source.
    UStringRef<UTF8> operator[](UStringRef<UTF8> source) const;
    // The same lookup without the exception: most texts have no override,
    // and the context asks once per text and digit.
    bool Find(UStringRef<UTF8> source, UStringRef<UTF8> &override) const;

    FormatBindings Entries() const {
        return FormatBindings(overrides.data(), overrides.data() + overrides.size());
    }

private:
    // A slot of an open-addressing table over the distinct sources: the
    // source text, and the position of its first (smallest) entry plus one,
    // 0 for an empty slot. With the text in the slot, a lookup fetches the
    // text and the entry side by side, and no slot of another length
    // touches either.
    struct IndexSlot {
        UTF8::Unit const *source;
        uint32 length;
        uint32 entry;
    };
    std::vector<IndexSlot> index;
    std::vector<FormatBinding> overrides;
};

class FormatOverrideScope;

// Active sets, newest first. Owns neither the scopes nor the sets.
class FormatOverrideContext {
public:
    FormatOverrideContext() = default;
    FormatOverrideContext(FormatOverrideContext const &) = delete;
    FormatOverrideContext &operator=(FormatOverrideContext const &) = delete;

    // The override of source in the newest set that has one, else fallback.
    UStringRef<UTF8> Override(UStringRef<UTF8> source, UStringRef<UTF8> fallback) const;

private:
    friend class FormatOverrideScope;

    // Holds scopes, each pointing at its set.
    ListOf<FormatOverrideScope const> scopes;
};

// Makes set active in context until destroyed; the ListNode comes first so
// the node's address is the scope's.
class FormatOverrideScope : public ListNode {
public:
    FormatOverrideScope(FormatOverrideSet const &overrides, FormatOverrideContext &context);
    FormatOverrideScope(FormatOverrideScope const &) = delete;
    FormatOverrideScope &operator=(FormatOverrideScope const &) = delete;

    FormatOverrideSet const *set;
};

// The process-wide context, made on first use.
FormatOverrideContext &GlobalFormatOverrideContext();
