#pragma once

// One resource of the application itself ("OrvUI.scale"), as the display's
// database holds it: app-defaults, xrdb and -xrm merged.

#include <X11/Intrinsic.h>
#include <X11/Xresource.h>

#include <cstring>
#include <string>

// The value of NAME.resource (class CLASS.resourceClass); empty when unset.
inline std::string AppResource(Widget shell, const char *resource, const char *resourceClass) {
    String name = nullptr, cls = nullptr;
    XtGetApplicationNameAndClass(XtDisplay(shell), &name, &cls);
    std::string fullName = std::string(name ? name : "") + "." + resource;
    std::string fullClass = std::string(cls ? cls : "") + "." + resourceClass;
    char *type = nullptr;
    XrmValue value{};
    if (XrmGetResource(XtScreenDatabase(XtScreen(shell)), fullName.c_str(), fullClass.c_str(),
                       &type, &value) &&
        value.addr)
        return std::string(value.addr, strnlen(value.addr, value.size));
    return "";
}
