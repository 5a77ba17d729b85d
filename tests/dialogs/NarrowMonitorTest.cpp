// One monitor that shows only part of the screen (a laptop's panel closed
// while docked): the dialog opens wholly on it; a monitor change moves only
// the windows it left out of sight.
#include "DialogTest.h"

namespace {

struct Narrow {
    const char *name;
    bool windowManager;
    int monitorX; // the monitor shows [monitorX, monitorX + 1920) of a 3840-wide screen
};

void PrintTo(const Narrow &c, std::ostream *os) {
    *os << c.name;
}

const Narrow kNarrow[] = {
    {"AtTheOrigin", false, 0},
    {"AwayFromTheOrigin", false, 1920},
    {"AtTheOriginWithOpenbox", true, 0},
    {"AwayFromTheOriginWithOpenbox", true, 1920},
};

class OneNarrowMonitor : public ::testing::TestWithParam<Narrow> {};

TEST_P(OneNarrowMonitor, DialogOpensCentredOnIt) {
    const Narrow &c = GetParam();
    Session s(c.windowManager, 3840, 1080);
    ASSERT_TRUE(ShowOnlyPart(s.server, c.monitorX, 1920));
    s.x.MovePointer(c.monitorX + 960, 540);
    s.Start(RemindRequest{}.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    Geometry g = s.x.Geom(shell);
    if (c.windowManager) {
        // Whatever its frame adds, the window stands wholly on the monitor.
        EXPECT_GE(g.rootX, c.monitorX);
        EXPECT_LE(g.rootX + g.width, c.monitorX + 1920);
    } else {
        EXPECT_EQ(g.x, c.monitorX + (1920 - g.width) / 2);
        EXPECT_EQ(g.y, (1080 - g.height) / 2);
    }
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(Cases, OneNarrowMonitor, ::testing::ValuesIn(kNarrow), CaseName{});

} // namespace

namespace {

// Only a window that the change left out of sight moves: the main window the
// person put somewhere on the monitor that stays keeps its place, while the
// preview on the unplugged one comes back.
TEST(MonitorChange, AWindowStillInSightKeepsItsPlace) {
    Session s(false, 3840, 1080);
    ASSERT_TRUE(SplitIntoMonitors(s.server, 2));
    s.x.MovePointer(500, 300);
    ActionRequest r;
    r.modifiers = ":PREVIEW";
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    ASSERT_TRUE(s.x.MoveTo(shell, 100, 120));
    auto w = s.x.Widgets(shell);
    ASSERT_EQ(w.size(), 3u);
    s.x.Click(w[2]);
    Window popup = s.Preview();
    ASSERT_NE(popup, 0u) << s.Finish();
    ASSERT_TRUE(s.x.MoveTo(popup, 2500, 200));
    ASSERT_TRUE(UnplugLastMonitor(s.server, 2));
    EXPECT_TRUE(s.x.WaitFor(
        [&] {
            Geometry g = s.x.Geom(popup);
            return g.x == (1920 - g.width) / 2 && g.y == (1080 - g.height) / 2;
        },
        5s, s.program.get()))
        << "the preview did not come back";
    Geometry g = s.x.Geom(shell);
    EXPECT_EQ(g.x, 100);
    EXPECT_EQ(g.y, 120);
    s.x.SendDeleteWindow(popup);
    ASSERT_TRUE(s.x.AwaitGone(XClient::ByName("ORVagentPreview")));
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

} // namespace
