#pragma once

// Writing the whole answer line through short writes and interruptions.

#include <cstddef>

// Writes all length bytes to fd with write(2), going on after short writes
// and interruptions; stops at the first real error. True when all went out.
bool WriteFully(int fd, const char *bytes, size_t length);
