// The exit routine. Kept alone in its translation unit so that a test or fuzz
// build can link its own ExitCleanup instead.

#include "protocol/ExitCleanup.h"

#include "protocol/ExitActions.h"
#include "protocol/WriteFully.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void ExitCleanup(int status, const char *message) {
    // An X error raised while the display closes below re-enters here; the
    // agent must still get one line and the first status.
    static bool exiting = false;
    static int firstStatus = 0;
    if (exiting) {
        status = firstStatus;
    } else {
        exiting = true;
        firstStatus = status;
        if (message) {
            WriteFully(1, message, strlen(message));
            WriteFully(1, "\n", 1);
            fsync(1);
        }
        fflush(stdout);
        fsync(1);
        fclose(stdout);
        RunExitActions();
    }
    sleep(2);
    exit(status);
}
