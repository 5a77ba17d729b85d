#include "core/Data.h"

#include <cstring>

Data Data::operator<<(ConstData source) const {
    std::size_t n = Length() < source.Length() ? Length() : source.Length();
    // memmove with a null pointer is undefined even for 0 bytes.
    if (n != 0)
        std::memmove(theStart, source.theStart, n);
    return Data(theStart + n, theEnd);
}
