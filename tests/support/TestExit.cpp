// Linked in place of protocol/ExitCleanup.cpp, which the archive then leaves out.

#include "tests/support/TestExit.h"
#include "protocol/ExitCleanup.h"

void ExitCleanup(int status, const char *message) {
    throw TestExit{status, message != nullptr, message ? message : ""};
}
