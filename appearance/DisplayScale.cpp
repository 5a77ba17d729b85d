// The display scale: where the factor comes from, and the toolkit's resources
// (fonts, font sets, distances) rewritten by it.

#include "appearance/DisplayScale.h"

#include "appearance/AppearanceState.h"
#include "appearance/Scale.h"
#include "appearance/XSettings.h"
#include "desktop/AppResource.h"

#include <X11/StringDefs.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Resources that hold pixels: a value in the database is taken as meant for a
// 96 dpi screen and scaled like the dialogs' own sizes.
const char *const cPixelResources[] = {
    "borderWidth",   "defaultDistance", "horizDistance",      "vertDistance",
    "internalWidth", "internalHeight",  "leftMargin",         "rightMargin",
    "topMargin",     "bottomMargin",    "thickness",          "minimumThumb",
    "rowSpacing",    "columnSpacing",   "highlightThickness", "shadowWidth",
};

// The toolkit's own pixel defaults of the widgets the dialogs use; entries the
// database already has win over these.
struct PixelDefault {
    const char *specifier;
    int pixels;
};
const PixelDefault cPixelDefaults[] = {
    {"*Form*borderWidth", 1},
    {"*Form.defaultDistance", 4},
    {"*Label.internalWidth", 4},
    {"*Label.internalHeight", 2},
    {"*Command.internalWidth", 4},
    {"*Command.internalHeight", 2},
    {"*Command.highlightThickness", 2},
    {"*Text.leftMargin", 2},
    {"*Text.rightMargin", 4},
    {"*Text.topMargin", 2},
    {"*Text.bottomMargin", 2},
    {"*Scrollbar.thickness", 14},
    {"*Scrollbar.minimumThumb", 7},
    {"*List.internalWidth", 2},
    {"*List.internalHeight", 2},
    {"*List.columnSpacing", 6},
    {"*List.rowSpacing", 2},
};

struct Entry {
    std::vector<XrmBinding> bindings;
    std::vector<XrmQuark> quarks;
    std::string value;
};

Bool Collect(XrmDatabase *, XrmBindingList bindings, XrmQuarkList quarks, XrmRepresentation *type,
             XrmValue *value, XPointer closure) {
    if (*type != XrmPermStringToQuark(XtRString) || !value->addr)
        return False;
    Entry e;
    for (int i = 0; quarks[i] != NULLQUARK; i++) {
        e.bindings.push_back(bindings[i]);
        e.quarks.push_back(quarks[i]);
    }
    e.quarks.push_back(NULLQUARK);
    e.value.assign(value->addr, strnlen(value->addr, value->size));
    reinterpret_cast<std::vector<Entry> *>(closure)->push_back(std::move(e));
    return False;
}

bool IsPixelResource(XrmQuark q) {
    for (const char *name : cPixelResources)
        if (q == XrmPermStringToQuark(name))
            return true;
    return false;
}

// An entry that names another application first cannot reach our widgets.
bool ForOtherApplication(const Entry &e, Display *display) {
    if (e.bindings.empty() || e.bindings[0] != XrmBindTightly)
        return false;
    String name = nullptr, cls = nullptr;
    XtGetApplicationNameAndClass(display, &name, &cls);
    XrmQuark first = e.quarks[0];
    return first != XrmStringToQuark(name ? name : "") &&
           first != XrmStringToQuark(cls ? cls : "") && first != XrmPermStringToQuark("?");
}

void ScaleDatabase(Display *display, XrmDatabase *db) {
    std::vector<Entry> entries;
    XrmQuark none = NULLQUARK;
    XrmEnumerateDatabase(*db, &none, &none, XrmEnumAllLevels, Collect,
                         reinterpret_cast<XPointer>(&entries));
    for (Entry &e : entries) {
        if (ForOtherApplication(e, display))
            continue;
        XrmQuark last = e.quarks[e.quarks.size() - 2];
        std::string scaled;
        // The text engine draws at the scaled resolution itself; only pixels are scaled here.
        if (IsPixelResource(last)) {
            char *end = nullptr;
            long n = strtol(e.value.c_str(), &end, 10);
            if (end == e.value.c_str() || n < 0 || n > 1000)
                continue;
            scaled = std::to_string(Scaled(static_cast<int>(n)));
        } else {
            continue;
        }
        XrmQPutStringResource(db, e.bindings.data(), e.quarks.data(), scaled.c_str());
    }

    XrmDatabase defaults = nullptr;
    for (const PixelDefault &d : cPixelDefaults)
        XrmPutStringResource(&defaults, d.specifier, std::to_string(Scaled(d.pixels)).c_str());
    // Entries already there stay: the administrator's and the app-defaults'.
    XrmCombineDatabase(defaults, db, False);
}

std::string XftDpi(Display *display) {
    const char *server = XResourceManagerString(display);
    if (!server)
        return "";
    XrmDatabase db = XrmGetStringDatabase(server);
    std::string dpi;
    char *type = nullptr;
    XrmValue value{};
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        dpi.assign(value.addr, strnlen(value.addr, value.size));
    XrmDestroyDatabase(db);
    return dpi;
}

} // namespace

void ApplyDisplayScale(Widget shell) {
    Display *display = XtDisplay(shell);
    std::string resource = AppResource(shell, "scale", "Scale"), dpi = XftDpi(display);
    // Sessions that run only an XSETTINGS daemon say it there.
    if (dpi.empty() && !getenv("ORVUI_SCALE") && resource.empty())
        dpi = XSettingsDpiText(SessionXSettings(display).xftDpi);
    gAppearance.displayScale =
        ChooseDisplayScale(getenv("ORVUI_SCALE"), resource.empty() ? nullptr : resource.c_str(),
                           dpi.empty() ? nullptr : dpi.c_str());
    if (gAppearance.displayScale == 1)
        return;
    XrmDatabase db = XtScreenDatabase(XtScreen(shell));
    ScaleDatabase(display, &db);
}
