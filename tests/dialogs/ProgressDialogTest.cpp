// The PROGRESS dialog: its Hide button, Ctrl+H and the close request.
#include "DialogTest.h"

namespace {

enum class Way { HideButton, CtrlH, WindowManager };

// One way of ending the dialog and the answer it must give. The flag decides whether the session
// runs a window manager, and with it how the Ctrl+H case prepares its key press.
struct Ending {
    const char *name;
    Way way;
    const char *answer;
    bool windowManager;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Ending; failures then show the case's name instead of raw bytes.
void PrintTo(const Ending &e, std::ostream *os) {
    *os << e.name;
}

class ProgressEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(ProgressEnding, Answers) {
    Session s(GetParam().windowManager);
    ProgressRequest r;
    s.Start(r.Bytes());
    Window shell = s.Main("ORVProgress");
    ASSERT_NE(shell, 0u) << s.Finish();
    EXPECT_EQ(s.x.Title(shell), r.title);
    auto w = s.x.Widgets(shell);
    // The size check guards the indexing below: w[0] is the message and w[1] the Hide button.
    ASSERT_EQ(w.size(), 2u);
    switch (GetParam().way) {
    case Way::HideButton:
        s.x.Click(w[1]);
        break;
    case Way::CtrlH:
        // Without a window manager the pointer goes onto the button itself, and no focus is
        // awaited before the keys are sent.
        s.x.MovePointerTo(GetParam().windowManager ? w[0] : w[1]);
        // The pointer's move is the person's input: the window manager gives the
        // dialog the keyboard once it has rested, and keys count a second later.
        if (GetParam().windowManager) {
            ASSERT_TRUE(s.x.WaitFor([&] { return s.x.HasFocus(shell); }, 10s, s.program.get()))
                << "the dialog never got the keyboard";
        }
        std::this_thread::sleep_for(kPastTheGuard);
        s.x.CtrlH();
        break;
    case Way::WindowManager:
        s.x.CloseByWindowManager(shell);
        break;
    }
    ExpectAnswer(s.Finish(), GetParam().answer);
}

// The last argument turns each name into the test's suffix, as in
// Ways/ProgressEnding.Answers/CtrlH, so names must be unique and valid in a test name.
INSTANTIATE_TEST_SUITE_P(Ways, ProgressEnding,
                         ::testing::Values(Ending{"HideButton", Way::HideButton, "OK", true},
                                           Ending{"CtrlH", Way::CtrlH, "OK", true},
                                           Ending{"CtrlHPointerOnButton", Way::CtrlH, "OK", false},
                                           Ending{"WindowManager", Way::WindowManager, "CLOSED",
                                                  true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ProgressDialog, ClickOnTheMessageDoesNothing) {
    Session s(true);
    s.Start(ProgressRequest{}.Bytes());
    Window shell = s.Main("ORVProgress");
    ASSERT_NE(shell, 0u) << s.Finish();
    s.x.MovePointerTo(s.x.Widgets(shell)[0]);
    s.x.Click(s.x.Widgets(shell)[0]);
    // The close comes after the click: its answer alone shows the click answered nothing.
    s.x.CloseByWindowManager(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

struct Layout {
    Geometry text, button;
    // Stays -1 until measured, so a run that failed early cannot pass for a label with no
    // children.
    int labelChildren = -1;
};

// Returns a value, so the fatal ASSERT macros cannot be used here; failed checks are recorded and
// guarded by hand. Everything is measured before the click on Hide, which ends the dialog.
Layout ShowProgress(const std::string &message) {
    Session s(false);
    ProgressRequest r;
    r.message = message;
    s.Start(r.Bytes());
    Layout l;
    Window shell = s.Main("ORVProgress");
    EXPECT_NE(shell, 0u);
    if (!shell)
        return l;
    auto w = s.x.Widgets(shell);
    EXPECT_EQ(w.size(), 2u);
    if (w.size() == 2) {
        l.text = s.x.Geom(w[0]);
        l.button = s.x.Geom(w[1]);
        l.labelChildren = static_cast<int>(s.x.Children(w[0]).size());
        s.x.Click(w[1]);
    }
    ExpectAnswer(s.Finish(), "OK");
    return l;
}

TEST(ProgressDialog, ButtonIsCentredTenPixelsUnderTheMessage) {
    Layout l = ShowProgress("Installing updates, please wait.");
    EXPECT_EQ(l.text.border, 0);
    // A message 200 wide and a button 60 wide give x = 70. The formula has no border term, hence
    // the check for a zero border first.
    EXPECT_EQ(l.button.x, (l.text.width - l.button.width) / 2);
    EXPECT_EQ(l.button.y, l.text.y + l.text.height + 10);
}

TEST(ProgressDialog, MessageOfSeveralLinesGrowsWithoutScrollBar) {
    Layout one = ShowProgress("Installing updates");
    Layout three = ShowProgress("Installing updates\nfor the whole of this long second line\nnow");
    EXPECT_EQ(three.labelChildren, 0) << "a label has no scroll bar";
    // Twice, not three times, because fixed margins do not grow with the lines: with 14 pixels a
    // line and 4 of margin, 18 becomes 46, not 54.
    EXPECT_GE(three.text.height, 2 * one.text.height);
    EXPECT_GT(three.text.width, one.text.width) << "the widest line sets the width";
    EXPECT_EQ(three.button.x, (three.text.width - three.button.width) / 2);
}

} // namespace
