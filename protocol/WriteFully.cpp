// Writing all bytes to a descriptor.

#include "protocol/WriteFully.h"

#include <cerrno>
#include <unistd.h>

bool WriteFully(int fd, const char *bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too: bytes and length would not move, so going on could repeat
        // the same call without end.
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}
