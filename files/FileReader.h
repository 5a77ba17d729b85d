#pragma once

#include "core/Data.h"
#include "core/Integers.h"
#include "files/FileReadingPath.h"

// Reads a path at a position of its own; each read seeks first, so several
// readers can share one path. The reader does not own the path.
class FileReader {
public:
    // Takes the path's length now; a closed path throws FileNotOpenError.
    FileReader(const FileReadingPath &path, uint32 start);

    // Reads exactly destination.Length() bytes at Position(). A short read
    // keeps the bytes it got, advances Position() by their count and throws
    // EndOfFileError. Requires !destination.Null() and an open path.
    const FileReader &operator>>(Data destination) const;

    uint32 Position() const { return position; }
    uint32 Length() const { return length; }

private:
    const FileReadingPath *path;
    mutable uint32 position;
    uint32 length;
};
