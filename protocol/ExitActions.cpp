// The registered exit actions.

#include "protocol/ExitActions.h"

namespace {

void (*gActions[cMaxExitActions])();
int gActionCount = 0;

} // namespace

void AddExitAction(void (*action)()) {
    if (action && gActionCount < cMaxExitActions)
        gActions[gActionCount++] = action;
}

void RunExitActions() {
    // Taken off first: an action that fails into the exit again must not rerun.
    while (gActionCount > 0)
        gActions[--gActionCount]();
}
