/*
 * Keeps text in a heap array that each object owns alone. Either data is null and size is 0, or
 * data comes from new[] and size counts the NUL, so "abc" has size 4. Both assignments and +=
 * build the new array before freeing the old one, so if the allocation or length check throws, the
 * string keeps its former text.
 */
#include "core/Stringy.h"

#include "core/Exceptions.h"
#include "core/Overflow.h"

#include <cstring>

namespace {

// Size of the array for a text of the given length; the 32-bit size must be
// able to count the NUL as well.
uint32 SizeFor(std::size_t length) {
    // A length of maxuint32 is refused too, since adding 1 for the NUL would wrap the size to 0.
    if (length >= maxuint32)
        throw StringyLengthTooLong();
    return uint32(length) + 1;
}

char *CopyOf(const char *bytes, uint32 length) {
    char *array = new char[std::size_t(length) + 1];
    if (length != 0)
        std::memcpy(array, bytes, length);
    array[length] = '\0';
    return array;
}

} // namespace

Stringy::Stringy(const char *text) : data(nullptr), size(0) {
    if (text == nullptr)
        return;
    // An empty text still gets a one-byte array holding the NUL, whereas the constructor taking a
    // count leaves data null for n = 0.
    uint32 newSize = SizeFor(std::strlen(text));
    data = CopyOf(text, newSize - 1);
    size = newSize;
}

Stringy::Stringy(const char *bytes, uint32 n) : data(nullptr), size(0) {
    if (n == 0)
        return;
    if (!CanAdd(n, uint32(1)))
        throw StringyLengthTooLong();
    data = CopyOf(bytes, n);
    size = n + 1;
}

Stringy::Stringy(const Stringy &other) : data(nullptr), size(0) {
    if (other.data == nullptr)
        return;
    data = CopyOf(other.data, other.size - 1);
    size = other.size;
}

Stringy::~Stringy() {
    delete[] data;
}

Stringy &Stringy::operator=(const char *text) {
    if (text == data)
        return *this;
    // Build the new array before freeing the old one: text may lie inside it.
    Stringy copy(text);
    delete[] data;
    data = copy.data;
    size = copy.size;
    // The array now belongs to this object; left in copy, it would be freed by copy's destructor.
    copy.data = nullptr;
    copy.size = 0;
    return *this;
}

Stringy &Stringy::operator=(const Stringy &other) {
    if (&other == this)
        return *this;
    char *newData = nullptr;
    uint32 newSize = 0;
    // An empty source of size 1 becomes null data here, while the copy constructor keeps its
    // one-byte array.
    if (other.size > 1) {
        newData = CopyOf(other.data, other.size - 1);
        newSize = other.size;
    }
    delete[] data;
    data = newData;
    size = newSize;
    return *this;
}

Stringy &Stringy::operator+=(const char *text) {
    if (text == nullptr || *text == '\0')
        return *this;
    std::size_t added = std::strlen(text);
    uint32 oldLength = GetLength();
    uint32 newSize = SizeFor(std::size_t(oldLength) + added);
    // Filled before the old array goes, so text may lie inside it.
    char *newData = new char[newSize];
    if (oldLength != 0)
        std::memcpy(newData, data, oldLength);
    std::memcpy(newData + oldLength, text, added);
    newData[newSize - 1] = '\0';
    delete[] data;
    data = newData;
    size = newSize;
    return *this;
}

Stringy Stringy::Left(int32 n) const {
    if (data == nullptr)
        return Stringy();
    uint32 length = GetLength();
    // Clamps n to the text: for "abc", -1 gives a string with null data and 9 gives "abc".
    uint32 count = n < 0 ? 0 : uint32(n) > length ? length : uint32(n);
    return Stringy(data, count);
}

int32 Stringy::Find(char c) const {
    uint32 length = GetLength();
    for (uint32 i = 0; i < length; ++i)
        if (data[i] == c)
            return int32(i);
    return -1;
}
