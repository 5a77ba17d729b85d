// Palettes as resource files, merged into the display's database, and the
// repaint of live widgets when the scheme changes.

#include "appearance/Palette.h"

#include "appearance/AppearanceState.h"
#include "appearance/XSettings.h"
#include "desktop/AppResource.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Simple.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *const cColourNames[] = {"background", "foreground", "borderColor",
                                    "Background", "Foreground", "BorderColor"};

bool IsColour(XrmQuark q) {
    for (const char *name : cColourNames)
        if (q == XrmPermStringToQuark(name))
            return true;
    return false;
}

struct Scan {
    XrmQuark name, cls;
    bool found = false;
};

// A colour entry that can reach our widgets: loose, or naming our application first.
Bool FindColour(XrmDatabase *, XrmBindingList bindings, XrmQuarkList quarks, XrmRepresentation *,
                XrmValue *, XPointer closure) {
    auto *scan = reinterpret_cast<Scan *>(closure);
    int n = 0;
    while (quarks[n] != NULLQUARK)
        n++;
    if (n == 0 || !IsColour(quarks[n - 1]))
        return False;
    if (bindings[0] == XrmBindTightly && n > 1 && quarks[0] != scan->name &&
        quarks[0] != scan->cls && quarks[0] != XrmPermStringToQuark("?"))
        return False;
    scan->found = true;
    return True;
}

bool NamesColours(Display *display, XrmDatabase db) {
    String name = nullptr, cls = nullptr;
    XtGetApplicationNameAndClass(display, &name, &cls);
    Scan scan{XrmStringToQuark(name ? name : ""), XrmStringToQuark(cls ? cls : "")};
    XrmQuark none = NULLQUARK;
    XrmEnumerateDatabase(db, &none, &none, XrmEnumAllLevels, FindColour,
                         reinterpret_cast<XPointer>(&scan));
    return scan.found;
}

// A person's own copy in XAPPLRESDIR first, then where the toolkit finds the
// app-defaults (XFILESEARCHPATH or its default).
XrmDatabase PaletteOf(Display *display, ColorScheme scheme) {
    std::string file = std::string("OrvUI-") + SchemeName(scheme);
    if (const char *own = getenv("XAPPLRESDIR"); own && *own) {
        std::string path = std::string(own) + "/" + file;
        if (XrmDatabase db = XrmGetFileDatabase(path.c_str()))
            return db;
    }
    String path = XtResolvePathname(display, "app-defaults", file.c_str(), nullptr, nullptr,
                                    nullptr, 0, nullptr);
    if (!path)
        return nullptr;
    XrmDatabase db = XrmGetFileDatabase(path);
    XtFree(path);
    return db;
}

ColorScheme Choose() {
    return ChooseColorScheme(
        gAppearance.resource.empty() ? nullptr : gAppearance.resource.c_str(), gAppearance.portal,
        gAppearance.shell ? SessionXSettings(XtDisplay(gAppearance.shell)).themeName
                          : std::nullopt);
}

// An entry of the old palette that the new one lacks goes back to the toolkit's colour.
Bool Unset(XrmDatabase *, XrmBindingList bindings, XrmQuarkList quarks, XrmRepresentation *,
           XrmValue *, XPointer closure) {
    int n = 0;
    while (quarks[n] != NULLQUARK)
        n++;
    if (n == 0)
        return False;
    XrmQuark last = quarks[n - 1];
    const char *value =
        last == XrmPermStringToQuark("background") || last == XrmPermStringToQuark("Background")
            ? "XtDefaultBackground"
            : "XtDefaultForeground";
    XrmQPutStringResource(reinterpret_cast<XrmDatabase *>(closure), bindings, quarks, value);
    return False;
}

// The names and classes from the application down to w, as the toolkit looks resources up.
void PathOf(Widget w, std::vector<XrmQuark> &names, std::vector<XrmQuark> &classes) {
    if (XtParent(w)) {
        PathOf(XtParent(w), names, classes);
        names.push_back(XrmStringToQuark(XtName(w)));
        classes.push_back(XrmStringToQuark(XtClass(w)->core_class.class_name));
        return;
    }
    String name = nullptr, cls = nullptr;
    XtGetApplicationNameAndClass(XtDisplay(w), &name, &cls);
    names.push_back(XrmStringToQuark(name ? name : ""));
    classes.push_back(XrmStringToQuark(cls ? cls : ""));
}

bool Lookup(XrmDatabase db, Widget w, const char *resource, const char *resourceClass,
            const char *fallback, Pixel &pixel) {
    std::vector<XrmQuark> names, classes;
    PathOf(w, names, classes);
    names.push_back(XrmStringToQuark(resource));
    classes.push_back(XrmStringToQuark(resourceClass));
    names.push_back(NULLQUARK);
    classes.push_back(NULLQUARK);
    XrmRepresentation type = NULLQUARK;
    XrmValue value{};
    const char *text = fallback;
    if (XrmQGetResource(db, names.data(), classes.data(), &type, &value) && value.addr &&
        type == XrmPermStringToQuark(XtRString))
        text = value.addr;
    XrmValue from{static_cast<unsigned int>(strlen(text) + 1),
                  const_cast<XPointer>(reinterpret_cast<const char *>(text))};
    XrmValue to{sizeof pixel, reinterpret_cast<XPointer>(&pixel)};
    return XtConvertAndStore(w, XtRString, &from, XtRPixel, &to);
}

// The colours the database gives a widget now, set on it.
void Recolour(XrmDatabase db, Widget w) {
    const struct {
        const char *name, *cls, *fallback;
    } cColours[] = {
        {XtNbackground, XtCBackground, "XtDefaultBackground"},
        {XtNforeground, XtCForeground, "XtDefaultForeground"},
        {XtNborderColor, XtCBorderColor, "XtDefaultForeground"},
    };
    Pixel pixels[3] = {0, 0, 0};
    Arg args[3];
    Cardinal count = 0;
    for (int i = 0; i < 3; i++) {
        if (!Lookup(db, w, cColours[i].name, cColours[i].cls, cColours[i].fallback, pixels[i]))
            continue;
        XtSetArg(args[count], const_cast<char *>(cColours[i].name), pixels[i]);
        count++;
    }
    XtSetValues(w, args, count);
}

void Repaint(XrmDatabase db, Widget w) {
    if (!XtIsWidget(w))
        return;
    // The text widget hands its colours on to the sink it draws with. An
    // insensitive widget keeps a stipple of the colours it had when it became
    // so for its border: it gets one of the new ones.
    bool insensitive = !w->core.sensitive && XtIsSubclass(w, simpleWidgetClass);
    if (insensitive)
        XtSetSensitive(w, True);
    Recolour(db, w);
    if (insensitive) {
        XtVaSetValues(w, XtNinsensitiveBorder, None, nullptr);
        XtSetSensitive(w, False);
    }
    if (XtIsComposite(w)) {
        auto *composite = reinterpret_cast<CompositeWidget>(w);
        for (Cardinal i = 0; i < composite->composite.num_children; i++)
            Repaint(db, composite->composite.children[i]);
    }
    for (Cardinal i = 0; i < w->core.num_popups; i++)
        Repaint(db, w->core.popup_list[i]);
    if (XtIsRealized(w))
        XClearArea(XtDisplay(w), XtWindow(w), 0, 0, 0, 0, True);
}

void Rechoose() {
    if (!gAppearance.shell || gAppearance.explicitColours)
        return;
    ColorScheme next = Choose();
    if (next == gAppearance.scheme)
        return;
    Display *display = XtDisplay(gAppearance.shell);
    XrmDatabase db = XtScreenDatabase(XtScreen(gAppearance.shell));
    if (XrmDatabase old = PaletteOf(display, gAppearance.scheme)) {
        XrmQuark none = NULLQUARK;
        XrmEnumerateDatabase(old, &none, &none, XrmEnumAllLevels, Unset,
                             reinterpret_cast<XPointer>(&db));
        XrmDestroyDatabase(old);
    }
    if (XrmDatabase palette = PaletteOf(display, next))
        XrmCombineDatabase(palette, &db, True);
    gAppearance.scheme = next;
    // Windows made later (the preview) read the same database.
    Repaint(db, gAppearance.shell);
    XFlush(display);
}

void OnXSettings(const XSettingsValues &) {
    Rechoose();
}

} // namespace

void StartColorScheme(Widget shell, const PortalAppearance &portal) {
    gAppearance.shell = shell;
    gAppearance.portal = portal;
    Display *display = XtDisplay(shell);
    XrmDatabase db = XtScreenDatabase(XtScreen(shell));
    gAppearance.resource = AppResource(shell, "colorScheme", "ColorScheme");
    gAppearance.explicitColours = NamesColours(display, db);
    if (gAppearance.explicitColours)
        return;
    gAppearance.scheme = Choose();
    // The lowest priority: an entry the database has stays.
    if (XrmDatabase palette = PaletteOf(display, gAppearance.scheme))
        XrmCombineDatabase(palette, &db, False);
}

void FollowColorScheme(Widget shell) {
    if (gAppearance.explicitColours || gAppearance.following || shell != gAppearance.shell)
        return;
    // The resource decides alone; nothing to follow.
    if (SchemeOfResource(gAppearance.resource.empty() ? nullptr : gAppearance.resource.c_str()))
        return;
    gAppearance.following = true;
    FollowXSettings(XtDisplay(shell), OnXSettings);
    // The portal may have answered late, while the windows were being made.
    Rechoose();
}

void SetPortalAppearance(const PortalAppearance &portal) {
    gAppearance.portal = portal;
    if (gAppearance.following)
        Rechoose();
}

ColorScheme CurrentColorScheme() {
    return gAppearance.scheme;
}
