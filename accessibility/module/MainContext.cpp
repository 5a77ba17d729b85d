// The bridge's GLib main context, driven from the toolkit's loop.

#include "accessibility/module/Module.h"

namespace a11y {

namespace {

void OnInput(XtPointer, int *, XtInputId *) {
    Run();
}

void OnTimer(XtPointer, XtIntervalId *) {
    gState.timer = 0;
    Run();
}

// Asks the context what it waits for and lets the toolkit wait for it.
void Rearm() {
    for (XtInputId id : gState.inputs)
        XtRemoveInput(id);
    gState.inputs.clear();
    if (gState.timer) {
        XtRemoveTimeOut(gState.timer);
        gState.timer = 0;
    }
    GMainContext *context = g_main_context_default();
    if (!g_main_context_acquire(context))
        return;
    gint priority = 0, timeout = -1;
    gboolean ready = g_main_context_prepare(context, &priority);
    if (gState.fds.size() < 8)
        gState.fds.resize(8);
    gint n;
    while ((n = g_main_context_query(context, priority, &timeout, gState.fds.data(),
                                     static_cast<gint>(gState.fds.size()))) >
           static_cast<gint>(gState.fds.size()))
        gState.fds.resize(static_cast<std::size_t>(n));
    for (gint i = 0; i < n; i++)
        gState.fds[static_cast<std::size_t>(i)].revents = 0;
    ready = g_main_context_check(context, priority, gState.fds.data(), n) || ready;
    g_main_context_release(context);
    for (gint i = 0; i < n; i++) {
        const GPollFD &p = gState.fds[static_cast<std::size_t>(i)];
        if (p.events & (G_IO_IN | G_IO_HUP | G_IO_ERR))
            gState.inputs.push_back(XtAppAddInput(
                gState.app, p.fd, reinterpret_cast<XtPointer>(XtInputReadMask), OnInput, nullptr));
        if (p.events & G_IO_OUT)
            gState.inputs.push_back(XtAppAddInput(
                gState.app, p.fd, reinterpret_cast<XtPointer>(XtInputWriteMask), OnInput, nullptr));
    }
    if (ready)
        timeout = 0;
    if (timeout >= 0)
        gState.timer =
            XtAppAddTimeOut(gState.app, static_cast<unsigned long>(timeout), OnTimer, nullptr);
}

void RunSoon(XtPointer, XtIntervalId *) {
    gState.runScheduled = false;
    Run();
}

} // namespace

void Run() {
    // A bounded number of rounds, so the toolkit's own events never wait long.
    GMainContext *context = g_main_context_default();
    for (int i = 0; i < 8 && g_main_context_iteration(context, FALSE); i++) {
    }
    Rearm();
}

// After a change made from a toolkit callback: the bridge has queued messages.
void ScheduleRun() {
    if (gState.runScheduled || !gState.app)
        return;
    gState.runScheduled = true;
    XtAppAddTimeOut(gState.app, 0, RunSoon, nullptr);
}

} // namespace a11y
