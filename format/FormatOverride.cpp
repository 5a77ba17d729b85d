#include "format/FormatOverride.h"

#include <algorithm>
#include <cstring>

namespace {

// Byte order of UStringRef as a three-way result.
int Compare(UStringRef<UTF8> const &a, UStringRef<UTF8> const &b) {
    std::size_t const na = a.size();
    std::size_t const nb = b.size();
    std::size_t const n = na < nb ? na : nb;
    if (n != 0) {
        int const c = std::memcmp(a.begin(), b.begin(), n);
        if (c != 0)
            return c;
    }
    return na < nb ? -1 : na > nb ? 1 : 0;
}

// Eight bytes at a time; good enough to spread texts over the index.
uint64 Hash(UStringRef<UTF8> const &text) {
    UTF8::Unit const *p = text.begin();
    std::size_t n = text.size();
    uint64 h = 0x9E3779B97F4A7C15ull ^ n;
    while (n >= 8) {
        uint64 word;
        std::memcpy(&word, p, sizeof word);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    uint64 tail = 0;
    if (n != 0)
        std::memcpy(&tail, p, n);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

} // namespace

// Lines end at LF or CR (so CR LF gives an extra empty line, which is
// ignored). A line is an entry when it holds a tab and does not start with
// one: the source runs to the first tab, the override from the last tab to
// the line end, so extra tabs can align columns. Everything else is a comment.
FormatOverrideSet::FormatOverrideSet(UStringRef<UTF8> text) {
    UTF8::Unit const *lineStart = text.begin();
    UTF8::Unit const *firstTab = nullptr;
    UTF8::Unit const *afterLastTab = nullptr;
    auto endLine = [&](UTF8::Unit const *e) {
        if (firstTab != nullptr && firstTab != lineStart)
            overrides.emplace_back(Middle(text, lineStart, firstTab),
                                   Middle(text, afterLastTab, e));
    };
    for (UTF8::Unit const *p = text.begin(); p != text.end(); ++p) {
        switch (*p) {
        case '\t':
            if (firstTab == nullptr)
                firstTab = p;
            afterLastTab = p + 1;
            break;
        case '\r':
        case '\n':
            endLine(p);
            lineStart = p + 1;
            firstTab = nullptr;
            afterLastTab = nullptr;
            break;
        default:
            break;
        }
    }
    endLine(text.end());
    // The pairs' own order, with one byte comparison per text instead of two.
    std::sort(overrides.begin(), overrides.end(),
              [](FormatBinding const &a, FormatBinding const &b) {
                  int const c = Compare(a.first, b.first);
                  return c != 0 ? c < 0 : Compare(a.second, b.second) < 0;
              });
    if (overrides.empty())
        return;
    // At most half full, so probe runs stay short.
    std::size_t slots = 8;
    while (slots < 2 * overrides.size())
        slots *= 2;
    index.assign(slots, IndexSlot{nullptr, 0, 0});
    std::size_t const mask = slots - 1;
    for (std::size_t i = 0; i != overrides.size(); ++i) {
        UStringRef<UTF8> const source = overrides[i].first;
        if (i != 0 && source == overrides[i - 1].first)
            continue;
        std::size_t h = Hash(source) & mask;
        while (index[h].entry != 0)
            h = (h + 1) & mask;
        index[h] = IndexSlot{source.begin(), source.size(), uint32(i + 1)};
    }
}

bool FormatOverrideSet::Find(UStringRef<UTF8> source, UStringRef<UTF8> &override) const {
    // The index finds the entry a lower-bound search would: the first, so
    // the smallest override, of the entries with this source.
    if (index.empty())
        return false;
    std::size_t const mask = index.size() - 1;
    uint32 const length = source.size();
    for (std::size_t h = Hash(source) & mask; index[h].entry != 0; h = (h + 1) & mask) {
        IndexSlot const &slot = index[h];
        if (slot.length == length &&
            (length == 0 || std::memcmp(slot.source, source.begin(), length) == 0)) {
            override = overrides[slot.entry - 1].second;
            return true;
        }
    }
    return false;
}

UStringRef<UTF8> FormatOverrideSet::operator[](UStringRef<UTF8> source) const {
    UStringRef<UTF8> override;
    if (!Find(source, override))
        throw FormatOverrideNotFound();
    return override;
}

UStringRef<UTF8> FormatOverrideContext::Override(UStringRef<UTF8> source,
                                                 UStringRef<UTF8> fallback) const {
    for (FormatOverrideScope const *scope = scopes.First(); scope != nullptr;
         scope = scopes.DownCast(scope->Next())) {
        UStringRef<UTF8> override;
        if (scope->set->Find(source, override))
            return override;
    }
    return fallback;
}

FormatOverrideScope::FormatOverrideScope(FormatOverrideSet const &overrides,
                                         FormatOverrideContext &context)
    : ListNode(), set(&overrides) {
    context.scopes.Add(*this, BeforeStart());
}

FormatOverrideContext &GlobalFormatOverrideContext() {
    static FormatOverrideContext context;
    return context;
}
