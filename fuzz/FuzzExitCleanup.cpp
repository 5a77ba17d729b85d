// Linked in place of protocol/ExitCleanup.cpp: no output, no pause, no exit.

#include "fuzz/FuzzExit.h"
#include "protocol/ExitCleanup.h"

void ExitCleanup(int status, const char *message) {
    throw FuzzExit{status, message != nullptr, message ? message : ""};
}
