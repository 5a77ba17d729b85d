// The REMIND dialog: "Run now", the remind row, its countdown and the close request.
#include "DialogTest.h"

#include <algorithm>

namespace {

TEST(RemindDialog, RunNowAnswersRunall) {
    Session s(true);
    s.Start(RemindRequest{}.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    EXPECT_EQ(s.x.Title(shell), "Software updates");
    auto p = RemindParts(s, shell);
    ASSERT_NE(p.ok, 0u);
    s.x.Click(p.ok);
    ExpectAnswer(s.Finish(), "RUNALL");
}

TEST(RemindDialog, LayoutPutsTheRemindRowBesideTheRightAlignedButton) {
    Session s(false);
    s.Start(RemindRequest{}.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto p = RemindParts(s, shell);
    ASSERT_NE(p.list, 0u);
    Geometry text = s.x.Geom(p.textmain), ok = s.x.Geom(p.ok), remind = s.x.Geom(p.remind),
             view = s.x.Geom(p.viewport), list = s.x.Geom(p.list);
    EXPECT_EQ(text.width, 800);
    EXPECT_EQ(text.height, 100);
    EXPECT_EQ(ok.x, text.width + 2 * text.border - ok.width);
    EXPECT_GT(ok.y, text.y + text.height);
    EXPECT_EQ(remind.y, ok.y);
    EXPECT_LT(remind.x, ok.x);
    EXPECT_EQ(view.y, ok.y);
    // The button's x is read while the dialog is built; before the first layout the
    // toolkit may still report 0 there instead of the form's distance.
    EXPECT_TRUE(view.x == remind.x + remind.width + 8 * text.border ||
                view.x == remind.width + 8 * text.border)
        << view.x << " for a remind button at " << remind.x << " of width " << remind.width;
    EXPECT_GT(view.x, remind.x + remind.width + 2 * remind.border) << "the list must not overlap";
    // Forty pixels, or two whole rows of the list's font and its margins where more.
    // All seventeen delays until the first second trims them.
    int rowHeight = (list.height - 4) / 17;
    EXPECT_EQ((list.height - 4) % 17, 0) << list.height;
    EXPECT_EQ(view.height, std::max(40, 2 * (rowHeight + 2))) << list.height;
    // The widened viewport leaves the whole width of the list beside its scroll bar.
    Window clip = 0, bar = 0;
    for (Window c : s.x.Children(p.viewport))
        (s.x.Children(c).empty() ? bar : clip) = c;
    ASSERT_NE(bar, 0u);
    ASSERT_NE(clip, 0u);
    EXPECT_GE(s.x.Geom(clip).width, list.width);
    CloseExpectClosed(s, shell);
}

TEST(RemindDialog, TitleEndsAtTheFirstNul) {
    Session s(false);
    RemindRequest r;
    r.title = std::string("Up\0dates", 8);
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    EXPECT_EQ(s.x.Title(shell), "Up");
    CloseExpectClosed(s, shell);
}

struct Preselect {
    int64 remindTime, maxRemindTime;
    const char *answer;
};

void PrintTo(const Preselect &p, std::ostream *os) {
    *os << p.remindTime << "/" << p.maxRemindTime << " -> " << p.answer;
}

class RemindPreselection : public ::testing::TestWithParam<Preselect> {};

// The time left stays far above the chosen delay, so trimming never moves the selection.
TEST_P(RemindPreselection, RemindButtonAnswersTheSelectedDelay) {
    Session s(false);
    s.Start(RemindWithDelays(GetParam().remindTime, GetParam().maxRemindTime).Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto p = RemindParts(s, shell);
    ASSERT_NE(p.remind, 0u);
    s.x.Click(p.remind);
    ExpectAnswer(s.Finish(), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Times, RemindPreselection,
    ::testing::Values(Preselect{7200, 86400, "REMIND:7200"}, Preselect{60, 86400, "REMIND:60"},
                      Preselect{100, 86400, "REMIND:300"}, Preselect{0, 86400, "REMIND:3600"},
                      Preselect{-5, 86400, "REMIND:3600"}, Preselect{86400, 500000, "REMIND:86400"},
                      Preselect{432000, 500000, "REMIND:432000"},
                      Preselect{500000, 500000, "REMIND:60"}));

TEST(RemindDialog, ChoosingAnotherDelayInTheList) {
    Session s(false);
    // The first row is selected and scrolled to the top.
    s.Start(RemindWithEveryDelay().Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto p = RemindParts(s, shell);
    ASSERT_NE(p.list, 0u);
    Geometry list = s.x.Geom(p.list);
    int row = list.height / 17;
    s.x.ClickAt(p.list, list.width / 2, row + row / 2 + 1); // the second row
    s.x.Click(p.remind);
    ExpectAnswer(s.Finish(), "REMIND:300");
}

// Trimming removes rows from the list, which the list shows by getting shorter.
TEST(RemindDialog, TrimmingMovesTheSelectionToTheLongestDelayLeft) {
    Session s(false);
    s.Start(RemindWithDelays(3600, 3600).Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto p = RemindParts(s, shell);
    ASSERT_NE(p.list, 0u);
    int first = s.x.Geom(p.list).height;
    int now = ShorterListHeight(s, p.list, first);
    ASSERT_NE(now, 0) << "the list never got shorter\n" << s.Finish();
    // 17 rows became 6: eleven rows of equal height went.
    ASSERT_EQ((first - now) % 11, 0) << first << " -> " << now;
    int rowHeight = (first - now) / 11;
    EXPECT_EQ(first - 17 * rowHeight, now - 6 * rowHeight);
    s.x.Click(p.remind);
    ExpectAnswer(s.Finish(), "REMIND:2700");
}

TEST(RemindDialog, CountdownGivesTheRemindAnswerAfterTrimming) {
    Session s(false);
    RemindRequest r;
    r.modifiers = ":AUTO";
    r.autoTime = 5;
    r.remindTime = 3600;
    r.maxRemindTime = 3600;
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto p = RemindParts(s, shell, true);
    if (p.text3) {
        Geometry text = s.x.Geom(p.textmain), label = s.x.Geom(p.text3);
        EXPECT_EQ(label.width, text.width);
        EXPECT_GT(label.y, text.y + text.height);
        EXPECT_GT(s.x.Geom(p.ok).y, label.y + label.height);
    }
    Outcome o = s.Finish();
    ExpectAnswer(o, "REMIND:2700");
    ExpectCountdownPace(o, 5);
}

struct CountdownCase {
    int64 autoTime, remindTime, maxRemindTime;
    const char *answer;
};

void PrintTo(const CountdownCase &c, std::ostream *os) {
    *os << c.autoTime << "s " << c.remindTime << "/" << c.maxRemindTime << " -> " << c.answer;
}

class RemindCountdown : public ::testing::TestWithParam<CountdownCase> {};

// The countdown answers with the delay selected when it runs out, after any trimming.
TEST_P(RemindCountdown, AnswersTheDelayLeftSelected) {
    Session s(false);
    RemindRequest r;
    r.modifiers = ":AUTO";
    r.autoTime = GetParam().autoTime;
    r.remindTime = GetParam().remindTime;
    r.maxRemindTime = GetParam().maxRemindTime;
    s.Start(r.Bytes());
    ExpectAnswer(s.Finish(), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Times, RemindCountdown,
    ::testing::Values(CountdownCase{3, 7200, 0, "REMIND:2700"}, // both become 3600
                      CountdownCase{3, 0, 600, "REMIND:300"},   // 3600 clamped to 600
                      CountdownCase{3, -1, -1, "REMIND:2700"},  // negative means 3600
                      CountdownCase{2, 500000, 500000, "REMIND:60"},
                      CountdownCase{2, 172800, 172800, "REMIND:86400"},
                      CountdownCase{1, 86400, 500000, "REMIND:86400"}, // a countdown of one second
                      CountdownCase{3, 7200, 30, "REMIND:0"}));        // no time left

// The label reads the fixed sentence followed by the plain interval text.
TEST(RemindDialog, CountdownLabelShowsTheSentenceAndTheTimeLeft) {
    Session s(false);
    RemindRequest r;
    r.modifiers = ":AUTO";
    r.autoTime = 90;
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto p = RemindParts(s, shell, true);
    ASSERT_NE(p.text3, 0u);
    Ink label = s.x.InkOf(p.text3);
    ASSERT_FALSE(label.Empty());
    s.x.Click(p.ok);
    ExpectAnswer(s.Finish(), "RUNALL");
    auto drawn = [](const std::string &text) {
        ProgressRequest pr;
        pr.message = text;
        return ProgressMessageInk(pr);
    };
    const std::string sentence = "The 'Remind again' button will automatically activate in ";
    bool found = false;
    for (const char *left : {"00:01:30", "00:01:29", "00:01:28", "00:01:27"})
        found = found || label == drawn(sentence + left);
    EXPECT_TRUE(found) << "the countdown label reads none of the first seconds";
}

TEST(RemindDialog, NoTimeLeftOffersImmediately) {
    Session s(false);
    RemindRequest r;
    r.maxRemindTime = 30;
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto p = RemindParts(s, shell);
    ASSERT_NE(p.list, 0u);
    int first = s.x.Geom(p.list).height;
    int now = ShorterListHeight(s, p.list, first);
    ASSERT_NE(now, 0) << "the list never got shorter\n" << s.Finish();
    // One row is left of seventeen; the viewport keeps the list at least as tall as itself.
    EXPECT_LE(now, std::max(s.x.Geom(p.viewport).height, 2 * first / 17)) << first << " -> " << now;
    s.x.Click(p.remind);
    ExpectAnswer(s.Finish(), "REMIND:0");
}

TEST(RemindDialog, LastSecondMakesTheRemindButtonInsensitive) {
    Session s(false);
    RemindRequest r;
    r.maxRemindTime = 1;
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto p = RemindParts(s, shell);
    ASSERT_NE(p.list, 0u);
    int rows = s.x.Geom(p.list).height;
    EXPECT_FALSE(s.x.DrawnInsensitive(p.ok));
    ASSERT_TRUE(s.x.WaitFor([&] { return s.x.DrawnInsensitive(p.remind); }, 15s, s.program.get()))
        << "the remind button never turned insensitive\n"
        << s.Finish();
    s.x.Click(p.remind);
    EXPECT_EQ(s.x.Geom(p.list).height, rows) << "the list must no longer change";
    EXPECT_FALSE(s.x.DrawnInsensitive(p.ok));
    // The click on OK comes after the one on the insensitive button: its answer
    // alone shows that the first answered nothing.
    s.x.Click(p.ok);
    ExpectAnswer(s.Finish(), "RUNALL");
}

struct CloseCase : NamedCase {
    bool windowManager;
};

class RemindClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(RemindClose, CloseRequestAnswersClosed) {
    Session s(GetParam().windowManager);
    s.Start(RemindRequest{}.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    if (GetParam().windowManager) {
        s.x.CloseByWindowManager(shell);
    } else {
        // Another protocol message is no close request: a click on the list's
        // second row, handled after it, is drawn while nothing has been answered.
        s.x.SendProtocol(shell, "WM_TAKE_FOCUS");
        auto p = RemindParts(s, shell);
        ASSERT_NE(p.list, 0u);
        const Ink before = s.x.InkOf(p.list);
        Geometry list = s.x.Geom(p.list);
        int row = list.height / 17;
        s.x.ClickAt(p.list, list.width / 2, row + row / 2 + 1);
        EXPECT_TRUE(
            s.x.WaitFor([&] { return !(s.x.InkOf(p.list) == before); }, 15s, s.program.get()))
            << "the click on the list was not drawn";
        EXPECT_EQ(s.program->OutputSoFar(), "") << "WM_TAKE_FOCUS answered";
        s.x.SendProtocol(shell, "WM_DELETE_WINDOW");
    }
    ExpectAnswer(s.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(By, RemindClose,
                         ::testing::Values(CloseCase{"WindowManager", true},
                                           CloseCase{"DeleteMessage", false}),
                         CaseName());

} // namespace
