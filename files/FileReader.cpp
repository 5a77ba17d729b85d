#include "files/FileReader.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

FileReader::FileReader(const FileReadingPath &path, uint32 start)
    : path(&path), position(start), length(path.Length()) {}

const FileReader &FileReader::operator>>(Data destination) const {
    const int descriptor = path->Descriptor();
    if (lseek(descriptor, off_t(position), SEEK_SET) == -1)
        ThrowFileReaderError(errno);
    // Bytes past the last 32-bit position cannot be addressed; asking for
    // them ends the read there, as at the end of the file.
    const size_t wanted = destination.Length();
    const size_t asked = std::min<size_t>(wanted, maxuint32 - position);
    const ssize_t count = read(descriptor, destination.Start(), asked);
    if (count == -1)
        ThrowFileReaderError(errno);
    position += uint32(count);
    if (size_t(count) < wanted)
        ThrowFileReaderError(cShortReadErrorNumber);
    return *this;
}
