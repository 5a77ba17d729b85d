// AtkUtil: the root, the toolkit, and the signal listeners the bridge adds.

#include "accessibility/module/Module.h"

namespace a11y {

namespace {

AtkObject *GetRoot() {
    // Null as long as gState.root is unset.
    return gState.root ? gState.root->object : nullptr;
}

const gchar *ToolkitName() {
    return "Xaw";
}

const gchar *ToolkitVersion() {
    return "7";
}

// "Toolkit:Type:signal" as the bridge names them.
guint AddGlobalEventListener(GSignalEmissionHook listener, const gchar *eventType) {
    gchar **parts = g_strsplit(eventType, ":", 3);
    guint id = 0;
    if (g_strv_length(parts) == 3) {
        // A type name GObject has not registered gives 0, which skips the signal lookup and leaves
        // the returned id at 0.
        GType type = g_type_from_name(parts[1]);
        guint signal = type ? g_signal_lookup(parts[2], type) : 0;
        if (signal) {
            Listener l;
            l.signal = signal;
            // The hook gets its own copy of the event name, which g_free releases when the hook
            // goes.
            l.hook = g_signal_add_emission_hook(signal, 0, listener, g_strdup(eventType), g_free);
            // Our own id stands for the pair, because removing an emission hook takes the signal
            // as well as the hook's number.
            id = gState.nextListener++;
            gState.listeners[id] = l;
        }
    }
    g_strfreev(parts);
    return id;
}

void RemoveGlobalEventListener(guint id) {
    // An id that is not in the map, such as one already removed, is ignored.
    auto it = gState.listeners.find(id);
    if (it == gState.listeners.end())
        return;
    g_signal_remove_emission_hook(it->second.signal, it->second.hook);
    gState.listeners.erase(it);
}

} // namespace

void UtilClassInit(AtkUtilClass *util) {
    util->get_root = GetRoot;
    util->get_toolkit_name = ToolkitName;
    util->get_toolkit_version = ToolkitVersion;
    util->add_global_event_listener = AddGlobalEventListener;
    util->remove_global_event_listener = RemoveGlobalEventListener;
}

} // namespace a11y
