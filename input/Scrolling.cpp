// The mouse wheel and the paging keys over the message texts and the remind
// list, and the scroll bars' bindings.

#include "input/Scrolling.h"

#include "widgets/MessageView.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/ListP.h>
#include <X11/Xaw/Scrollbar.h>

#include <cstdint>
#include <cstring>

namespace {

// Turns wheel clicks and paging keys into movement of a message view or of a list inside its
// viewport, and rebinds scroll bar drags. Wheel events reach ScrollText or ScrollList through
// translations that carry one word, which StepOf converts to a Step; ScrollTextByKey enters
// ScrollText directly with the same kind of word. The message view is moved by ScrollMessage, the
// list by calling its viewport's scroll bar callbacks. The actions are registered before the
// translations that name them are installed.
const char scrollbarTranslations[] =
    "#override\n"
    "\t\t<Btn1Down>: StartScroll(Continuous) MoveThumb() NotifyThumb()\n"
    "\t\t<Btn3Down>: StartScroll(Continuous) MoveThumb() NotifyThumb()\n"
    "\t\t<Btn1Motion>: MoveThumb() NotifyThumb()\n"
    "\t\t<Btn3Motion>: MoveThumb() NotifyThumb()\n";

// Lines a wheel step moves, as most desktops do.
const int cWheelLines = 3;

// Shift turns the wheel sideways; the message wraps and the list is never
// wider than its viewport, so neither scrolls sideways and such steps do
// nothing there. No keys here: the window's shell takes them all and pages
// the text through ScrollTextByKey.
const char textTranslations[] = "#override\n"
                                "<Btn4Down>: ScrollText(up)\n"
                                "<Btn5Down>: ScrollText(down)\n";

const char listTranslations[] = "#override\n"
                                "<Btn4Down>: ScrollList(up)\n"
                                "<Btn5Down>: ScrollList(down)\n";

// Unknown stands for a missing or unrecognized word; both actions ignore it, as they do any step
// they have no case for.
enum class Step { Up, Down, Left, Right, PageUp, PageDown, Home, End, Unknown };

// Needs exactly one parameter. The word alone gives the direction, and Shift on a wheel click then
// turns it: "up" becomes Left, "down" becomes Right.
Step StepOf(XEvent *event, String *params, Cardinal *count) {
    if (!count || *count != 1)
        return Step::Unknown;
    static const struct {
        const char *name;
        Step step;
    } names[] = {{"up", Step::Up},       {"down", Step::Down},     {"left", Step::Left},
                 {"right", Step::Right}, {"pageup", Step::PageUp}, {"pagedown", Step::PageDown},
                 {"home", Step::Home},   {"end", Step::End}};
    Step step = Step::Unknown;
    for (const auto &n : names)
        if (strcmp(params[0], n.name) == 0)
            step = n.step;
    // XEvent is a union, so the type is tested before xbutton is read. A step that comes from a
    // key therefore stays vertical even with Shift held.
    bool shifted = event && event->type == ButtonPress && (event->xbutton.state & ShiftMask);
    if (shifted && step == Step::Up)
        return Step::Left;
    if (shifted && step == Step::Down)
        return Step::Right;
    return step;
}

// The class test guards the ScrollMessage calls, which are meant for a message view. A wheel click
// moves cWheelLines lines, while page and end steps leave the amount to ScrollMessage.
void ScrollText(Widget w, XEvent *event, String *params, Cardinal *count) {
    if (!XtIsRealized(w) || !XtIsSubclass(w, messageViewWidgetClass))
        return;
    switch (StepOf(event, params, count)) {
    case Step::Down:
        ScrollMessage(w, ScrollStep::LineDown, cWheelLines);
        break;
    case Step::Up:
        ScrollMessage(w, ScrollStep::LineUp, cWheelLines);
        break;
    case Step::PageDown:
        ScrollMessage(w, ScrollStep::PageDown);
        break;
    case Step::PageUp:
        ScrollMessage(w, ScrollStep::PageUp);
        break;
    case Step::Home:
        ScrollMessage(w, ScrollStep::Start);
        break;
    case Step::End:
        ScrollMessage(w, ScrollStep::End);
        break;
    default:
        break;
    }
}

// The viewport moves its child by the pixels its scroll bar reports and keeps
// it inside its bounds, so a step never goes past either end.
void ScrollViewport(Widget viewport, const char *bar, int pixels) {
    // A viewport may have no bar in that direction; the step is then dropped.
    Widget scrollbar = XtNameToWidget(viewport, bar);
    // scrollProc takes the pixel count itself in the pointer argument, not an address. Going
    // through intptr_t keeps the sign, so -18 still scrolls back by 18 pixels.
    if (scrollbar)
        XtCallCallbacks(scrollbar, XtNscrollProc, reinterpret_cast<XtPointer>(intptr_t{pixels}));
}

void ScrollList(Widget w, XEvent *event, String *params, Cardinal *count) {
    Widget viewport = XtParent(w);
    if (!XtIsSubclass(w, listWidgetClass) || !viewport)
        return;
    // The row height comes from the widget's private record, so this cast depends on the class
    // test above. With rows 18 pixels high, down sends 18 and up sends -18.
    int entry = reinterpret_cast<ListWidget>(w)->list.row_height;
    switch (StepOf(event, params, count)) {
    case Step::Down:
        ScrollViewport(viewport, "vertical", entry);
        break;
    case Step::Up:
        ScrollViewport(viewport, "vertical", -entry);
        break;
    case Step::Right:
        ScrollViewport(viewport, "horizontal", entry);
        break;
    case Step::Left:
        ScrollViewport(viewport, "horizontal", -entry);
        break;
    default:
        break;
    }
}

XtActionsRec scrollActions[] = {
    {const_cast<char *>("ScrollText"), ScrollText},
    {const_cast<char *>("ScrollList"), ScrollList},
};

// Remembers the last application context, so further widgets of that context do not register the
// table again; a different context gets its own registration.
void AddScrollActions(Widget w) {
    static XtAppContext added = nullptr;
    XtAppContext app = XtWidgetToApplicationContext(w);
    if (added == app)
        return;
    added = app;
    XtAppAddActions(app, scrollActions, XtNumber(scrollActions));
}

} // namespace

void AddTextReading(Widget text) {
    if (!text)
        return;
    AddScrollActions(text);
    // Overriding replaces the bindings of the listed events alone; the widget's others stay in
    // force.
    XtOverrideTranslations(text, XtParseTranslationTable(textTranslations));
}

void AddListWheel(Widget list) {
    if (!list)
        return;
    AddScrollActions(list);
    XtOverrideTranslations(list, XtParseTranslationTable(listTranslations));
}

void ScrollTextByKey(Widget text, XEvent *event, const char *step) {
    if (!text || !step)
        return;
    // Xt's String is not const, hence the cast; StepOf only compares the word and never writes to
    // it.
    String params[] = {const_cast<char *>(step)};
    Cardinal count = 1;
    ScrollText(text, event, params, &count);
}

void OverrideScrollbarTranslations(Widget scrollbar) {
    if (scrollbar)
        XtOverrideTranslations(scrollbar, XtParseTranslationTable(scrollbarTranslations));
}

// OverrideScrollbarTranslations ignores null, so the result of MessageScrollbar needs no test
// here.
void OverrideTextScrollbarTranslations(Widget text) {
    OverrideScrollbarTranslations(MessageScrollbar(text));
}

// Turns the selected row into a fraction of the list's length and has the viewport jump there.
// Without a selection or a vertical bar the view stays where it is.
void ScrollListToCurrent(Widget viewport, Widget list) {
    XawListReturnStruct *current = XawListShowCurrent(list);
    if (!current)
        return;
    // The returned structure belongs to the caller, so the index is copied out before it is freed.
    int selected = current->list_index;
    XtFree(reinterpret_cast<char *>(current));
    if (selected == XAW_LIST_NONE)
        return;
    int count = 1;
    XtVaGetValues(list, XtNnumberStrings, &count, nullptr);
    Widget scrollbar = XtNameToWidget(viewport, "vertical");
    if (!scrollbar)
        return;
    // Row 6 of 24 gives 0.25, which asks for that row at the top of the view. jumpProc takes the
    // address of the float, unlike scrollProc, which takes its value in the pointer.
    float top = static_cast<float>(selected) / count;
    XtCallCallbacks(scrollbar, XtNjumpProc, &top);
}
