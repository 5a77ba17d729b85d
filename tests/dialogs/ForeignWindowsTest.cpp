// Other programs' windows vanish between two of the dialog's requests about
// them: the dialog goes on and answers.
#include "DialogTest.h"

namespace {

// The keyboard is in a window that comes and goes while the dialog checks,
// after it asked to be activated, whether it got the keyboard.
TEST(ForeignWindows, FocusCheckSurvivesTheFocusedWindowClosing) {
    Session s(true);
    WindowChurn churn(s.server.Name());
    s.Start(RemindRequest{}.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    // The flag follows the check that found the keyboard elsewhere.
    EXPECT_TRUE(s.x.WaitFor([&] { return s.x.Urgent(shell); }, 10s, s.program.get())) << s.Finish();
    EXPECT_GT(churn.Rounds(), 100);
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

// Frames replaced one after another around the dialog, as a window manager
// restarting them would, while the monitors change under it.
TEST(ForeignWindows, MonitorCheckSurvivesFramesReplaced) {
    Session s(false, 2560, 800);
    ASSERT_TRUE(SplitIntoMonitors(s.server, 2));
    s.Start(RemindRequest{}.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    {
        WindowChurn frames(s.server.Name(), shell);
        ASSERT_TRUE(UnplugLastMonitor(s.server, 2));
        // Each size change is a notice the dialog checks its windows after.
        for (const char *size : {"1300x800", "1280x800", "1300x800", "1280x800"}) {
            std::this_thread::sleep_for(300ms);
            ASSERT_EQ(RunTool({"xrandr", "--fb", size}, s.server.Name()), 0);
        }
        std::this_thread::sleep_for(300ms);
        EXPECT_GT(frames.Rounds(), 100);
    }
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

} // namespace
