// AtkAction: a button's click.

#include "accessibility/module/Module.h"

#include <X11/StringDefs.h>

namespace a11y {

namespace {

void PressLater(XtPointer client_data, XtIntervalId *) {
    Widget w = static_cast<Widget>(client_data);
    // Gone or made insensitive since the request: nothing, as for a click.
    if (gState.nodes.count(w) && XtIsSensitive(w))
        XtCallCallbacks(w, XtNcallback, nullptr);
}

gboolean DoAction(AtkAction *action, gint i) {
    Node *n = NodeOf(action);
    if (!n || i != 0 || !XtIsSensitive(n->widget))
        return FALSE;
    // From the toolkit's loop, after the bridge has answered: the callback may end the process.
    XtAppAddTimeOut(gState.app, 0, PressLater, n->widget);
    return TRUE;
}

gint GetNActions(AtkAction *) {
    return 1;
}

const gchar *ActionName(AtkAction *, gint i) {
    return i == 0 ? "click" : nullptr;
}

} // namespace

void ActionInit(AtkActionIface *iface) {
    iface->do_action = DoAction;
    iface->get_n_actions = GetNActions;
    iface->get_name = ActionName;
    iface->get_localized_name = ActionName;
}

} // namespace a11y
