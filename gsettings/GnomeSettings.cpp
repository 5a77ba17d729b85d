// A context of our own carries the settings' signals, so that nothing else
// on GLib in the process (the accessibility module runs the default one) sees
// them, and the toolkit waits for what that context waits for.

#include "gsettings/GnomeSettings.h"

#include <gio/gio.h>

#include <string>
#include <vector>

namespace gsettings {
namespace {

struct Followed {
    GSettings *settings;
    BooleanListener listener;
};

XtAppContext gApp = nullptr;
GMainContext *gContext = nullptr;
std::vector<Followed *> gFollowed;
std::vector<GPollFD> gFds;
std::vector<XtInputId> gInputs;
XtIntervalId gTimer = 0;

void Run();

void OnInput(XtPointer, int *, XtInputId *) {
    Run();
}

void OnTimer(XtPointer, XtIntervalId *) {
    gTimer = 0;
    Run();
}

// Lets the toolkit wait for what the context waits for.
void Rearm() {
    for (XtInputId id : gInputs)
        XtRemoveInput(id);
    gInputs.clear();
    if (gTimer) {
        XtRemoveTimeOut(gTimer);
        gTimer = 0;
    }
    gint priority = 0, timeout = -1;
    gboolean ready = g_main_context_prepare(gContext, &priority);
    if (gFds.size() < 4)
        gFds.resize(4);
    gint n;
    while ((n = g_main_context_query(gContext, priority, &timeout, gFds.data(),
                                     static_cast<gint>(gFds.size()))) >
           static_cast<gint>(gFds.size()))
        gFds.resize(static_cast<size_t>(n));
    for (gint i = 0; i < n; i++)
        gFds[static_cast<size_t>(i)].revents = 0;
    ready = g_main_context_check(gContext, priority, gFds.data(), n) || ready;
    for (gint i = 0; i < n; i++) {
        const GPollFD &p = gFds[static_cast<size_t>(i)];
        if (p.events & (G_IO_IN | G_IO_HUP | G_IO_ERR))
            gInputs.push_back(XtAppAddInput(
                gApp, p.fd, reinterpret_cast<XtPointer>(XtInputReadMask), OnInput, nullptr));
        if (p.events & G_IO_OUT)
            gInputs.push_back(XtAppAddInput(
                gApp, p.fd, reinterpret_cast<XtPointer>(XtInputWriteMask), OnInput, nullptr));
    }
    if (ready)
        timeout = 0;
    if (timeout >= 0)
        gTimer = XtAppAddTimeOut(gApp, static_cast<unsigned long>(timeout), OnTimer, nullptr);
}

void Run() {
    // A bounded number of rounds: the toolkit's own events never wait long.
    for (int i = 0; i < 8 && g_main_context_iteration(gContext, FALSE); i++) {
    }
    Rearm();
}

void OnChanged(GSettings *settings, gchar *key, gpointer data) {
    static_cast<Followed *>(data)->listener(g_settings_get_boolean(settings, key));
}

// The key, when it is installed as a boolean.
GSettingsSchema *BooleanSchema(const char *schema, const char *key) {
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    GSettingsSchema *found = g_settings_schema_source_lookup(source, schema, TRUE);
    if (!found)
        return nullptr;
    bool boolean = false;
    if (g_settings_schema_has_key(found, key)) {
        GSettingsSchemaKey *k = g_settings_schema_get_key(found, key);
        boolean =
            g_variant_type_equal(g_settings_schema_key_get_value_type(k), G_VARIANT_TYPE_BOOLEAN);
        g_settings_schema_key_unref(k);
    }
    if (!boolean) {
        g_settings_schema_unref(found);
        return nullptr;
    }
    return found;
}

} // namespace

std::optional<bool> FollowBoolean(XtAppContext app, const char *schema, const char *key,
                                  BooleanListener listener) {
    GSettingsSchema *found = BooleanSchema(schema, key);
    if (!found)
        return std::nullopt;
    if (!gContext) {
        gContext = g_main_context_new();
        // Held for good: GLib wakes a context for a source attached from
        // another thread (dconf's) only while some thread owns it.
        g_main_context_acquire(gContext);
        gApp = app;
    }
    // The settings deliver their signals to the context they were made in.
    g_main_context_push_thread_default(gContext);
    GSettings *settings = g_settings_new_full(found, nullptr, nullptr);
    g_main_context_pop_thread_default(gContext);
    g_settings_schema_unref(found);
    auto *followed = new Followed{settings, listener};
    gFollowed.push_back(followed);
    std::string detailed = std::string("changed::") + key;
    g_signal_connect(settings, detailed.c_str(), G_CALLBACK(OnChanged), followed);
    // Only a key read after the handler is connected is followed.
    bool value = g_settings_get_boolean(settings, key);
    Rearm();
    return value;
}

} // namespace gsettings
