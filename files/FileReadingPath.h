#pragma once

#include "core/Integers.h"
#include "files/FileLocation.h"

// The file layer's errors: tags without data, told apart by type only.
class FileIOError {};
class FileNotOpenError : public FileIOError {};
class FilePermissionError : public FileIOError {};
class DirectoryNotFoundError : public FileIOError {};
class FileNotFoundError : public FileIOError {};
class FileResourceError : public FileIOError {};
class FileLockError : public FileIOError {};
class EndOfFileError : public FileIOError {};
class FileSeekError : public FileIOError {};

// What a reader reports for a read that returned fewer bytes than asked
// (EMSGSIZE on Linux, which no read or seek produces).
constexpr int cShortReadErrorNumber = 90;

// Throw the error that an open, close or seek of a path reports for an error
// number; 0 throws nothing.
void ThrowFileReadingPathError(int errorNumber);
// The same for the seek and read of a reader.
void ThrowFileReaderError(int errorNumber);

// Owns one read-only descriptor, marked close-on-exec.
class FileReadingPath {
public:
    FileReadingPath() : descriptor(-1) {}
    explicit FileReadingPath(const FileLocation &location);
    virtual ~FileReadingPath();
    FileReadingPath(const FileReadingPath &) = delete;
    FileReadingPath &operator=(const FileReadingPath &) = delete;

    // Requires !IsOpen(). Leaves the path closed when it throws.
    virtual void OpenExisting(const FileLocation &location);
    // Nothing when closed; a failing close keeps the descriptor and throws.
    void Close();
    // Leaves the current offset where it was. Throws FileNotOpenError when closed.
    uint32 Length() const;

    bool IsOpen() const { return descriptor != -1; }
    int Descriptor() const { return descriptor; }

private:
    int descriptor;
};
