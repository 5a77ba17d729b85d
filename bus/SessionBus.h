#pragma once

// What the session bus says about the desktop, asked once at start on one
// connection within a bound, then followed through its signals. A hung or
// absent bus costs the bound once and means "nobody said".

#include "core/Integers.h"

#include <optional>
#include <string>
#include <vector>

namespace bus {

struct BusMessage;

// An empty optional means nobody said it (no bus, no such service or setting,
// an error reply, or no answer before the deadline).
struct SessionFacts {
    bool answered = false;                      // the accessibility questions were answered
    bool a11yEnabled = false;                   // org.a11y.Status IsEnabled
    bool screenReader = false;                  // org.a11y.Status ScreenReaderEnabled
    std::string a11yBusAddress;                 // org.a11y.Bus GetAddress
    std::optional<bool> notificationsInhibited; // org.freedesktop.Notifications Inhibited
    std::optional<uint32> colorScheme;          // 0 no preference, 1 dark, 2 light
    std::optional<uint32> contrast;             // 0 normal, 1 high
    std::optional<bool> gnomeHighContrast;      // org.gnome.desktop.a11y.interface high-contrast
    std::optional<bool> gnomeShowBanners;       // org.gnome.desktop.notifications show-banners
    bool wayland = false; // the session is Wayland's, and the compositor was asked
    // The person's input has rested (cRestMs), as the compositor counts all of
    // it (GNOME Shell's org.gnome.Mutter.IdleMonitor); asked on Wayland only.
    std::optional<bool> compositorRested;
};

// Long enough that a pause between two words does not count as rest.
constexpr int32 cRestMs = 1000;

enum class Change { Accessibility, Notifications, Appearance, Rest };
using Listener = void (*)(const SessionFacts &facts);

// One connection to one bus. The program uses the process-wide one below;
// tests make their own.
class Session {
public:
    // address: as in DBUS_SESSION_BUS_ADDRESS. accessibilityOnly: ask only the
    // accessibility questions and close when done. compositorIdle: follow the
    // compositor's idle time too (a Wayland session).
    explicit Session(std::string address, bool accessibilityOnly = false,
                     bool compositorIdle = false);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The first call asks; later calls return the facts as they are now.
    const SessionFacts &Ask(int timeoutMs);
    int Descriptor() const { return fd_; }
    void SetListener(Change what, Listener listener);
    // Reads what is there without blocking, applies it, calls the listeners.
    void OnReadable();

private:
    unsigned Read(bool late);
    unsigned Apply(const BusMessage &m, bool late);
    bool Flush();
    void Close();
    bool Pending() const;

    // The compositor's word on rest; a new "active again" watch after a rest.
    unsigned Rested(bool rested);

    std::string address_;
    bool accessibilityOnly_;
    bool compositorIdle_;
    bool asked_ = false, authenticated_ = false;
    int fd_ = -1;
    std::string in_, out_;
    unsigned waiting_ = 0; // one bit per question not yet settled
    unsigned readAnswered_ = 0, readOneAnswered_ = 0;
    SessionFacts facts_;
    // The compositor's watches: "rested" (lasting) and "active again" (spent
    // once fired), by the ids it gave.
    std::optional<uint32> idleWatch_;
    std::vector<uint32> activeWatches_;
    bool activeAsked_ = false;
    uint32 nextSerial_;
    Listener listeners_[4] = {nullptr, nullptr, nullptr, nullptr};
};

// DBUS_SESSION_BUS_ADDRESS, else systemd's $XDG_RUNTIME_DIR/bus; empty for none.
std::string SessionAddress();
// The session says it is Wayland's: XDG_SESSION_TYPE where set, else a
// WAYLAND_DISPLAY. Either may be null.
bool WaylandSession(const char *sessionType, const char *waylandDisplay);

// The program's session bus: asks everything at once, pipelined on one
// connection, within timeoutMs in all; later calls return the same facts.
const SessionFacts &AskSession(int timeoutMs);
// The connection that follows changes after AskSession; -1 when there is none.
int WatchDescriptor();
void SetListener(Change what, Listener listener);
// Call when WatchDescriptor() is readable. After an error or the bus closing,
// WatchDescriptor() is -1: stop watching.
void OnReadable();

// Whether a bus answers the accessibility questions in time; for the
// accessibility bus itself and the tests.
struct AccessibilityStatus {
    bool answered = false;
    bool enabled = false;
    bool screenReader = false;
    std::string busAddress;
};
AccessibilityStatus ProbeAccessibilityStatusAt(const char *address, int timeoutMs);

} // namespace bus
