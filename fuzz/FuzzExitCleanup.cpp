// Linked in place of ui/ExitCleanup.cpp: no output, no pause, no exit.

#include "fuzz/FuzzExit.h"
#include "ui/ExitCleanup.h"

void ExitCleanup(int status, const char *message) {
    throw FuzzExit{status, message != nullptr, message ? message : ""};
}
