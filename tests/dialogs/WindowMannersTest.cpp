// How the windows present themselves to a window manager, and where they
// open on a screen split into monitors. No window manager runs here, so the
// properties and the position are exactly what the program set.
#include "DialogTest.h"

#include <unistd.h>

namespace {

// Fits only dialogs without a countdown: the state list must be exactly ABOVE, and one with STICKY
// added would fail.
void ExpectDialogManners(XClient &x, Window w, pid_t pid) {
    SCOPED_TRACE(::testing::Message() << "window " << w);
    EXPECT_EQ(x.Atoms(w, "_NET_WM_WINDOW_TYPE"),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"});
    EXPECT_EQ(x.Atoms(w, "_NET_WM_STATE"), std::vector<std::string>{"_NET_WM_STATE_ABOVE"});
    EXPECT_EQ(x.Cardinal(w, "_NET_WM_PID"), pid);
    // gethostname need not terminate a name it had to cut. The zeroed buffer and the length one
    // short keep a terminator in the last byte.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(x.Text(w, "WM_CLIENT_MACHINE"), host);
    EXPECT_TRUE(x.AcceptsInput(w));
}

TEST(WindowManners, MainWindowAndPreviewAreDialogsKeptAbove) {
    Session s(false);
    ActionRequest r;
    r.modifiers = ":PREVIEW";
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    ExpectDialogManners(s.x, shell, s.program->Pid());
    auto w = s.x.Widgets(shell);
    ASSERT_EQ(w.size(), 3u);
    s.x.Click(w[2]);
    Window popup = s.Preview();
    ASSERT_NE(popup, 0u) << s.Finish();
    // The preview is a top-level window of its own, so it needs the same properties as the main
    // window, with the same process id.
    ExpectDialogManners(s.x, popup, s.program->Pid());
    s.x.Click(w[1]);
    ExpectAnswer(s.Finish(), "OK");
}

// Nobody would act on a request for attention, and nothing else changes.
TEST(WindowManners, WithoutWindowManagerNoUrgencyIsClaimed) {
    Session s(false);
    s.Start(ProgressRequest{}.Bytes());
    Window shell = s.Main("ORVProgress");
    ASSERT_NE(shell, 0u) << s.Finish();
    // Gives the program time to set the hint late; checked right after mapping, its absence would
    // say little.
    EXPECT_TRUE(StaysSilent(*s.program, 1500ms));
    EXPECT_FALSE(s.x.Urgent(shell));
    EXPECT_EQ(s.x.Atoms(shell, "_NET_WM_STATE"), std::vector<std::string>{"_NET_WM_STATE_ABOVE"});
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

// A prompt whose countdown answers by itself follows the user to every
// workspace; the others stay where they opened.
struct Stickiness {
    const char *name;
    std::string request;
    const char *cls;
    // Whether both the STICKY state and the desktop value for all workspaces are expected.
    bool sticky;
};

class Workspaces : public ::testing::TestWithParam<Stickiness> {};

TEST_P(Workspaces, OnlyDialogsWithACountdownAskForEveryWorkspace) {
    Session s(false);
    s.Start(GetParam().request);
    Window shell = s.Main(GetParam().cls);
    ASSERT_NE(shell, 0u) << s.Finish();
    auto state = s.x.Atoms(shell, "_NET_WM_STATE");
    if (GetParam().sticky) {
        // Vectors compare in order, so ABOVE has to come before STICKY in the property.
        EXPECT_EQ(state, (std::vector<std::string>{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY"}));
        // In the window manager hints, 0xFFFFFFFF as desktop means all of them. The -1 expected
        // below differs from it only as long as Cardinal returns a type wider than 32 bits.
        EXPECT_EQ(s.x.Cardinal(shell, "_NET_WM_DESKTOP"), 0xFFFFFFFF);
    } else {
        EXPECT_EQ(state, std::vector<std::string>{"_NET_WM_STATE_ABOVE"});
        EXPECT_EQ(s.x.Cardinal(shell, "_NET_WM_DESKTOP"), -1);
    }
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

// autoTime is set with and without ":AUTO", so the modifier alone makes the difference. An hour is
// long enough that the countdown does not answer during the test.
Stickiness RemindCase(const char *name, const char *modifiers, bool sticky) {
    RemindRequest r;
    r.modifiers = modifiers;
    r.autoTime = 3600;
    return {name, r.Bytes(), "OrvUI", sticky};
}

// The same for ACTION: a time is sent in both cases, and only the modifier starts the countdown.
Stickiness ActionCase(const char *name, const char *modifiers, bool sticky) {
    ActionRequest r;
    r.modifiers = modifiers;
    r.autoTime = 3600;
    return {name, r.Bytes(), "OrvUI", sticky};
}

INSTANTIATE_TEST_SUITE_P(Cases, Workspaces,
                         ::testing::Values(RemindCase("RemindWithCountdown", ":AUTO", true),
                                           RemindCase("RemindWithoutCountdown", "", false),
                                           ActionCase("ActionWithCountdown", ":AUTO", true),
                                           ActionCase("ActionWithoutCountdown", "", false),
                                           Stickiness{"Progress", ProgressRequest{}.Bytes(),
                                                      "ORVProgress", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The preview comes back into view with its main window when their monitor
// is unplugged; both are centred on the monitor left, exactly.
TEST(MonitorChange, PreviewAndMainWindowComeBackFromAnUnpluggedMonitor) {
    Session s(false, 3840, 1080);
    ASSERT_TRUE(SplitIntoMonitors(s.server, 2));
    // Half of 3840 is 1920, so x = 2500 lies on the right monitor, the one unplugged later.
    s.x.MovePointer(2500, 300);
    ActionRequest r;
    r.modifiers = ":PREVIEW";
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell);
    ASSERT_EQ(w.size(), 3u);
    s.x.Click(w[2]);
    Window popup = s.Preview();
    ASSERT_NE(popup, 0u) << s.Finish();
    // Makes sure that the preview starts out on the right monitor; otherwise the move checked
    // below could pass without having happened.
    ASSERT_GE(s.x.Geom(popup).x, 1920);
    s.x.MovePointer(2500, 300);
    ASSERT_TRUE(UnplugLastMonitor(s.server, 2));
    for (Window win : {shell, popup}) {
        // The program reacts to the change in its own time, so the position is polled, up to five
        // seconds for each window. A window 810 wide ends at x = (1920 - 810) / 2 = 555.
        EXPECT_TRUE(s.x.WaitFor(
            [&] {
                Geometry g = s.x.Geom(win);
                return g.x == (1920 - g.width) / 2 && g.y == (1080 - g.height) / 2;
            },
            5s, s.program.get()))
            << "window " << win << " at " << s.x.Geom(win).x << ", " << s.x.Geom(win).y;
    }
    s.x.SendDeleteWindow(popup);
    // Waits until the preview has gone, so that the second close request reaches a program with
    // only its main window left.
    ASSERT_TRUE(s.x.AwaitGone(XClient::ByName("ORVagentPreview")));
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

struct Split {
    const char *name;
    int width, height; // the screen, cut into two monitors side by side
    int pointerX, pointerY;
    // Counted from 0 at the left. A pointer at x = 1920 on the 3840 screen is already on monitor
    // 1, as monitor 0 ends at 1919.
    int monitor; // the one the dialog must be centred on
};

void PrintTo(const Split &c, std::ostream *os) {
    *os << c.name;
}

// The REMIND dialog is 810 pixels wide: wider than an 800-pixel monitor.
const Split kSplits[] = {
    {"PointerOnRight", 3840, 1080, 2500, 300, 1},
    {"PointerOnLeft", 3840, 1080, 100, 900, 0},
    {"PointerOnLeftEdgeOfRight", 3840, 1080, 1920, 0, 1},
    {"WiderThanItsMonitor", 1600, 480, 1500, 50, 1},
};

class TwoMonitors : public ::testing::TestWithParam<Split> {};

TEST_P(TwoMonitors, DialogIsCentredOnThePointersMonitor) {
    const Split &c = GetParam();
    Session s(false, c.width, c.height);
    ASSERT_TRUE(SplitIntoMonitors(s.server, 2));
    // Must precede Start, since the dialog picks its monitor from where the pointer is when it
    // opens.
    s.x.MovePointer(c.pointerX, c.pointerY);
    s.Start(RemindRequest{}.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    Geometry g = s.x.Geom(shell);
    int monitorWidth = c.width / 2;
    // On the 3840 screen, a dialog 810 wide on monitor 1 opens at 1920 + (1920 - 810) / 2 = 2475.
    // On the 1600 screen it is 800 + (800 - 810) / 2 = 795.
    EXPECT_EQ(g.x, c.monitor * monitorWidth + (monitorWidth - g.width) / 2);
    EXPECT_EQ(g.y, (c.height - g.height) / 2);
    if (g.width > monitorWidth) {
        // A dialog wider than its monitor stays centred and is not pushed to the edge, so it
        // reaches into the left monitor: 795 is less than 800.
        EXPECT_LT(g.x, c.monitor * monitorWidth);
    }
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoMonitors, ::testing::ValuesIn(kSplits),
                         [](const ::testing::TestParamInfo<Split> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
