/*
 * On a polymorphic object typeid finds the dynamic type, so derived exceptions need no override.
 */
#include "core/Exceptions.h"

#include <typeinfo>

const char *DebuggableException::what() const noexcept {
    return typeid(*this).name();
}
