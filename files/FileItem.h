#pragma once

#include "files/FileLocation.h"

#include <sys/stat.h>

// Thrown by FileItem::Get; the cause is not kept.
class FileItemError {};

// A location with the status the operating system last reported for it.
class FileItem {
public:
    FileItem();

    // Follows symbolic links. Throws FileItemError on any failure.
    void Get();
    // Get() without the exception: false for every failure.
    bool TryToGet() noexcept;
    bool TryToGet(const FileLocation &where);

    const struct stat &Status() const { return status; }
    const FileLocation &Location() const { return location; }
    FileLocation &Location() { return location; }
    bool Valid() const { return valid; }

private:
    struct stat status;
    FileLocation location;
    bool valid;
};
