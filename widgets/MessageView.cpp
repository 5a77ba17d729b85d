// The message widget: a composite holding its scroll bar, drawing the laid-out
// text at a scroll position of whole lines.

#include "widgets/MessageView.h"

#include "widgets/WidgetText.h"

#include <X11/IntrinsicP.h>
// After the Intrinsics, whose types it uses.
#include <X11/CompositeP.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Scrollbar.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Wraps a text to the widget's width, draws it from a top line counted in whole lines and keeps a
// child scroll bar in step. LayOut fills the block from text, face and width, and the line
// arithmetic reads that block. ScrollMessage and the bar's callbacks meet in ShowFrom, which
// limits the top line, moves the thumb and clears the text area, so that the resulting Expose
// event brings Redisplay. Initialize has to make the block before lines are read, and the bar
// before the first layout, because the bar's width narrows the text.
struct ViewPart {
    String text;
    Pixel foreground;
    String faceName;
    String faceSize;
    Position leftMargin, rightMargin, topMargin, bottomMargin;
    Widget bar;
    typeset::TextBlock *block;
    int laidOutWidth;
    int top; // first line shown
};

// The toolkit reaches the core and composite parts at fixed offsets, so they stay first and in
// superclass order; new fields belong in the view part.
struct MessageViewRec {
    CorePart core;
    CompositePart composite;
    ViewPart view;
};

struct MessageViewClassRec {
    CoreClassPart core_class;
    CompositeClassPart composite_class;
};

// An unchecked cast: the public functions test with IsView before they come here.
ViewPart &ViewOf(Widget w) {
    return reinterpret_cast<MessageViewRec *>(w)->view;
}

#define OFFSET(field) offsetof(MessageViewRec, view.field)
// Offsets count from the start of the whole record, not of the view part. The four margins share
// one class, so a single "Margin" resource sets them all, and XtRImmediate takes the default from
// the pointer value itself.
XtResource cResources[] = {
    {const_cast<char *>(XtNstring), const_cast<char *>(XtCString), XtRString, sizeof(String),
     OFFSET(text), XtRString, nullptr},
    {const_cast<char *>(XtNforeground), const_cast<char *>(XtCForeground), XtRPixel, sizeof(Pixel),
     OFFSET(foreground), XtRString, const_cast<char *>(XtDefaultForeground)},
    {const_cast<char *>("faceName"), const_cast<char *>("FaceName"), XtRString, sizeof(String),
     OFFSET(faceName), XtRString, nullptr},
    {const_cast<char *>("faceSize"), const_cast<char *>("FaceSize"), XtRString, sizeof(String),
     OFFSET(faceSize), XtRString, nullptr},
    // The toolkit text widget's margins, and its defaults.
    {const_cast<char *>("leftMargin"), const_cast<char *>("Margin"), XtRPosition, sizeof(Position),
     OFFSET(leftMargin), XtRImmediate, reinterpret_cast<XtPointer>(2)},
    {const_cast<char *>("rightMargin"), const_cast<char *>("Margin"), XtRPosition, sizeof(Position),
     OFFSET(rightMargin), XtRImmediate, reinterpret_cast<XtPointer>(4)},
    {const_cast<char *>("topMargin"), const_cast<char *>("Margin"), XtRPosition, sizeof(Position),
     OFFSET(topMargin), XtRImmediate, reinterpret_cast<XtPointer>(2)},
    {const_cast<char *>("bottomMargin"), const_cast<char *>("Margin"), XtRPosition,
     sizeof(Position), OFFSET(bottomMargin), XtRImmediate, reinterpret_cast<XtPointer>(2)},
};
#undef OFFSET

// One border only, since PlaceBar pushes the outer one beyond the widget's edge: a bar 14 wide
// with border 1 covers 15 pixels. Zero until the bar exists.
int BarWidth(Widget w) {
    Widget bar = ViewOf(w).bar;
    return bar ? bar->core.width + bar->core.border_width : 0;
}

// The rectangle the text is drawn in.
typeset::Box TextArea(Widget w) {
    const ViewPart &v = ViewOf(w);
    // In a left-to-right locale a widget 100 wide with a 15 pixel bar and margins 2 and 4 gives
    // left 17, right 96 and so 79 pixels of text.
    int left = v.leftMargin + (RightToLeftLocale() ? 0 : BarWidth(w));
    int right =
        static_cast<int>(w->core.width) - v.rightMargin - (RightToLeftLocale() ? BarWidth(w) : 0);
    int bottom = static_cast<int>(w->core.height) - v.bottomMargin;
    // Never below 1, even when the bar and margins leave no room, so the layout always gets a
    // positive width.
    return {left, v.topMargin, std::max(right - left, 1), std::max(bottom - v.topMargin, 1)};
}

const std::vector<typeset::Line> &LinesOf(Widget w) {
    return ViewOf(w).block->Lines();
}

// Out-of-range indexes are clamped, so a top line left over from a longer text still gives a
// position.
int LineTop(Widget w, int line) {
    const auto &lines = LinesOf(w);
    if (lines.empty())
        return 0;
    return lines[static_cast<size_t>(std::clamp<int>(line, 0, static_cast<int>(lines.size()) - 1))]
        .y;
}

bool EndShownFrom(Widget w, int top) {
    const auto &lines = LinesOf(w);
    if (lines.empty())
        return true;
    const typeset::Line &last = lines.back();
    return last.y + last.height - LineTop(w, top) <= TextArea(w).height;
}

// The first line from which the whole end is shown.
int LastTop(Widget w) {
    int top = 0;
    int count = static_cast<int>(LinesOf(w).size());
    // Halving: shown-ness only grows with the top line.
    int lo = 0, hi = std::max(count - 1, 0);
    // Ten lines of 20 pixels in an area of 90: mid 4 fails, 7 and 6 pass, 5 fails, and the answer
    // is 6. The last index is never tested, so when even the last line is too tall the search
    // still ends on it.
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (EndShownFrom(w, mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    top = lo;
    return top;
}

// Counts whole lines only; the result is 0 when the top line alone is taller than the area.
int ShownLines(Widget w) {
    const auto &lines = LinesOf(w);
    int top = ViewOf(w).top, shown = 0;
    int base = LineTop(w, top), height = TextArea(w).height;
    for (size_t i = static_cast<size_t>(top); i < lines.size(); i++) {
        if (lines[i].y + lines[i].height - base > height)
            break;
        shown++;
    }
    return shown;
}

void UpdateThumb(Widget w) {
    ViewPart &v = ViewOf(w);
    if (!v.bar)
        return;
    // At least 1, because an empty block's height would otherwise divide by zero. For a block 200
    // high, an area of 90 and a top line at 60, the thumb starts at 0.3 and spans 0.45.
    int total = std::max(v.block->Height(), 1);
    float top = static_cast<float>(LineTop(w, v.top)) / static_cast<float>(total);
    float shown =
        std::min(1.0f, static_cast<float>(TextArea(w).height) / static_cast<float>(total));
    XawScrollbarSetThumb(v.bar, top, shown);
}

void Redraw(Widget w) {
    if (XtIsRealized(w)) {
        typeset::Box a = TextArea(w);
        // True asks the server for an Expose event, so the drawing itself stays in Redisplay. The
        // full height is cleared to take in the margins above and below the text.
        XClearArea(XtDisplay(w), XtWindow(w), a.x, 0, static_cast<unsigned>(a.width),
                   w->core.height, True);
    }
}

void ShowFrom(Widget w, int top) {
    ViewPart &v = ViewOf(w);
    top = std::clamp(top, 0, LastTop(w));
    // An unchanged line costs no repaint, but leaves the thumb alone too, which is why Jumped
    // updates it again.
    if (top == v.top)
        return;
    v.top = top;
    UpdateThumb(w);
    Redraw(w);
}

void LayOut(Widget w) {
    ViewPart &v = ViewOf(w);
    typeset::Box a = TextArea(w);
    // Kept so that Resize can tell whether the lines must be broken anew.
    v.laidOutWidth = a.width;
    v.block->Set(WidgetUtf8(v.text), WidgetFace(v.faceName, v.faceSize), a.width);
    // Only after Set, since LastTop reads the new lines. Moving the thumb and repainting are left
    // to the caller.
    v.top = std::clamp(v.top, 0, LastTop(w));
}

void PlaceBar(Widget w) {
    Widget bar = ViewOf(w).bar;
    if (!bar)
        return;
    Dimension bw = bar->core.border_width;
    // Right-to-left with width 100, bar 14 and border 1 gives x 85: the bar's inside ends at 100
    // and its right border falls outside. On the left, x is -1 for the same effect.
    int x = RightToLeftLocale() ? static_cast<int>(w->core.width) - bar->core.width - bw : -bw;
    XtConfigureWidget(bar, static_cast<Position>(x), static_cast<Position>(-bw), bar->core.width,
                      std::max<Dimension>(w->core.height, 1), bw);
}

// The bar's own callbacks: a drag or a click of the bindings jumps to a fraction.
void Jumped(Widget, XtPointer client, XtPointer call) {
    Widget w = static_cast<Widget>(client);
    float fraction = *static_cast<float *>(call);
    const auto &lines = LinesOf(w);
    int y = static_cast<int>(fraction * static_cast<float>(ViewOf(w).block->Height()));
    int line = 0;
    while (static_cast<size_t>(line + 1) < lines.size() &&
           lines[static_cast<size_t>(line + 1)].y <= y)
        line++;
    ShowFrom(w, line);
    // The bar has already moved its thumb to the pointer; this snaps it to the start of a line
    // even when ShowFrom found nothing to change.
    UpdateThumb(w);
}

void Scrolled(Widget, XtPointer client, XtPointer call) {
    Widget w = static_cast<Widget>(client);
    // Here the pixel count is the pointer value itself, whereas the jump callback gets a pointer
    // to a float.
    auto pixels = static_cast<int>(reinterpret_cast<intptr_t>(call));
    const auto &lines = LinesOf(w);
    int lineHeight = lines.empty() ? 1 : std::max(lines.front().height, 1);
    // 50 pixels over lines of 20 make two lines, and a smaller movement still makes one. The first
    // line's height stands for all of them.
    int count = std::max(std::abs(pixels) / lineHeight, 1);
    ScrollMessage(w, pixels > 0 ? ScrollStep::LineDown : ScrollStep::LineUp, count);
}

void Initialize(Widget, Widget w, ArgList, Cardinal *) {
    ViewPart &v = ViewOf(w);
    v.block = new typeset::TextBlock;
    v.top = 0;
    v.bar = nullptr;
    // X refuses windows of zero width or height.
    if (w->core.width == 0)
        w->core.width = 100;
    if (w->core.height == 0)
        w->core.height = 100;
    Arg args[2];
    XtSetArg(args[0], XtNorientation, XtorientVertical);
    XtSetArg(args[1], XtNheight, w->core.height);
    // The toolkit destroys this child along with its parent, so Destroy frees just the block.
    v.bar = XtCreateManagedWidget("vScrollbar", scrollbarWidgetClass, w, args, 2);
    XtAddCallback(v.bar, XtNjumpProc, Jumped, w);
    XtAddCallback(v.bar, XtNscrollProc, Scrolled, w);
    LayOut(w);
    PlaceBar(w);
    UpdateThumb(w);
}

void Destroy(Widget w) {
    delete ViewOf(w).block;
    ViewOf(w).block = nullptr;
}

void Resize(Widget w) {
    PlaceBar(w);
    if (TextArea(w).width != ViewOf(w).laidOutWidth)
        LayOut(w);
    ViewOf(w).top = std::clamp(ViewOf(w).top, 0, LastTop(w));
    UpdateThumb(w);
}

void Redisplay(Widget w, XEvent *, Region) {
    if (!XtIsRealized(w))
        return;
    const ViewPart &v = ViewOf(w);
    typeset::Box a = TextArea(w);
    // The whole block is shifted up by the top line's position: with a margin of 2 and the top
    // line at 60 it starts at -58, which puts that line at 2.
    DrawBlock(w, *v.block, a.x, a.y - LineTop(w, v.top), v.foreground, a);
}

Boolean SetValues(Widget current, Widget, Widget w, ArgList, Cardinal *) {
    const ViewPart &was = ViewOf(current);
    ViewPart &v = ViewOf(w);
    // Strings are compared by address. Both records hold the same block pointer, so laying out the
    // new one changes what the old one sees as well.
    if (was.text != v.text || was.faceName != v.faceName || was.faceSize != v.faceSize ||
        was.leftMargin != v.leftMargin || was.rightMargin != v.rightMargin) {
        // New text starts at its beginning; a new face or margin keeps the line index, within the
        // new limit.
        if (was.text != v.text)
            v.top = 0;
        LayOut(w);
        UpdateThumb(w);
        return True;
    }
    return was.foreground != v.foreground || was.topMargin != v.topMargin ||
           was.bottomMargin != v.bottomMargin;
}

// Refuses what the bar asks for; its place comes from PlaceBar, whose XtConfigureWidget call does
// not ask here.
XtGeometryResult GeometryManager(Widget, XtWidgetGeometry *, XtWidgetGeometry *) {
    return XtGeometryNo;
}

void ChangeManaged(Widget w) {
    PlaceBar(w);
}

MessageViewClassRec MakeClass() {
    MessageViewClassRec c{};
    FillTextWidgetClass(c.core_class, compositeWidgetClass, "Text", sizeof(MessageViewRec),
                        {Initialize, nullptr, Destroy, Resize, Redisplay, SetValues, cResources,
                         XtNumber(cResources)});
    // No keys or buttons of its own: the window's key map and the wheel's
    // bindings are added from outside.
    c.core_class.tm_table = nullptr;
    // Without this procedure the toolkit takes the current size as the preferred one.
    c.core_class.query_geometry = nullptr;
    c.composite_class.geometry_manager = GeometryManager;
    c.composite_class.change_managed = ChangeManaged;
    // These tokens are replaced by the superclass's procedures when the class is initialised.
    c.composite_class.insert_child = XtInheritInsertChild;
    c.composite_class.delete_child = XtInheritDeleteChild;
    return c;
}

MessageViewClassRec messageViewClassRec = MakeClass();

bool IsView(Widget w) {
    return w && XtIsSubclass(w, messageViewWidgetClass);
}

} // namespace

WidgetClass messageViewWidgetClass = reinterpret_cast<WidgetClass>(&messageViewClassRec);

void ScrollMessage(Widget view, ScrollStep step, int count) {
    if (!IsView(view))
        return;
    ViewPart &v = ViewOf(view);
    // A page keeps one line of the old view: four whole lines shown move by three, and a very low
    // window still moves by one.
    int page = std::max(ShownLines(view) - 1, 1);
    switch (step) {
    case ScrollStep::LineDown:
        // With the end in view the top line stays. Otherwise ShowFrom cuts an overshoot: 3 plus 5
        // stops at 6 if that is the last top line.
        ShowFrom(view, EndShownFrom(view, v.top) ? v.top : v.top + count);
        break;
    case ScrollStep::LineUp:
        ShowFrom(view, v.top - count);
        break;
    case ScrollStep::PageDown:
        ShowFrom(view, EndShownFrom(view, v.top) ? v.top : v.top + page * count);
        break;
    case ScrollStep::PageUp:
        ShowFrom(view, v.top - page * count);
        break;
    case ScrollStep::Start:
        ShowFrom(view, 0);
        break;
    case ScrollStep::End:
        ShowFrom(view, LastTop(view));
        break;
    }
}

int FirstShownLine(Widget view) {
    return IsView(view) ? ViewOf(view).top : 0;
}

// Anything that is not a message view counts as fully shown.
bool EndShown(Widget view) {
    return !IsView(view) || EndShownFrom(view, ViewOf(view).top);
}

// The widget keeps ownership: the pointer ends with it, and the contents change with each layout.
const typeset::TextBlock *MessageBlock(Widget view) {
    return IsView(view) ? ViewOf(view).block : nullptr;
}

// Uses the same sum as Redisplay and has to stay in step with it; y turns negative once the text
// has scrolled past the top margin.
void MessageOrigin(Widget view, int *x, int *y) {
    typeset::Box a = IsView(view) ? TextArea(view) : typeset::Box{};
    *x = a.x;
    *y = a.y - (IsView(view) ? LineTop(view, ViewOf(view).top) : 0);
}

Widget MessageScrollbar(Widget view) {
    return IsView(view) ? ViewOf(view).bar : nullptr;
}
