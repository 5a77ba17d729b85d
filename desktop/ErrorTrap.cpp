// The trap for errors of requests about other programs' windows.

#include "desktop/ErrorTrap.h"

#include "desktop/DesktopState.h"

namespace {

int Catch(Display *, XErrorEvent *) {
    gDesktop.errorCaught = true;
    return 0;
}

} // namespace

ErrorTrap::ErrorTrap(Display *display) : display_(display) {
    XSync(display_, False);
    gDesktop.errorCaught = false;
    previous_ = XSetErrorHandler(Catch);
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
}

bool ErrorTrap::Caught() {
    XSync(display_, False);
    return gDesktop.errorCaught;
}
