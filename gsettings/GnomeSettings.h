#pragma once

// GNOME's own settings, which its settings portal does not always pass (Debian
// 12's passes no notifications), read through GSettings and followed through
// its change signal on the toolkit's loop. No X.

#include <X11/Intrinsic.h>

#include <optional>

namespace gsettings {

using BooleanListener = void (*)(bool value);

// The boolean key's value now, or nothing when its schema or the key is not
// installed. From then on every change reaches listener, between the toolkit's
// events, for the life of the process.
std::optional<bool> FollowBoolean(XtAppContext app, const char *schema, const char *key,
                                  BooleanListener listener);

} // namespace gsettings
