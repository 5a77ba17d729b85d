/*
 * Opens a file for reading, measures it and closes it, turning the errno of a failed system call
 * into a typed error. The descriptor is the only state, with -1 meaning closed, and opening must
 * come before measuring. FileReader borrows the descriptor and reports its own failures through
 * the second error table here.
 */
#include "files/FileReadingPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

void ThrowFileReadingPathError(int errorNumber) {
    switch (errorNumber) {
    case 0:
        return;
    case EPERM:
    case EACCES:
        throw FilePermissionError();
    case ENOENT:
        throw FileNotFoundError();
    case EAGAIN:
        throw FileLockError();
    case ENOMEM:
    case ENFILE:
    case EMFILE:
        throw FileResourceError();
    case ENOTDIR:
    case ENAMETOOLONG:
        throw DirectoryNotFoundError();
    default:
        throw FileIOError();
    }
}

void ThrowFileReaderError(int errorNumber) {
    switch (errorNumber) {
    case 0:
        return;
    case EPERM:
    case EACCES:
        throw FilePermissionError();
    case EINVAL:
        throw FileSeekError();
    case cShortReadErrorNumber:
        throw EndOfFileError();
    default:
        throw FileIOError();
    }
}

// Should opening throw, the destructor does not run, but the descriptor is then -1 and nothing
// leaks.
FileReadingPath::FileReadingPath(const FileLocation &location) : descriptor(-1) {
    FileReadingPath::OpenExisting(location);
}

// An exception leaving a destructor would end the program, so a failed close is dropped here.
FileReadingPath::~FileReadingPath() {
    try {
        Close();
    } catch (...) {
    }
}

void FileReadingPath::OpenExisting(const FileLocation &location) {
    // Close-on-exec from the start, so that no process started meanwhile
    // inherits the descriptor.
    descriptor = open(location.FullPathName(), O_RDONLY | O_CLOEXEC);
    if (descriptor == -1)
        ThrowFileReadingPathError(errno);
}

void FileReadingPath::Close() {
    if (descriptor == -1)
        return;
    if (close(descriptor) != 0)
        ThrowFileReadingPathError(errno);
    descriptor = -1;
}

uint32 FileReadingPath::Length() const {
    if (descriptor == -1)
        throw FileNotOpenError();
    const off_t current = lseek(descriptor, 0, SEEK_CUR);
    if (current == -1)
        ThrowFileReadingPathError(errno);
    // Seeking to the end yields the size; the saved offset is then restored, before the size check
    // can throw. A size of 4294967296 is one too many and ends as FileIOError through the default
    // case.
    const off_t end = lseek(descriptor, 0, SEEK_END);
    if (end == -1)
        ThrowFileReadingPathError(errno);
    if (lseek(descriptor, current, SEEK_SET) == -1)
        ThrowFileReadingPathError(errno);
    // Positions are 32 bits wide; a longer file cannot be read as a whole.
    if (uint64(end) > maxuint32)
        ThrowFileReadingPathError(EOVERFLOW);
    return uint32(end);
}
