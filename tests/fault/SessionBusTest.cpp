// The session bus changing and then going away under an open dialog: the
// dialog neither ends nor writes, does not spin on the dead connection, and
// answers as it would have.

#include "tests/fault/Requests.h"
#include "tests/support/BusSupport.h"
#include "tests/support/XHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

std::string SourceDir() {
    const char *dir = getenv("ORV_SOURCE_DIR");
    return dir ? dir : ".";
}

// User and system CPU time of a process, in clock ticks.
int64 CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    int64 utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; i++) {
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    return utime + stime;
}

TEST(SessionBusGone, DialogGoesOnAndAnswersAsBefore) {
    auto bus = std::make_unique<PrivateSessionBus>();
    auto notifications =
        std::make_unique<MockService>(*bus, SourceDir() + "/tests/bus/notifications.py",
                                      "org.freedesktop.Notifications", R"({"inhibited": false})");
    Session s(false);
    s.Start(ActionRequest(5), {{"DBUS_SESSION_BUS_ADDRESS", bus->Address()}});
    ASSERT_NE(s.Main(), 0u) << s.Finish();
    pid_t pid = s.program->Pid();
    // A change it follows, then the bus dies under it.
    ASSERT_EQ(RunOnBus(*bus, {"gdbus", "call", "--session", "-d", "org.freedesktop.Notifications",
                              "-o", "/org/freedesktop/Notifications", "-m",
                              "org.freedesktop.DBus.Mock.UpdateProperties",
                              "org.freedesktop.Notifications", "{'Inhibited': <true>}"}),
              0);
    notifications.reset();
    bus.reset();
    int64 before = CpuTicks(pid);
    EXPECT_TRUE(StaysSilent(*s.program, 1500ms));
    // A watch left on the closed socket would keep the loop busy all along.
    EXPECT_LT(CpuTicks(pid) - before, 50) << "the dialog spins on the closed bus";
    Outcome o = s.Finish();
    EXPECT_EQ(o.out, "OK\n") << o;
    EXPECT_EQ(o.status, 0) << o;
}

} // namespace
