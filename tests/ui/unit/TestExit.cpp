// Linked in place of ui/ExitCleanup.cpp, which the archive then leaves out.

#include "TestExit.h"
#include "ui/ExitCleanup.h"

void ExitCleanup(int status, const char *message) {
    throw TestExit{status, message != nullptr, message ? message : ""};
}
