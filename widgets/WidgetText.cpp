// What every text widget needs of the engine.

#include "widgets/WidgetText.h"

#include "desktop/WindowTitle.h"

#include <X11/IntrinsicP.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <map>

std::string WidgetUtf8(const char *text) {
    if (!text)
        return std::string();
    // The engine shows no more than its bound; converting all of a huge
    // message first would cost more than showing it. Each byte of the locale's
    // text gives at least one of UTF-8, so the bound's worth of bytes is enough.
    const size_t enough = typeset::cMaxTextBytes + 8;
    // Counting stops one byte past the bound, so a huge text is never walked to its end, and a
    // result of enough + 1 means there is more than will be converted.
    size_t length = strnlen(text, enough + 1);
    if (length <= enough)
        return TitleInUTF8(text);
    return TitleInUTF8(std::string(text, enough).c_str());
}

typeset::Face WidgetFace(const char *faceName, const char *faceSize, bool bold) {
    // A null size and one that atof cannot read both reach FaceFor as 0 points.
    double points = faceSize ? atof(faceSize) : 0;
    return typeset::FaceFor(faceName ? faceName : "", points, bold);
}

namespace {

// A pixel of the widget's colour map as 0xRRGGBB.
std::uint32_t PixelRgb(Widget w, Pixel pixel) {
    // XQueryColor waits on the X server, so each answer is kept for later draws. The colour map is
    // part of the key because the same pixel can be another colour in another map.
    static std::map<std::pair<Colormap, Pixel>, std::uint32_t> known;
    Colormap colormap = w->core.colormap;
    auto key = std::make_pair(colormap, pixel);
    auto found = known.find(key);
    if (found != known.end())
        return found->second;
    XColor c{};
    c.pixel = pixel;
    XQueryColor(XtDisplay(w), colormap, &c);
    // X gives 16 bits a channel and the high byte is kept: red 0xffff, green 0x8000, blue 0 become
    // 0xff8000.
    std::uint32_t rgb =
        static_cast<std::uint32_t>((c.red >> 8) << 16 | (c.green >> 8) << 8 | (c.blue >> 8));
    known[key] = rgb;
    return rgb;
}

std::uint32_t Blend(std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    // Each channel is averaged apart so that no carry spills into its neighbour: 0xff0000 with
    // 0x0000ff gives 0x7f007f, the halves rounded down.
    for (int shift = 0; shift <= 16; shift += 8)
        out |= ((((a >> shift) & 0xff) + ((b >> shift) & 0xff)) / 2) << shift;
    return out;
}

} // namespace

void DrawBlock(Widget w, const typeset::TextBlock &block, int x, int y, Pixel colour,
               const typeset::Box &clip, bool dimmed) {
    // An unrealized widget has no window yet to draw on.
    if (!XtIsRealized(w))
        return;
    std::uint32_t rgb = PixelRgb(w, colour);
    if (dimmed)
        rgb = Blend(rgb, PixelRgb(w, w->core.background_pixel));
    Visual *visual = DefaultVisualOfScreen(XtScreen(w));
    block.Draw(XtDisplay(w), XtWindow(w), visual, w->core.width, w->core.height, x, y, rgb, clip);
}

bool RightToLeftLanguage(const char *locale) {
    if (!locale)
        return false;
    static const char *const rtl[] = {"ar", "fa", "he", "iw", "ur",  "yi",
                                      "ps", "sd", "ug", "dv", "ckb", "syr"};
    // The language ends at the territory, codeset or modifier: "he_IL.UTF-8" gives n = 2.
    size_t n = strcspn(locale, "_.@:");
    // The lengths must match too, or "arn" would pass for "ar". The comparison is case-sensitive.
    for (const char *l : rtl)
        if (strlen(l) == n && strncmp(locale, l, n) == 0)
            return true;
    return false;
}

bool RightToLeftLocale() {
    // -1 means not yet worked out. The environment is read on the first call only, so later
    // changes to it have no effect.
    static int known = -1;
    if (known < 0) {
        // The first set of these names the language of the person's messages.
        const char *locale = nullptr;
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char *v = getenv(name);
            // A variable set to nothing counts as unset, and the next name is tried.
            if (v && *v) {
                locale = v;
                break;
            }
        }
        known = RightToLeftLanguage(locale) ? 1 : 0;
    }
    return known == 1;
}

// Call this before the class's first widget is created, since Xt replaces the XtInherit values
// with the superclass's methods when it initializes the class. Fields not assigned here, such as
// the actions, keep what the record already holds.
void FillTextWidgetClass(CoreClassPart &core, WidgetClass super, const char *name,
                         Cardinal widgetSize, const TextWidgetMethods &m) {
    core.superclass = super;
    core.class_name = const_cast<char *>(name);
    core.widget_size = widgetSize;
    core.initialize = m.initialize;
    core.realize = m.realize ? m.realize : XtInheritRealize;
    core.resources = m.resources;
    core.num_resources = m.resourceCount;
    core.xrm_class = NULLQUARK;
    core.compress_motion = True;
    core.compress_exposure = XtExposeCompressMultiple;
    core.compress_enterleave = True;
    core.destroy = m.destroy;
    core.resize = m.resize ? m.resize : XtInheritResize;
    // Unlike realize and resize, a null here is not replaced by the inherited method.
    core.expose = m.expose;
    core.set_values = m.setValues;
    core.set_values_almost = XtInheritSetValuesAlmost;
    core.version = XtVersion;
    core.tm_table = XtInheritTranslations;
    core.query_geometry = XtInheritQueryGeometry;
    core.display_accelerator = XtInheritDisplayAccelerator;
}
