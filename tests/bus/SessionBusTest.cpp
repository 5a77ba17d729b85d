// Whole sessions of the session-bus client against a real dbus-daemon, with
// the notification daemon and the settings portal played by services of the
// tests' own, and against sockets that stay silent or answer late.

#include "bus/SessionBus.h"
#include "bus/BusProbe.h"
#include "tests/bus/Wire.h"
#include "tests/support/BusSupport.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace bus;
using Clock = std::chrono::steady_clock;

const std::string cNotifications = std::string(ORV_BUS_TEST_DIR) + "/notifications.py";
const std::string cPortal = std::string(ORV_BUS_TEST_DIR) + "/portal.py";
const std::string cIdleMonitor = std::string(ORV_BUS_TEST_DIR) + "/idlemonitor.py";

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const char *cAllSettings = R"("settings": {
    "org.freedesktop.appearance color-scheme": ["u", 1],
    "org.freedesktop.appearance contrast": ["u", 1],
    "org.gnome.desktop.a11y.interface high-contrast": ["b", true],
    "org.gnome.desktop.notifications show-banners": ["b", false]})";

// Both forms of the portal: the one with ReadOne, and the older one with only Read.
class PortalForms : public ::testing::TestWithParam<bool> {};

TEST_P(PortalForms, AllFactsAtOnce) {
    PrivateSessionBus bus;
    MockService notifications(bus, cNotifications, "org.freedesktop.Notifications",
                              R"({"inhibited": true})");
    MockService portal(bus, cPortal, "org.freedesktop.portal.Desktop",
                       std::string("{") + cAllSettings +
                           ", \"readone\": " + (GetParam() ? "true" : "false") + "}");
    Session s(bus.Address());
    const SessionFacts &f = s.Ask(5000);
    // No accessibility launcher here: its errors answer "off".
    EXPECT_TRUE(f.answered);
    EXPECT_FALSE(f.a11yEnabled);
    EXPECT_TRUE(f.a11yBusAddress.empty());
    EXPECT_EQ(f.notificationsInhibited, std::optional<bool>(true));
    EXPECT_EQ(f.colorScheme, std::optional<uint32>(1));
    EXPECT_EQ(f.contrast, std::optional<uint32>(1));
    EXPECT_EQ(f.gnomeHighContrast, std::optional<bool>(true));
    EXPECT_EQ(f.gnomeShowBanners, std::optional<bool>(false));
    EXPECT_GE(s.Descriptor(), 0);
}

INSTANTIATE_TEST_SUITE_P(Portal, PortalForms, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return i.param ? "ReadOne" : "ReadOnly";
                         });

TEST(SessionBus, AbsentServicesAreEmptyAndCostNothing) {
    PrivateSessionBus bus;
    MockService portal(bus, cPortal, "org.freedesktop.portal.Desktop",
                       R"({"settings": {"org.freedesktop.appearance color-scheme": ["u", 2]}})");
    Session s(bus.Address());
    auto start = Clock::now();
    const SessionFacts &f = s.Ask(20000);
    // Everything answered at once: nothing waited for the bound, of which a
    // quarter is far above what a loaded machine costs.
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_TRUE(f.answered);
    EXPECT_FALSE(f.notificationsInhibited.has_value());
    EXPECT_EQ(f.colorScheme, std::optional<uint32>(2));
    EXPECT_FALSE(f.contrast.has_value());
    EXPECT_FALSE(f.gnomeHighContrast.has_value());
    EXPECT_FALSE(f.gnomeShowBanners.has_value());
}

TEST(SessionBus, NoBusMeansNobodySaid) {
    for (const char *address : {"", "tcp:host=localhost,port=1", "unix:path=/nonexistent/bus"}) {
        Session s(address);
        const SessionFacts &f = s.Ask(5000);
        EXPECT_FALSE(f.answered) << address;
        EXPECT_FALSE(f.colorScheme.has_value()) << address;
        EXPECT_EQ(s.Descriptor(), -1) << address;
    }
}

TEST(SessionBus, HungPeerCostsTheDeadlineOnce) {
    ListeningSocket hung;
    Session s(hung.Address());
    auto start = Clock::now();
    const SessionFacts &f = s.Ask(1000);
    double seconds = SecondsSince(start);
    EXPECT_GE(seconds, 0.8);
    // Not a second deadline nor a third.
    EXPECT_LT(seconds, 3.0);
    EXPECT_FALSE(f.answered);
    EXPECT_FALSE(f.notificationsInhibited.has_value());
    // Asked once: the second call does not wait again, however long it may.
    start = Clock::now();
    s.Ask(20000);
    EXPECT_LT(SecondsSince(start), 5.0);
}

// The stale address costs a refused connect, nothing near the deadline: the
// bus behind it answers everything. The portal is the test's own, as a bus
// that starts the real one on demand takes seconds on a loaded machine.
TEST(SessionBus, StaleFirstAddressFallsToTheNext) {
    PrivateSessionBus bus;
    MockService portal(bus, cPortal, "org.freedesktop.portal.Desktop",
                       R"({"settings": {"org.freedesktop.appearance color-scheme": ["u", 1]}})");
    // A socket file nobody listens on any more, as a crashed bus leaves it.
    std::string stale = bus.Dir() + "/stale";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    strncpy(sa.sun_path, stale.c_str(), sizeof sa.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
    close(fd);
    const int deadlineMs = 20000;
    auto start = Clock::now();
    EXPECT_LT(ConnectUnix(ParseUnixBusAddresses(("unix:path=" + stale).c_str()).at(0),
                          start + std::chrono::milliseconds(deadlineMs)),
              0);
    EXPECT_LT(SecondsSince(start), 1.0) << "the refused connect waited";
    Session s("unix:path=" + stale + ";" + bus.Address());
    start = Clock::now();
    const SessionFacts &f = s.Ask(deadlineMs);
    double seconds = SecondsSince(start);
    EXPECT_TRUE(f.answered);
    EXPECT_EQ(f.colorScheme, std::optional<uint32>(1));
    EXPECT_GE(s.Descriptor(), 0);
    // A quarter of the deadline: far above what the suite's load costs.
    EXPECT_LT(seconds, deadlineMs / 4000.0);
}

// The bus compares the user id we name with the socket's peer credentials,
// which carry the effective user id: a process whose real one differs must
// still get in.
TEST(SessionBus, AuthenticatesWithTheEffectiveUserId) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make the real and effective user ids differ";
    PrivateSessionBus bus;
    int status = RunInChild([&] {
        if (setresuid(65534, 0, 0) != 0)
            return 2;
        Session s(bus.Address());
        return s.Ask(5000).answered ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "the bus refused the client";
}

struct Heard {
    int calls = 0;
    SessionFacts facts;
};
Heard gHeard[4];
void HeardAccessibility(const SessionFacts &f) {
    gHeard[0].calls++;
    gHeard[0].facts = f;
}
void HeardNotifications(const SessionFacts &f) {
    gHeard[1].calls++;
    gHeard[1].facts = f;
}
void HeardAppearance(const SessionFacts &f) {
    gHeard[2].calls++;
    gHeard[2].facts = f;
}
void HeardRest(const SessionFacts &f) {
    gHeard[3].calls++;
    gHeard[3].facts = f;
}

void Listen(Session &s) {
    for (Heard &h : gHeard)
        h = Heard{};
    s.SetListener(Change::Accessibility, HeardAccessibility);
    s.SetListener(Change::Notifications, HeardNotifications);
    s.SetListener(Change::Appearance, HeardAppearance);
    s.SetListener(Change::Rest, HeardRest);
}

// Serves the watch as the dialogs' loop does, until the listener of that kind
// was called or the connection ended; false after the bound.
bool AwaitChange(Session &s, Change what) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    int before = gHeard[static_cast<int>(what)].calls;
    while (Clock::now() < deadline && s.Descriptor() >= 0) {
        pollfd p{s.Descriptor(), POLLIN, 0};
        if (poll(&p, 1, 200) == 1)
            s.OnReadable();
        if (gHeard[static_cast<int>(what)].calls > before)
            return true;
    }
    return false;
}

TEST(SessionBus, SignalsUpdateTheFactsAndCallTheListener) {
    PrivateSessionBus bus;
    MockService notifications(bus, cNotifications, "org.freedesktop.Notifications",
                              R"({"inhibited": false})");
    MockService portal(bus, cPortal, "org.freedesktop.portal.Desktop",
                       std::string("{") + cAllSettings + "}");
    Session s(bus.Address());
    Listen(s);
    ASSERT_EQ(s.Ask(5000).notificationsInhibited, std::optional<bool>(false));
    ASSERT_EQ(RunOnBus(bus, {"gdbus", "call", "--session", "-d", "org.freedesktop.Notifications",
                             "-o", "/org/freedesktop/Notifications", "-m",
                             "org.freedesktop.DBus.Mock.UpdateProperties",
                             "org.freedesktop.Notifications", "{'Inhibited': <true>}"}),
              0);
    ASSERT_TRUE(AwaitChange(s, Change::Notifications));
    EXPECT_EQ(gHeard[1].facts.notificationsInhibited, std::optional<bool>(true));
    EXPECT_EQ(s.Ask(5000).notificationsInhibited, std::optional<bool>(true));

    ASSERT_EQ(RunOnBus(bus, {"gdbus", "call", "--session", "-d", "org.freedesktop.portal.Desktop",
                             "-o", "/org/freedesktop/portal/desktop", "-m",
                             "org.freedesktop.DBus.Mock.EmitSignal",
                             "org.freedesktop.portal.Settings", "SettingChanged", "ssv",
                             "[<'org.freedesktop.appearance'>, <'color-scheme'>, <uint32 2>]"}),
              0);
    ASSERT_TRUE(AwaitChange(s, Change::Appearance));
    EXPECT_EQ(gHeard[2].facts.colorScheme, std::optional<uint32>(2));
    EXPECT_EQ(gHeard[0].calls, 0);
    EXPECT_EQ(gHeard[1].calls, 1);
}

TEST(SessionBus, ClosedBusStopsTheWatch) {
    auto bus = std::make_unique<PrivateSessionBus>();
    Session s(bus->Address());
    Listen(s);
    ASSERT_TRUE(s.Ask(5000).answered);
    ASSERT_GE(s.Descriptor(), 0);
    bus.reset();
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (s.Descriptor() >= 0 && Clock::now() < deadline) {
        pollfd p{s.Descriptor(), POLLIN, 0};
        if (poll(&p, 1, 200) == 1)
            s.OnReadable();
    }
    EXPECT_EQ(s.Descriptor(), -1);
    for (const Heard &h : gHeard)
        EXPECT_EQ(h.calls, 0);
}

// A bus of the test's own: it speaks the authentication lines, then answers
// each Get with "true" and GetAddress with an address, every reply's header
// carrying fields a bus may add that the client does not keep.
class OwnBus {
public:
    explicit OwnBus(bool answerLate) : late_(answerLate) {
        thread_ = std::thread([this] { Serve(); });
    }
    ~OwnBus() {
        release_ = true;
        thread_.join();
    }
    std::string Address() const { return socket_.Address(); }
    void Release() { release_ = true; }

private:
    void Serve() {
        int fd = socket_.Accept(10000);
        if (fd < 0)
            return;
        std::string in;
        auto receive = [&]() {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) != 1)
                return true;
            char chunk[4096];
            ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            in.append(chunk, static_cast<std::size_t>(n));
            return true;
        };
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (in.find("\r\n") == std::string::npos && Clock::now() < deadline)
            if (!receive())
                break;
        std::string ok = "OK 0123456789abcdef0123456789abcdef\r\n";
        send(fd, ok.data(), ok.size(), MSG_NOSIGNAL);
        while (in.find("BEGIN\r\n") == std::string::npos && Clock::now() < deadline)
            if (!receive())
                break;
        in.erase(0, in.find("BEGIN\r\n") + 7);
        std::string replies;
        int answered = 0;
        while (answered < 3 && Clock::now() < deadline) {
            BusMessage m;
            int64 n = ParseBusMessage(reinterpret_cast<const uint8 *>(in.data()), in.size(), m);
            if (n < 0)
                break;
            if (n == 0) {
                if (!receive())
                    break;
                continue;
            }
            in.erase(0, static_cast<std::size_t>(n));
            if (m.member == "Get" || m.member == "GetAddress") {
                replies += Reply(m);
                answered++;
            }
        }
        while (late_ && !release_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        send(fd, replies.data(), replies.size(), MSG_NOSIGNAL);
        while (!release_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        close(fd);
    }
    static std::string Reply(const BusMessage &call) {
        bool get = call.member == "Get";
        return Message(
            false, cMethodReturn, 100 + call.serial,
            [&](Wire &w) {
                w.Field(200, "a(ss)").Array(8, [](Wire &a) { a.Align(8).Str("k").Str("v"); });
                w.Field(5, "u").U32(call.serial);
                w.Field(201, "v").Sig("(yt)").Align(8).U8(1).Uint(2, 8);
                w.Field(7, "s").Str(":1.0");
            },
            get ? "v" : "s",
            [&](Wire &b) {
                if (get)
                    b.Sig("b").U32(1);
                else
                    b.Str("unix:path=/tmp/own-a11y");
            });
    }
    ListeningSocket socket_;
    bool late_;
    std::atomic<bool> release_{false};
    std::thread thread_;
};

TEST(SessionBus, RepliesWithFieldsItDoesNotKeepAreRead) {
    OwnBus own(false);
    Session s(own.Address());
    const SessionFacts &f = s.Ask(5000);
    EXPECT_TRUE(f.answered);
    EXPECT_TRUE(f.a11yEnabled);
    EXPECT_TRUE(f.screenReader);
    EXPECT_EQ(f.a11yBusAddress, "unix:path=/tmp/own-a11y");
    own.Release();
}

TEST(SessionBus, RepliesAfterTheDeadlineAreAppliedAsAChange) {
    OwnBus own(true);
    Session s(own.Address());
    Listen(s);
    const SessionFacts &f = s.Ask(300);
    EXPECT_FALSE(f.answered);
    own.Release();
    ASSERT_TRUE(AwaitChange(s, Change::Accessibility));
    EXPECT_TRUE(gHeard[0].facts.answered);
    EXPECT_TRUE(gHeard[0].facts.a11yEnabled);
    EXPECT_EQ(s.Ask(300).a11yBusAddress, "unix:path=/tmp/own-a11y");
}

// The person at the compositor's idle monitor of the tests' own.
int Person(const PrivateSessionBus &bus, const std::vector<std::string> &call) {
    std::vector<std::string> argv{"gdbus",
                                  "call",
                                  "--session",
                                  "-d",
                                  "org.gnome.Mutter.IdleMonitor",
                                  "-o",
                                  "/org/gnome/Mutter/IdleMonitor/Core",
                                  "-m"};
    argv.insert(argv.end(), call.begin(), call.end());
    return RunOnBus(bus, argv);
}

// On Wayland the compositor's word on rest, as asked, then through its
// watches: typing, rest, typing again (a new "active again" watch each rest).
TEST(SessionBus, CompositorRestIsFollowedThroughItsWatches) {
    struct Case {
        uint64 idleAtStart;
        bool rested;
    };
    for (const Case &c : {Case{5000, true}, Case{200, false}}) {
        SCOPED_TRACE(c.idleAtStart);
        PrivateSessionBus bus;
        MockService monitor(bus, cIdleMonitor, "org.gnome.Mutter.IdleMonitor",
                            "{\"idletime\": " + std::to_string(c.idleAtStart) + "}");
        Session s(bus.Address(), false, true);
        Listen(s);
        const SessionFacts &f = s.Ask(5000);
        EXPECT_TRUE(f.wayland);
        EXPECT_EQ(f.compositorRested, std::optional<bool>(c.rested));
        for (int round = 0; round < 2; round++) {
            if (s.Ask(5000).compositorRested == std::optional<bool>(true)) {
                ASSERT_EQ(Person(bus, {"org.orv.Test.IdleMonitor.Input"}), 0);
                ASSERT_TRUE(AwaitChange(s, Change::Rest)) << "typing went unseen, round " << round;
                EXPECT_EQ(gHeard[3].facts.compositorRested, std::optional<bool>(false));
            }
            ASSERT_EQ(Person(bus, {"org.orv.Test.IdleMonitor.Rest", "1000"}), 0);
            ASSERT_TRUE(AwaitChange(s, Change::Rest)) << "rest went unseen, round " << round;
            EXPECT_EQ(gHeard[3].facts.compositorRested, std::optional<bool>(true));
        }
        EXPECT_EQ(gHeard[0].calls + gHeard[1].calls + gHeard[2].calls, 0);
    }
}

// An X11 session asks the compositor nothing, and a Wayland one without it
// (Plasma's KWin offers no idle time on the bus) has nobody's word, at once.
TEST(SessionBus, CompositorIdleOnlyOnWaylandAndWhereOffered) {
    {
        PrivateSessionBus bus;
        MockService monitor(bus, cIdleMonitor, "org.gnome.Mutter.IdleMonitor",
                            R"({"idletime": 5000})");
        Session s(bus.Address());
        const SessionFacts &f = s.Ask(5000);
        EXPECT_TRUE(f.answered);
        EXPECT_FALSE(f.wayland);
        EXPECT_FALSE(f.compositorRested.has_value());
        ASSERT_EQ(RunOnBus(bus, {"sh", "-c",
                                 "gdbus call --session -d org.gnome.Mutter.IdleMonitor -o "
                                 "/org/gnome/Mutter/IdleMonitor/Core -m "
                                 "org.orv.Test.IdleMonitor.Watches | grep -qx '(uint32 0,)'"}),
                  0)
            << "an X11 session added watches";
    }
    PrivateSessionBus bus;
    Session s(bus.Address(), false, true);
    auto start = Clock::now();
    const SessionFacts &f = s.Ask(20000);
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_TRUE(f.answered);
    EXPECT_FALSE(f.compositorRested.has_value());
}

} // namespace
