/*
 * Joins the values of a format's segments into one string. Each dereference of the iterator looks
 * up one value, so an unbound placeholder throws midway and no partial result is returned.
 */
#include "format/FormattedString.h"

#include <cstring>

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
    // Dialog texts fit on the stack, so the exact-size result is usually the
    // only allocation; longer ones continue in a growing string.
    UTF8::Unit local[256];
    std::size_t used = 0;
    std::string longer;
    bool spilled = false;
    for (; first != last; ++first) {
        UStringRef<UTF8> const value = *first;
        if (value.empty())
            continue;
        // The bytes used never exceed 256, so the subtraction cannot wrap. With 250 used, 6 more
        // still fit and 7 spill.
        if (!spilled && value.size() <= sizeof local - used) {
            std::memcpy(local + used, value.begin(), value.size());
            used += value.size();
            continue;
        }
        // The first value that does not fit moves the earlier bytes over once; after that even
        // short values go to the string, which keeps them in order.
        if (!spilled) {
            longer.assign(Reinterpret<char const *>(local), used);
            spilled = true;
        }
        longer.append(Reinterpret<char const *>(value.begin()), value.size());
    }
    if (!spilled)
        return MakeUString<UTF8>(local, local + used, UTF8());
    UTF8::Unit const *start = Reinterpret<UTF8::Unit const *>(longer.data());
    return MakeUString<UTF8>(start, start + longer.size(), UTF8());
}
