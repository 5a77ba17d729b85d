#pragma once

// The remind row of REMIND and ACTIONUI: the "Remind Again" button beside the
// list of delays, trimmed once a second, and its answer.

#include <X11/Intrinsic.h>

extern Widget buttonRemind;
extern Widget remindListViewport;
extern Widget remindList;

void CreateRemindRow(Widget form, Widget above, Widget messageText, int remindTime);
void WidenRemindViewport();
void FinishRemindRow();
void RefreshRemindList(XtPointer client_data, XtIntervalId *id);
void ShowRemindImmediately();
void remind_list_select(Widget w, XtPointer client_data, XtPointer call_data);
[[noreturn]] void remind_command(Widget w, XtPointer client_data, XtPointer call_data);
void Remind(Widget w, XEvent *event, String *params, Cardinal *count);
