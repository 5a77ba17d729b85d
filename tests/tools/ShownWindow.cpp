/*
 * Looks for a window by its title on a connection opened for that one call. Search starts at the
 * root window and goes down two levels, so a window is still found when it sits inside a frame. A
 * display that cannot be opened counts as not shown.
 */
#include "tests/tools/ShownWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

// Windows of other dialogs come and go while the tree is walked.
int IgnoreError(Display *, XErrorEvent *) {
    // Xlib ignores this value, but its default handler would end the whole test program.
    return 0;
}

bool Search(Display *d, Window w, std::string const &title, int depth) {
    char *name = nullptr;
    if (XFetchName(d, w, &name) != 0 && name != nullptr) {
        bool const match = title == name;
        XFree(name);
        // The first window with the title decides, even if it is not viewable yet; the caller asks
        // again later.
        if (match) {
            XWindowAttributes a;
            return XGetWindowAttributes(d, w, &a) != 0 && a.map_state == IsViewable;
        }
    }
    if (depth == 2)
        return false;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count) == 0)
        return false;
    bool found = false;
    for (unsigned int i = 0; i != count && !found; ++i)
        found = Search(d, children[i], title, depth + 1);
    if (children != nullptr)
        XFree(children);
    return found;
}

} // namespace

bool WindowShown(std::string const &display, std::string const &title) {
    Display *d = XOpenDisplay(display.c_str());
    if (d == nullptr)
        return false;
    // The handler belongs to the process, not to the connection. It is put back only after
    // XCloseDisplay, which can still deliver late errors.
    XErrorHandler const previous = XSetErrorHandler(IgnoreError);
    bool const shown = Search(d, DefaultRootWindow(d), title, 0);
    XCloseDisplay(d);
    XSetErrorHandler(previous);
    return shown;
}
