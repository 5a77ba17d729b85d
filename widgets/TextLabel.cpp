// Label and Command subclasses that lay their label out with the engine and
// draw it themselves; the toolkit still draws the rest of the widget.

#include "widgets/TextLabel.h"

#include "widgets/WidgetText.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/CommandP.h>
#include <X11/Xaw/LabelP.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

// Puts engine-drawn text into the toolkit's label and button widgets. LayOut measures the label
// and stores its size in the toolkit's own fields, from which the class's resize procedure works
// out where the label goes; TextX and Redisplay then read that position. The order is therefore
// layout, widget size, resize, both at creation and on a change. One set of methods serves both
// classes, with FaceOf finding the added fields in whichever record the widget has.
struct FacePart {
    String faceName;
    String faceSize;
    typeset::TextBlock *block;
    // The label as last laid out: the toolkit frees the old label before a
    // new copy, which may then take the same address.
    std::string *laidOut;
};

// The parts follow the superclass order the toolkit expects, with the added one last.
struct TextLabelRec {
    CorePart core;
    SimplePart simple;
    LabelPart label;
    FacePart face;
};

// The command part pushes face to another offset than in TextLabelRec, so neither record can stand
// in for the other.
struct TextCommandRec {
    CorePart core;
    SimplePart simple;
    LabelPart label;
    CommandPart command;
    FacePart face;
};

// Commands are labels too, so the narrower class is tested and whatever else arrives is taken for
// a TextLabelRec without a check.
FacePart &FaceOf(Widget w) {
    if (XtIsSubclass(w, commandWidgetClass))
        return reinterpret_cast<TextCommandRec *>(w)->face;
    return reinterpret_cast<TextLabelRec *>(w)->face;
}

// One cast serves both records, as the label part lies at the same offset in each.
LabelPart &LabelOf(Widget w) {
    return reinterpret_cast<LabelWidget>(w)->label;
}

// A separate array for each record type, because the offsets differ. It is static since the class
// record goes on pointing to it.
template <typename Rec> XtResource *Resources() {
    static XtResource resources[] = {
        {const_cast<char *>("faceName"), const_cast<char *>("FaceName"), XtRString, sizeof(String),
         offsetof(Rec, face.faceName), XtRString, nullptr},
        {const_cast<char *>("faceSize"), const_cast<char *>("FaceSize"), XtRString, sizeof(String),
         offsetof(Rec, face.faceSize), XtRString, nullptr},
    };
    return resources;
}

// Buttons stand out from the text around them, as their bold core fonts did.
bool Bold(Widget w) {
    return XtIsSubclass(w, commandWidgetClass);
}

// A bitmap 16 wide with an internal width of 4 puts the text at 4 + 16 + 4 = 24; without a bitmap
// it starts at 4.
int LeftEdge(Widget w) {
    const LabelPart &l = LabelOf(w);
    return l.internal_width + (l.left_bitmap && l.lbm_width ? l.lbm_width + l.internal_width : 0);
}

void LayOut(Widget w) {
    FacePart &f = FaceOf(w);
    LabelPart &l = LabelOf(w);
    *f.laidOut = l.label ? l.label : "";
    f.block->Set(WidgetUtf8(l.label), WidgetFace(f.faceName, f.faceSize, Bold(w)));
    // Replaces the size the toolkit measured with its core font; the preferred sizes and the
    // label's placement are computed from these fields.
    l.label_width = static_cast<Dimension>(f.block->Width());
    l.label_height = static_cast<Dimension>(f.block->Height());
}

// Text 50 wide, no bitmap and an internal width of 4 give 4 + 50 + 4 = 58.
Dimension PreferredWidth(Widget w) {
    return static_cast<Dimension>(LabelOf(w).label_width + LeftEdge(w) + LabelOf(w).internal_width);
}

Dimension PreferredHeight(Widget w) {
    return static_cast<Dimension>(LabelOf(w).label_height + 2 * LabelOf(w).internal_height);
}

void Initialize(Widget request, Widget w, ArgList, Cardinal *) {
    FaceOf(w).block = new typeset::TextBlock;
    FaceOf(w).laidOut = new std::string;
    LayOut(w);
    // Looks at the request, because the superclass has already put a size of its own into w. Zero
    // there means that the creator left the size open.
    if (request->core.width == 0)
        w->core.width = PreferredWidth(w);
    if (request->core.height == 0)
        w->core.height = PreferredHeight(w);
    (*XtClass(w)->core_class.resize)(w);
}

Boolean SetValues(Widget current, Widget request, Widget w, ArgList args, Cardinal *count) {
    const FacePart &was = FaceOf(current);
    FacePart &f = FaceOf(w);
    const char *label = LabelOf(w).label ? LabelOf(w).label : "";
    // The label is compared by content, the face strings by address.
    bool relayout = *f.laidOut != label || was.faceName != f.faceName || was.faceSize != f.faceSize;
    // The toolkit combines the answers of the whole class chain, so False does not cancel a redraw
    // the superclass asked for.
    if (!relayout)
        return False;
    bool widthGiven = false, heightGiven = false;
    // A caller may name the width it already has, which comparing sizes would not reveal; naming
    // it is enough to keep it from being replaced.
    for (Cardinal i = 0; i < *count; i++) {
        widthGiven |= strcmp(args[i].name, XtNwidth) == 0;
        heightGiven |= strcmp(args[i].name, XtNheight) == 0;
    }
    LayOut(w);
    if (LabelOf(w).resize) {
        // The size follows the text only if the resize resource allows it and this call did not
        // set that dimension.
        if (!widthGiven && current->core.width == request->core.width)
            w->core.width = PreferredWidth(w);
        if (!heightGiven && current->core.height == request->core.height)
            w->core.height = PreferredHeight(w);
    }
    // Placed in the size it has now: the parent may refuse the new one, and
    // the toolkit calls resize again only when it grants it.
    Dimension width = w->core.width, height = w->core.height;
    w->core.width = current->core.width;
    w->core.height = current->core.height;
    (*XtClass(w)->core_class.resize)(w);
    // Put back so that the toolkit sees the difference from the current size and asks the parent
    // for it.
    w->core.width = width;
    w->core.height = height;
    return True;
}

void Destroy(Widget w) {
    delete FaceOf(w).block;
    FaceOf(w).block = nullptr;
    delete FaceOf(w).laidOut;
    FaceOf(w).laidOut = nullptr;
}

int TextX(Widget w) {
    const LabelPart &l = LabelOf(w);
    // Left-justified text of a right-to-left language starts at the right.
    if (FaceOf(w).block->RightToLeft() && l.justify == XtJustifyLeft)
        return static_cast<int>(w->core.width) - l.label_x - l.label_width;
    return l.label_x;
}

void Redisplay(Widget w, XEvent *event, Region region) {
    LabelPart &l = LabelOf(w);
    // The toolkit draws the frame, the pressed look and any bitmap; the text is ours.
    Dimension length = l.label_len;
    // With a length of zero the superclass draws no characters. The real length has to return
    // afterwards, as the field belongs to the toolkit.
    l.label_len = 0;
    (*XtClass(w)->core_class.superclass->core_class.expose)(w, event, region);
    l.label_len = length;
    const typeset::TextBlock &block = *FaceOf(w).block;
    int x = TextX(w);
    typeset::Box all{0, 0, w->core.width, w->core.height};
    DrawBlock(w, block, x, l.label_y, l.foreground, all, !XtIsSensitive(w));
}

template <typename ClassRec, typename Rec>
void FillClass(ClassRec &c, WidgetClass super, const char *name) {
    // The 2 is the number of entries in Resources and must change with them.
    FillTextWidgetClass(
        c.core_class, super, name, sizeof(Rec),
        {Initialize, nullptr, Destroy, nullptr, Redisplay, SetValues, Resources<Rec>(), 2});
    c.simple_class.change_sensitive = XtInheritChangeSensitive;
}

// No class fields are added, so the toolkit's own class record type is large enough.
LabelClassRec MakeLabelClass() {
    LabelClassRec c{};
    FillClass<LabelClassRec, TextLabelRec>(c, labelWidgetClass, "Label");
    return c;
}

CommandClassRec MakeCommandClass() {
    CommandClassRec c{};
    FillClass<CommandClassRec, TextCommandRec>(c, commandWidgetClass, "Command");
    return c;
}

LabelClassRec textLabelClassRec = MakeLabelClass();
CommandClassRec textCommandClassRec = MakeCommandClass();

} // namespace

WidgetClass textLabelWidgetClass = reinterpret_cast<WidgetClass>(&textLabelClassRec);
WidgetClass textCommandWidgetClass = reinterpret_cast<WidgetClass>(&textCommandClassRec);

const typeset::TextBlock *LabelBlock(Widget w) {
    // A plain toolkit label fails this test; it has no face part, and FaceOf would read beyond its
    // record.
    if (!w || !(XtIsSubclass(w, textLabelWidgetClass) || XtIsSubclass(w, textCommandWidgetClass)))
        return nullptr;
    return FaceOf(w).block;
}

void LabelOrigin(Widget w, int *x, int *y) {
    *x = *y = 0;
    // LabelBlock doubles as the class check, so other widgets and null report 0, 0.
    if (!LabelBlock(w))
        return;
    *x = TextX(w);
    *y = LabelOf(w).label_y;
}
