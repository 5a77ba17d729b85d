/*
 * Assigning a fresh struct releases nothing on the X server.
 */
#include "desktop/DesktopState.h"

DesktopState gDesktop;

void ResetDesktopState() {
    gDesktop = DesktopState();
}
