// The trap for errors of requests about other programs' windows.

#include "desktop/ErrorTrap.h"

namespace {

bool gCaught = false;

int Catch(Display *, XErrorEvent *) {
    gCaught = true;
    return 0;
}

} // namespace

ErrorTrap::ErrorTrap(Display *display) : display_(display) {
    XSync(display_, False);
    gCaught = false;
    previous_ = XSetErrorHandler(Catch);
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
}

bool ErrorTrap::Caught() {
    XSync(display_, False);
    return gCaught;
}
