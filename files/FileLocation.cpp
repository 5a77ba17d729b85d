#include "files/FileLocation.h"

#include <cstring>
#include <utility>

namespace {

size_t LengthWithoutTrailingSlashes(const char *text) {
    if (!text)
        return 0;
    size_t length = std::strlen(text);
    while (length != 0 && text[length - 1] == '/')
        --length;
    return length;
}

char *CopyOf(const char *text, size_t length) {
    char *copy = new char[length + 1];
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

} // namespace

FileLocation::FileLocation(const char *text)
    : path(text ? CopyOf(text, LengthWithoutTrailingSlashes(text)) : nullptr) {}

FileLocation::FileLocation(const FileLocation &other)
    : path(other.path ? CopyOf(other.path, std::strlen(other.path)) : nullptr) {}

FileLocation::FileLocation(const FileLocation &directory, const char *name) : path(nullptr) {
    const size_t length = LengthWithoutTrailingSlashes(name);
    const size_t n = directory.path ? std::strlen(directory.path) : 0;
    if (length + n == 0)
        return;
    // A directory that still ends in '/' (set through SetFullPathName) keeps
    // it, and a name's leading slashes stay: such joins hold "//".
    char *joined = new char[length + n + 2];
    char *end = joined;
    if (n > 0) {
        std::memcpy(end, directory.path, n);
        end += n;
    }
    if (n > 0 && length > 0)
        *end++ = '/';
    if (length > 0) {
        std::memcpy(end, name, length);
        end += length;
    }
    *end = '\0';
    path = joined;
}

FileLocation &FileLocation::operator=(const FileLocation &other) {
    if (this != &other) {
        FileLocation copy(other);
        std::swap(path, copy.path);
    }
    return *this;
}

FileLocation &FileLocation::operator=(FileLocation &&other) noexcept {
    std::swap(path, other.path);
    return *this;
}

void FileLocation::SetFullPathName(const char *text) {
    if (text == path)
        return;
    // Copy before freeing: text may point into the old path, and a failed
    // allocation must leave the old path in place.
    char *copy = text ? CopyOf(text, std::strlen(text)) : nullptr;
    delete[] path;
    path = copy;
}

FileLocation MakeFileLocation(const char *path) {
    return FileLocation(path);
}
