#include "files/FileItem.h"

#include <cstring>

FileItem::FileItem() : location(), valid(false) {
    std::memset(&status, 0, sizeof status);
}

void FileItem::Get() {
    valid = false;
    // status keeps the last successful answer, so a failure must not touch it.
    struct stat answer;
    if (stat(location.FullPathName(), &answer) != 0)
        throw FileItemError();
    status = answer;
    valid = true;
}

bool FileItem::TryToGet() noexcept {
    try {
        Get();
        return true;
    } catch (...) {
        return false;
    }
}

bool FileItem::TryToGet(const FileLocation &where) {
    location.SetFullPathName(where.FullPathName());
    return TryToGet();
}
