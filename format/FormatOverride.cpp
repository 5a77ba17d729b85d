#include "format/FormatOverride.h"

#include <algorithm>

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
    std::sort(overrides.begin(), overrides.end());
}

bool FormatOverrideSet::Find(UStringRef<UTF8> source, UStringRef<UTF8> &override) const {
    auto const found = std::lower_bound(overrides.begin(), overrides.end(),
                                        FormatBinding(source, UStringRef<UTF8>()));
    if (found == overrides.end() || found->first != source)
        return false;
    override = found->second;
    return true;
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
