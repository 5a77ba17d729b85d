/*
 * Asks a session bus a batch of questions over one socket and keeps the answers, and the signals
 * that later change them, in one set of facts. Ask connects, sends the batch and polls until
 * waiting_ has no bits left or the deadline passes. Read cuts the incoming bytes into messages,
 * and Apply matches replies to questions by serial. Later, OnReadable takes the same path and
 * calls the listeners for what changed; before Ask has connected it does nothing. The free
 * functions near the end share one process-wide Session.
 */
#include "bus/SessionBus.h"

#include "bus/BusProbe.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bus {

namespace {

constexpr uint8 cNoReply = 1, cNoAutoStart = 2;
// Fixed serials, so an answer's replySerial alone tells which question it belongs to. Apply takes
// any reply from cLater up for an active watch; another kind of later call would need its own
// range.
constexpr uint32 cHello = 1, cEnabled = 2, cReader = 3, cAddress = 4, cInhibited = 5;
constexpr uint32 cReadOne = 6, cRead = 10, cAddMatch = 14; // four settings each
constexpr uint32 cIdleWatch = 20, cActiveWatch = 21, cIdletime = 22, cLater = 32;
// Bits of waiting_: 0 to 2 for the accessibility questions, 3 for Inhibited, 4 to 7 for the
// settings, 8 for the idle time. Hello, the matches and the two watches have none, so Ask does not
// wait for them.
constexpr unsigned cAccessibilityQuestions = 0x7, cAllQuestions = 0xff, cIdleQuestion = 0x100;
// Past this, what arrives is not what we asked for.
constexpr std::size_t cMaxBuffered = 1 << 20;

constexpr const char *cProperties = "org.freedesktop.DBus.Properties";
constexpr const char *cPortal = "org.freedesktop.portal.Desktop";
constexpr const char *cPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char *cPortalSettings = "org.freedesktop.portal.Settings";
constexpr const char *cNotifications = "org.freedesktop.Notifications";
constexpr const char *cNotificationsPath = "/org/freedesktop/Notifications";
constexpr const char *cIdleMonitor = "org.gnome.Mutter.IdleMonitor";
constexpr const char *cIdleMonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";

// A row's index is also its offset in the serials, its bit in waiting_ (4 + index) and its case in
// SetSetting, so rows can't be reordered alone.
struct Setting {
    const char *space, *key;
    char type;
    Change kind;
};
constexpr Setting cSettings[4] = {
    {"org.freedesktop.appearance", "color-scheme", 'u', Change::Appearance},
    {"org.freedesktop.appearance", "contrast", 'u', Change::Appearance},
    {"org.gnome.desktop.a11y.interface", "high-contrast", 'b', Change::Appearance},
    {"org.gnome.desktop.notifications", "show-banners", 'b', Change::Notifications},
};

unsigned Bit(Change c) {
    return 1u << static_cast<int>(c);
}

// An empty optional equals no value, so the first answer counts as a change even when it is false
// or 0.
template <typename T> bool Update(std::optional<T> &fact, T value) {
    if (fact == value)
        return false;
    fact = value;
    return true;
}

// For facts that start as plain false: unlike with an optional, a first answer of false is no
// change.
bool Update(bool &fact, bool value) {
    if (fact == value)
        return false;
    fact = value;
    return true;
}

// A value of the setting's type, stored; the kind that changed, else 0.
unsigned SetSetting(SessionFacts &f, int i, const BusValue &v) {
    if (v.type != cSettings[i].type)
        return 0;
    bool changed = false;
    switch (i) {
    case 0:
        changed = Update(f.colorScheme, v.number);
        break;
    case 1:
        changed = Update(f.contrast, v.number);
        break;
    case 2:
        changed = Update(f.gnomeHighContrast, v.boolean);
        break;
    default:
        changed = Update(f.gnomeShowBanners, v.boolean);
        break;
    }
    return changed ? Bit(cSettings[i].kind) : 0;
}

std::string AddActiveWatch(uint32 serial) {
    return MethodCall(serial, cIdleMonitor, cIdleMonitorPath, cIdleMonitor, "AddUserActiveWatch",
                      {}, cNoAutoStart);
}

// Builds the batch as one string, sent without waiting for replies in between. Hello leads because
// the bus requires it before other calls. What is asked here must agree with the bits Ask sets, or
// Ask would wait for an answer to a call not sent.
std::string Questions(bool accessibilityOnly, bool compositorIdle) {
    std::string out = MethodCall(cHello, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus", "Hello");
    // A launcher or notification daemon not running means "nobody said", not "start it".
    out += MethodCall(cEnabled, "org.a11y.Bus", "/org/a11y/bus", cProperties, "Get",
                      {"org.a11y.Status", "IsEnabled"}, cNoAutoStart);
    out += MethodCall(cReader, "org.a11y.Bus", "/org/a11y/bus", cProperties, "Get",
                      {"org.a11y.Status", "ScreenReaderEnabled"}, cNoAutoStart);
    out += MethodCall(cAddress, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", {},
                      cNoAutoStart);
    if (accessibilityOnly)
        return out;
    out += MethodCall(cInhibited, cNotifications, cNotificationsPath, cProperties, "Get",
                      {cNotifications, "Inhibited"}, cNoAutoStart);
    // Older portals have only Read (a variant in a variant): both are asked,
    // whichever answers with a value wins. The portal may be started for us:
    // a late answer is applied as a change.
    for (uint32 i = 0; i < 4; i++)
        out += MethodCall(cReadOne + i, cPortal, cPortalPath, cPortalSettings, "ReadOne",
                          {cSettings[i].space, cSettings[i].key});
    for (uint32 i = 0; i < 4; i++)
        out += MethodCall(cRead + i, cPortal, cPortalPath, cPortalSettings, "Read",
                          {cSettings[i].space, cSettings[i].key});
    const std::string matches[] = {
        "type='signal',sender='org.a11y.Bus',interface='org.freedesktop.DBus.Properties',"
        "member='PropertiesChanged',path='/org/a11y/bus',arg0='org.a11y.Status'",
        "type='signal',sender='org.freedesktop.Notifications',"
        "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
        "path='/org/freedesktop/Notifications',arg0='org.freedesktop.Notifications'",
        "type='signal',sender='org.freedesktop.portal.Desktop',"
        "interface='org.freedesktop.portal.Settings',member='SettingChanged',"
        "path='/org/freedesktop/portal/desktop'",
    };
    uint32 serial = cAddMatch;
    for (const std::string &match : matches)
        out += MethodCall(serial++, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus", "AddMatch", {match}, cNoReply);
    if (!compositorIdle)
        return out;
    // The watches first, then the idle time: input after it is not missed.
    // Their signals come to us alone, so no match is needed.
    out += MethodCallWide(cIdleWatch, cIdleMonitor, cIdleMonitorPath, cIdleMonitor, "AddIdleWatch",
                          static_cast<uint64>(cRestMs), cNoAutoStart);
    out += AddActiveWatch(cActiveWatch);
    out += MethodCall(cIdletime, cIdleMonitor, cIdleMonitorPath, cIdleMonitor, "GetIdletime", {},
                      cNoAutoStart);
    return out;
}

// Escapes a path for a D-Bus address.
std::string AddressValue(const std::string &path) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Unsigned bytes give isalnum a valid argument and keep c >> 4 within hex. Separators must not
    // survive: "/a;b" becomes "/a%3bb", which stays one address entry.
    for (unsigned char c : path) {
        if (isalnum(c) || strchr("-_/.\\*", c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

} // namespace

Session::Session(std::string address, bool accessibilityOnly, bool compositorIdle)
    : address_(std::move(address)), accessibilityOnly_(accessibilityOnly),
      compositorIdle_(compositorIdle && !accessibilityOnly), nextSerial_(cLater) {
    facts_.wayland = compositorIdle_;
}

Session::~Session() {
    Close();
}

// May be called again: an fd_ of -1 marks the session closed, which ends the loop in Ask. The
// facts stay, so the last known state remains readable.
void Session::Close() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    in_.clear();
    out_.clear();
}

bool Session::Pending() const {
    return waiting_ != 0;
}

// True means the connection still works, not that everything went out: when the socket is full,
// the rest stays in out_. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE,
// which by default ends the process.
bool Session::Flush() {
    while (!out_.empty()) {
        ssize_t n = send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            out_.erase(0, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

const SessionFacts &Session::Ask(int timeoutMs) {
    if (asked_)
        return facts_;
    // Set before connecting, so a failed first attempt is final and later calls return at once.
    asked_ = true;
    Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (const UnixBusAddress &a : ParseUnixBusAddresses(address_.c_str())) {
        fd_ = ConnectUnix(a, deadline);
        if (fd_ >= 0)
            break;
    }
    if (fd_ < 0)
        return facts_;
    // The bus compares the user id we name with the socket's peer, which is
    // the effective one. BEGIN and the questions follow at once, unanswered.
    out_ = AuthExternal(geteuid()) + "BEGIN\r\n" + Questions(accessibilityOnly_, compositorIdle_);
    waiting_ = accessibilityOnly_ ? cAccessibilityQuestions : cAllQuestions;
    if (compositorIdle_) {
        waiting_ |= cIdleQuestion;
        // The batch already holds the first active watch call; this keeps Rested from sending
        // another before the reply.
        activeAsked_ = true;
    }
    if (!Flush())
        Close();
    while (fd_ >= 0 && Pending()) {
        int left = MillisecondsLeft(deadline);
        if (left == 0)
            break;
        // POLLOUT is requested only while bytes are unsent; otherwise a writable socket would make
        // poll return at once and the loop spin.
        pollfd p{fd_, static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT)), 0};
        int n = poll(&p, 1, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // After a flush that worked, the same wakeup can also read. Hangups and errors go to Read
        // too, where recv reports them and the session closes.
        if ((p.revents & POLLOUT) && !Flush())
            Close();
        else if (p.revents & (POLLIN | POLLHUP | POLLERR))
            Read(false);
    }
    // Half a question on the wire would never be answered.
    if (accessibilityOnly_ || !out_.empty())
        Close();
    // If time ran out with the batch fully sent, the socket stays open and missing answers come in
    // through OnReadable.
    return facts_;
}

void Session::SetListener(Change what, Listener listener) {
    listeners_[static_cast<int>(what)] = listener;
}

void Session::OnReadable() {
    if (fd_ < 0)
        return;
    unsigned changed = Read(true);
    // Each listener runs at most once per call, after all messages are applied, however many facts
    // of its kind changed. Read may already have closed the connection.
    for (int i = 0; i < 4; i++)
        if ((changed & (1u << i)) && listeners_[i])
            listeners_[i](facts_);
}

unsigned Session::Read(bool late) {
    unsigned changed = 0;
    bool ended = false;
    char chunk[4096];
    while (!ended) {
        ssize_t n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            ended = true;
            break;
        }
        in_.append(chunk, static_cast<std::size_t>(n));
        // The server's reply line comes before the messages, but one chunk can hold both, so only
        // the line and its two-byte ending are erased and the rest is parsed below. More than 512
        // bytes without a line end gives up the connection.
        if (!authenticated_) {
            std::size_t end = in_.find("\r\n");
            if (end == std::string::npos) {
                ended = in_.size() > 512;
                continue;
            }
            if (in_.compare(0, 3, "OK ") != 0) {
                ended = true;
                break;
            }
            authenticated_ = true;
            in_.erase(0, end + 2);
        }
        for (;;) {
            BusMessage m;
            int64 length =
                ParseBusMessage(reinterpret_cast<const uint8 *>(in_.data()), in_.size(), m);
            // Zero means an incomplete message, which stays in in_ until more bytes come. After a
            // negative length the next boundary is unknown, so the connection ends, but earlier
            // changes are still returned.
            if (length < 0)
                ended = true;
            if (length <= 0)
                break;
            in_.erase(0, static_cast<std::size_t>(length));
            changed |= Apply(m, late);
        }
        ended = ended || in_.size() > cMaxBuffered;
    }
    if (ended)
        Close();
    return changed;
}

// Takes the verdict from the first idle time or a fired watch. A stored id or a call in flight
// (activeAsked_) means the next input is already covered, so no second watch is requested.
unsigned Session::Rested(bool rested) {
    unsigned changed = Update(facts_.compositorRested, rested) ? Bit(Change::Rest) : 0;
    // "Active again" fires once: rested, the next input needs a new one. Input
    // in the moment before the compositor has it is seen at the next rest.
    if (rested && activeWatches_.empty() && !activeAsked_ && fd_ >= 0) {
        activeAsked_ = true;
        out_ += AddActiveWatch(nextSerial_++);
        if (!Flush())
            out_.clear(); // the connection is gone: the next read says so
    }
    return changed;
}

unsigned Session::Apply(const BusMessage &m, bool late) {
    unsigned changed = 0;
    if (m.type == cMethodReturn || m.type == cError) {
        bool ok = m.type == cMethodReturn;
        uint32 s = m.replySerial;
        if (s == cEnabled || s == cReader || s == cAddress) {
            // Serials 2, 3 and 4 give bits 1, 2 and 4. A repeated reply finds its bit cleared and
            // is dropped, so it can't overwrite a newer value from a signal.
            unsigned bit = 1u << (s - cEnabled);
            if (!(waiting_ & bit))
                return 0;
            waiting_ &= ~bit;
            bool value = ok && m.signature == "v" && m.value.type == 'b' && m.value.boolean;
            if (s == cEnabled)
                facts_.a11yEnabled = value;
            else if (s == cReader)
                facts_.screenReader = value;
            else if (ok && m.value.type == 's')
                facts_.a11yBusAddress = m.value.text;
            // Errors settle questions too: if all three calls fail, answered still becomes true
            // with both flags false, which differs from a bus that stayed silent until the
            // deadline.
            if (!(waiting_ & cAccessibilityQuestions)) {
                facts_.answered = true;
                changed |= Bit(Change::Accessibility);
            }
        } else if (s == cInhibited) {
            waiting_ &= ~(1u << 3);
            if (ok && m.value.type == 'b' && Update(facts_.notificationsInhibited, m.value.boolean))
                changed |= Bit(Change::Notifications);
        } else if (s >= cReadOne && s < cRead + 4) {
            int i = static_cast<int>((s - cReadOne) % 4);
            unsigned &answered = s < cRead ? readOneAnswered_ : readAnswered_;
            answered |= 1u << i;
            unsigned value = ok ? SetSetting(facts_, i, m.value) : 0;
            changed |= value;
            bool has = ok && m.value.type == cSettings[i].type;
            // A value of the right type settles the setting at once; a failure does so only when
            // the other method has answered too. For contrast, an error to serial 7 leaves bit 5
            // set until 11 is answered.
            if (has || ((readOneAnswered_ & readAnswered_) & (1u << i)))
                waiting_ &= ~(1u << (4 + i));
        } else if (s == cIdleWatch) {
            if (ok && m.value.type == 'u')
                idleWatch_ = m.value.number;
        } else if (s == cActiveWatch || s >= cLater) {
            activeAsked_ = false;
            if (ok && m.value.type == 'u')
                activeWatches_.push_back(m.value.number);
        } else if (s == cIdletime) {
            // An error settles this question as well and leaves compositorRested empty. With a
            // value, 1500 ms counts as rested and 200 ms as active, since cRestMs is 1000.
            waiting_ &= ~cIdleQuestion;
            if (ok && m.value.type == 't')
                changed |= Rested(m.value.wide >= static_cast<uint64>(cRestMs));
        }
    } else if (m.type == cSignal && compositorIdle_ && m.interface == cIdleMonitor &&
               m.member == "WatchFired" && m.path == cIdleMonitorPath && m.value.type == 'u') {
        uint32 id = m.value.number;
        auto active = std::find(activeWatches_.begin(), activeWatches_.end(), id);
        // An empty idleWatch_ equals no id, so nothing matches before its reply has come. The idle
        // watch is kept for the next rest, while an active watch is spent once fired; erasing its
        // id lets Rested request a new one.
        if (idleWatch_ == id) {
            changed |= Rested(true);
        } else if (active != activeWatches_.end()) {
            activeWatches_.erase(active);
            changed |= Rested(false);
        }
    } else if (m.type == cSignal) {
        if (m.interface == cProperties && m.member == "PropertiesChanged" &&
            m.strings.size() == 1) {
            for (const auto &p : m.properties) {
                if (p.second.type != 'b')
                    continue;
                if (m.path == "/org/a11y/bus" && m.strings[0] == "org.a11y.Status") {
                    if (p.first == "IsEnabled" && Update(facts_.a11yEnabled, p.second.boolean))
                        changed |= Bit(Change::Accessibility);
                    if (p.first == "ScreenReaderEnabled" &&
                        Update(facts_.screenReader, p.second.boolean))
                        changed |= Bit(Change::Accessibility);
                } else if (m.path == cNotificationsPath && m.strings[0] == cNotifications &&
                           p.first == "Inhibited" &&
                           Update(facts_.notificationsInhibited, p.second.boolean)) {
                    changed |= Bit(Change::Notifications);
                }
            }
        } else if (m.interface == cPortalSettings && m.member == "SettingChanged" &&
                   m.path == cPortalPath && m.strings.size() == 2) {
            for (int i = 0; i < 4; i++)
                if (m.strings[0] == cSettings[i].space && m.strings[1] == cSettings[i].key)
                    changed |= SetSetting(facts_, i, m.value);
        }
    }
    // While Ask is reading, facts are stored but no change is reported, because its caller
    // receives them all anyway.
    return late ? changed : 0;
}

std::string SessionAddress() {
    if (const char *address = getenv("DBUS_SESSION_BUS_ADDRESS"))
        return address;
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return "";
    return "unix:path=" + AddressValue(std::string(runtime) + "/bus");
}

bool WaylandSession(const char *sessionType, const char *waylandDisplay) {
    // An empty type counts as unset. With "x11" the answer is false even if waylandDisplay is set.
    if (sessionType && *sessionType)
        return std::string(sessionType) == "wayland";
    return waylandDisplay && *waylandDisplay;
}

namespace {
// Built on first use; the environment is read then, and later changes to it have no effect.
Session &Program() {
    static Session session(SessionAddress(), false,
                           WaylandSession(getenv("XDG_SESSION_TYPE"), getenv("WAYLAND_DISPLAY")));
    return session;
}
} // namespace

const SessionFacts &AskSession(int timeoutMs) {
    return Program().Ask(timeoutMs);
}

int WatchDescriptor() {
    return Program().Descriptor();
}

void SetListener(Change what, Listener listener) {
    Program().SetListener(what, listener);
}

void OnReadable() {
    Program().OnReadable();
}

// A null address is treated as an empty one. The facts are copied into the result before session
// is destroyed, so f is still valid there.
AccessibilityStatus ProbeAccessibilityStatusAt(const char *address, int timeoutMs) {
    Session session(address ? address : "", true);
    const SessionFacts &f = session.Ask(timeoutMs);
    return {f.answered, f.a11yEnabled, f.screenReader, f.a11yBusAddress};
}

} // namespace bus
