/*
 * Each call scans the text again, so callers should keep the result.
 */
#include "core/ConstCString.h"

#include <cstring>

std::size_t ConstCString::Length() const {
    return std::strlen(theText);
}
