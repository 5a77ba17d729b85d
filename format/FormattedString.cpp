#include "format/FormattedString.h"

std::string MakeString(FormattedStringIterator first, FormattedStringIterator last) {
    std::string result;
    for (; first != last; ++first) {
        UStringRef<UTF8> const value = *first;
        if (!value.empty())
            result.append(Reinterpret<char const *>(value.begin()), value.size());
    }
    return result;
}

AutoUString<UTF8> MakeUString(FormattedStringIterator first, FormattedStringIterator last) {
    std::string const text = MakeString(first, last);
    UTF8::Unit const *start = Reinterpret<UTF8::Unit const *>(text.data());
    return MakeUString<UTF8>(start, start + text.size(), UTF8());
}
