// The remind row: the "remind" button and the list of delays beside it, the
// once-a-second trimming of the list and the remind answer.

#include "dialogs/RemindRow.h"

#include "accessibility/Accessibility.h"
#include "appearance/Scale.h"
#include "dialogs/DialogState.h"
#include "dialogs/DialogWindow.h"
#include "dialogs/RemindChoices.h"
#include "input/FocusManager.h"
#include "input/Scrolling.h"
#include "protocol/ExitCleanup.h"
#include "texts/Xlate.h"

#include "widgets/TextLabel.h"
#include "widgets/TextList.h"
#include "widgets/WidgetText.h"
#include <X11/IntrinsicP.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/ListP.h>
#include <X11/Xaw/Viewport.h>

#include <algorithm>

Widget buttonRemind = nullptr;
Widget remindListViewport = nullptr;
Widget remindList = nullptr;

namespace {

Stringy gImmediatelyLabel;
const char *gImmediatelyList[1];

// Unmanaging and managing again makes the form lay the widget out anew.
void Relayout(Widget w) {
    XtUnmanageChild(w);
    XtManageChild(w);
}

void ArmRemindListTimer() {
    XtAppAddTimeOut(app_context, 1000, RefreshRemindList, nullptr);
}

// One trimming step; false when trimming has ended.
bool TrimRemindList() {
    int s = --gSecondsToRemindCountdown;
    if (s == 0) {
        if (gDisableRemindAllowed)
            XtSetSensitive(buttonRemind, False);
        else
            ShowRemindImmediately();
        return false;
    }
    int n = RemindRowsToKeep(inRemindListCount, s);
    if (n == 0) {
        ShowRemindImmediately();
        return false;
    }
    if (n != inRemindListCount) {
        inRemindListCount = n;
        TextListChange(remindList, gRemindListStrings, n);
        remindIndex = ClampRemindIndex(remindIndex, n);
        Relayout(remindList);
        TextListHighlight(remindList, remindIndex);
        accessibility::ListRowsChanged(remindList, gRemindListStrings, n);
        ScrollListToCurrent(remindListViewport, remindList);
    }
    return true;
}

// Forty pixels hold two rows of the toolkit's own font, but the fonts of many
// languages are taller and would cut the second row; the viewport grows to the
// height the list itself asks for two rows: two rows and the margins above
// and below them.
void ShowTwoWholeRows() {
    const ListPart &list = reinterpret_cast<ListWidget>(remindList)->list;
    int twoRows = 2 * (list.row_height + list.internal_height);
    SetValue(remindListViewport, XtNheight, std::max(Scaled(40), twoRows));
}

} // namespace

void CreateRemindRow(Widget form, Widget above, Widget messageText, int remindTime) {
    static Stringy label;
    label = WidgetText("Remind Again", XlateRemindAgainLabel);
    WidgetArgs buttonArgs;
    buttonArgs.Set(XtNlabel, reinterpret_cast<XtArgVal>(static_cast<const char *>(label)))
        .Set(XtNfromVert, reinterpret_cast<XtArgVal>(above));
    buttonRemind = buttonArgs.CreateManaged("remind", textCommandWidgetClass, form);
    XtAddCallback(buttonRemind, XtNcallback, remind_command, nullptr);
    accessibility::Button(buttonRemind, label);

    WidgetArgs viewportArgs;
    viewportArgs.Set(XtNfromVert, reinterpret_cast<XtArgVal>(above))
        .Set(XtNheight, Scaled(40))
        .Set(XtNallowVert, True)
        .Set(XtNforceBars, True)
        // The scroll bar on the side the message's is on.
        .Set(XtNuseRight, RightToLeftLocale());
    // Managed once its height fits the list's rows: the form refuses a child's
    // later wish to grow.
    remindListViewport = XtCreateWidget("viewport", viewportWidgetClass, form, viewportArgs.List(),
                                        viewportArgs.Count());
    // The button's x reads 0 until the form's first layout; the shift moves
    // the list along when app-defaults move the button in.
    SetHorizDistance(remindListViewport, ShiftFromDefaultPlace(buttonRemind) +
                                             WidgetX(buttonRemind) + WidgetWidth(buttonRemind) +
                                             8 * WidgetBorderWidth(messageText));

    WidgetArgs listArgs;
    listArgs.Set(XtNlist, reinterpret_cast<XtArgVal>(gRemindListStrings))
        .Set(XtNnumberStrings, inRemindListCount)
        .Set(XtNdefaultColumns, 1);
    remindList = listArgs.CreateManaged("list", textListWidgetClass, remindListViewport);
    XtAddCallback(remindList, XtNcallback, remind_list_select, nullptr);
    SetListButton(remindList, buttonRemind);
    ShowTwoWholeRows();
    XtManageChild(remindListViewport);

    remindIndex = RemindIndexForSeconds(static_cast<unsigned int>(remindTime));
    TextListHighlight(remindList, remindIndex);
    accessibility::List(remindList, buttonRemind, gRemindListStrings, inRemindListCount);
    ArmRemindListTimer();
}

void WidenRemindViewport() {
    Widget scrollbar = XtNameToWidget(remindListViewport, "vertical");
    if (!scrollbar)
        return;
    Dimension width = WidgetWidth(scrollbar) + WidgetWidth(remindListViewport);
    XtUnmanageChild(remindListViewport);
    SetValue(remindListViewport, XtNwidth, width);
    XtManageChild(remindListViewport);
}

void FinishRemindRow() {
    OverrideScrollbarTranslations(XtNameToWidget(remindListViewport, "vertical"));
    ScrollListToCurrent(remindListViewport, remindList);
    AddListWheel(remindList);
}

void RefreshRemindList(XtPointer, XtIntervalId *) {
    if (gRemindImmediately || gSecondsToRemindCountdown == 0)
        return;
    bool more = false;
    Translate([&] { more = TrimRemindList(); });
    if (more)
        ArmRemindListTimer();
}

void ShowRemindImmediately() {
    static bool created = false;
    if (!created) {
        created = true;
        gImmediatelyLabel = WidgetText(cRemindImmediatelyText, XlateImmediatelyLabel);
        gImmediatelyList[0] = gImmediatelyLabel;
    }
    inRemindListCount = 1;
    remindIndex = 0;
    gRemindImmediately = true;
    TextListChange(remindList, gImmediatelyList, 1);
    Relayout(remindList);
    TextListHighlight(remindList, 0);
    accessibility::ListRowsChanged(remindList, gImmediatelyList, 1);
    ScrollListToCurrent(remindListViewport, remindList);
}

void remind_list_select(Widget, XtPointer, XtPointer call_data) {
    remindIndex = static_cast<XawListReturnStruct *>(call_data)->list_index;
}

void remind_command(Widget, XtPointer, XtPointer) {
    char line[32];
    ExitCleanup(0, RemindAnswerLine(line, sizeof line));
}

void Remind(Widget w, XEvent *, String *, Cardinal *) {
    remind_command(w, nullptr, nullptr);
}
