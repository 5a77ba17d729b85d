// The text engine set up from the desktop: its font, the display scale, and
// the rendering from the Xft.* resources or XSETTINGS.

#include "appearance/DesktopFont.h"

#include "appearance/AppearanceState.h"
#include "appearance/XSettings.h"
#include "typeset/TextEngine.h"

#include <X11/Xlib.h>

#include <cstring>
#include <string>

namespace {

// An Xft.* resource as a boolean: nothing when unset or unreadable.
int XftBoolean(Display *display, const char *name) {
    const char *v = XGetDefault(display, "Xft", name);
    if (!v)
        return -1;
    if (!strcasecmp(v, "true") || !strcasecmp(v, "on") || !strcasecmp(v, "yes") || !strcmp(v, "1"))
        return 1;
    if (!strcasecmp(v, "false") || !strcasecmp(v, "off") || !strcasecmp(v, "no") || !strcmp(v, "0"))
        return 0;
    return -1;
}

std::string XftText(Display *display, const char *name) {
    const char *v = XGetDefault(display, "Xft", name);
    return v ? v : "";
}

} // namespace

void StartTextEngine(Widget shell) {
    if (gAppearance.engineStarted)
        return;
    gAppearance.engineStarted = true;
    Display *display = XtDisplay(shell);
    const XSettingsValues &x = SessionXSettings(display);
    typeset::FontSettings s;
    s.desktopFont = x.fontName.value_or("");
    s.scale = gAppearance.displayScale;
    s.antialias = XftBoolean(display, "antialias");
    if (s.antialias < 0 && x.xftAntialias && *x.xftAntialias >= 0)
        s.antialias = *x.xftAntialias != 0;
    s.hinting = XftBoolean(display, "hinting");
    if (s.hinting < 0 && x.xftHinting && *x.xftHinting >= 0)
        s.hinting = *x.xftHinting != 0;
    s.hintStyle = XftText(display, "hintstyle");
    if (s.hintStyle.empty())
        s.hintStyle = x.xftHintStyle.value_or("");
    s.rgba = XftText(display, "rgba");
    if (s.rgba.empty())
        s.rgba = x.xftRgba.value_or("");
    typeset::Configure(s);
}
