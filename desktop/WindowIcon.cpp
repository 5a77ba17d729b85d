// The windows' icon, built in or an administrator's.

#include "desktop/WindowIcon.h"

#include "desktop/AppResource.h"
#include "desktop/BuiltInIcon.h"
#include "files/IconFile.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Xlib passes each 32-bit item of a property as a long, 64 bits wide here.
std::vector<long> Cardinals(Widget shell) {
    std::vector<long> items;
    std::string file = AppResource(shell, "iconFile", "IconFile");
    if (!file.empty()) {
        std::string why;
        for (const IconImage &image : ReadIconFile(file.c_str(), why)) {
            items.push_back(static_cast<long>(image.width));
            items.push_back(static_cast<long>(image.height));
            for (uint32 pixel : image.argb)
                items.push_back(static_cast<long>(pixel));
        }
        if (!items.empty())
            return items;
        std::fprintf(stderr, "orvui: iconFile: %s; showing the built-in icon\n", why.c_str());
    }
    for (uint32_t item : kBuiltInIcon)
        items.push_back(static_cast<long>(item));
    return items;
}

} // namespace

void SetWindowIcon(Widget shell) {
    // Every window of the process shows the same; the file is read once.
    static const std::vector<long> icon = Cardinals(shell);
    Display *display = XtDisplay(shell);
    XChangeProperty(display, XtWindow(shell), XInternAtom(display, "_NET_WM_ICON", False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(icon.data()),
                    static_cast<int>(icon.size()));
}
