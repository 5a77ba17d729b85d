// The dialogs without a mouse: Tab, Return, Space, the arrows and Escape, and the
// first second after a window appears, in which no key counts.
#include "DialogTest.h"

#include <X11/X.h>

#include <vector>

namespace {

#ifndef ORV_APPDEFAULTS_DIR
#error "the build passes ORV_APPDEFAULTS_DIR"
#endif

// A key and how often it is pressed.
struct Stroke {
    const char *key;
    int times = 1;
    bool shift = false;
};

void Type(XClient &x, const std::vector<Stroke> &strokes) {
    for (const Stroke &k : strokes)
        for (int i = 0; i < k.times; ++i) {
            x.PressKey(k.key, k.shift);
            std::this_thread::sleep_for(50ms);
        }
}

RemindRequest Remind() {
    return RemindRequest{};
}

ActionRequest Action(const char *modifiers) {
    ActionRequest r;
    r.modifiers = modifiers;
    r.autoTime = 60; // a countdown must not answer before the keys do
    return r;
}

struct Reach {
    const char *name;
    std::string request;
    const char *cls;
    std::vector<Stroke> strokes; // from the first focus to the button
    size_t button;               // index among the window's widgets, in creation order
    const char *answer;
};

struct ReachKey {
    Reach reach;
    const char *key;
};

void PrintTo(const ReachKey &r, std::ostream *os) {
    *os << r.reach.name << " " << r.key;
}

// Widgets in creation order:
//   REMIND: textmain, ok, remind, viewport (reading order remind, list, ok);
//   ACTIONUI: textmain, ok, preview, cancel, remind, viewport (reading order
//   preview, cancel, ok, then remind, list);
//   PROGRESS: text, button.
const Reach kReaches[] = {
    {"RemindFirstFocus", Remind().Bytes(), "OrvUI", {}, 2, "REMIND:7200"},
    {"RemindRunNow", Remind().Bytes(), "OrvUI", {{"Tab", 2}}, 1, "RUNALL"},
    {"RemindRunNowBackwards", Remind().Bytes(), "OrvUI", {{"Tab", 1, true}}, 1, "RUNALL"},
    {"RemindAround", Remind().Bytes(), "OrvUI", {{"Tab", 3}}, 2, "REMIND:7200"},
    {"ActionRemind", Action(":PREVIEW:CANCEL:REMIND").Bytes(), "OrvUI", {}, 4, "REMIND:7200"},
    {"ActionCancel", Action(":PREVIEW:CANCEL:REMIND").Bytes(), "OrvUI", {{"Tab", 3}}, 3, "CANCEL"},
    {"ActionAccept", Action(":PREVIEW:CANCEL:REMIND").Bytes(), "OrvUI", {{"Tab", 4}}, 1, "OK"},
    {"ActionAcceptBackwards",
     Action(":PREVIEW:CANCEL:REMIND").Bytes(),
     "OrvUI",
     {{"Tab", 1, true}},
     1,
     "OK"},
    {"ActionCancelOnly", Action(":CANCEL").Bytes(), "OrvUI", {}, 2, "CANCEL"},
    {"ActionCancelThenAccept", Action(":CANCEL").Bytes(), "OrvUI", {{"Tab", 1}}, 1, "OK"},
    {"ActionAcceptAlone", Action("").Bytes(), "OrvUI", {{"Tab", 1}}, 1, "OK"},
    {"ProgressHide", ProgressRequest{}.Bytes(), "ORVProgress", {}, 1, "OK"},
};

std::vector<ReachKey> ReachKeys() {
    std::vector<ReachKey> all;
    for (const Reach &r : kReaches)
        for (const char *key : {"Return", "space"})
            all.push_back({r, key});
    return all;
}

class KeyboardReach : public ::testing::TestWithParam<ReachKey> {};

TEST_P(KeyboardReach, ButtonAnswersItsOwnAnswer) {
    const Reach &r = GetParam().reach;
    Session s(true);
    s.Start(r.request);
    Window shell = s.Main(r.cls);
    ASSERT_NE(shell, 0u) << s.Finish();
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    Type(s.x, r.strokes);
    EXPECT_TRUE(FramedAlone(s, shell, r.button));
    EXPECT_TRUE(s.program->OutputSoFar().empty()) << "moving the focus answered";
    s.x.PressKey(GetParam().key);
    ExpectAnswer(s.Finish(), r.answer);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, KeyboardReach, ::testing::ValuesIn(ReachKeys()),
                         [](const auto &info) {
                             return std::string(info.param.reach.name) +
                                    (info.param.key == std::string("space") ? "Space" : "Return");
                         });

struct ListMove : NamedCase {
    int64 remindTime, maxRemindTime;
    std::vector<Stroke> strokes; // with the list focused
    const char *answer;
};

class KeyboardList : public ::testing::TestWithParam<ListMove> {};

// Tab reaches the list, the keys move its selection, Shift+Tab goes back to the
// remind button, which answers the delay now selected.
TEST_P(KeyboardList, SelectionMovesAndTheRemindButtonAnswersIt) {
    Session s(true);
    s.Start(RemindWithDelays(GetParam().remindTime, GetParam().maxRemindTime).Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    s.x.PressKey("Tab");
    EXPECT_TRUE(FramedAlone(s, shell, 3)) << "the list's viewport is not framed";
    Type(s.x, GetParam().strokes);
    EXPECT_TRUE(s.program->OutputSoFar().empty()) << "moving the selection answered";
    s.x.PressKey("Tab", true);
    EXPECT_TRUE(FramedAlone(s, shell, 2));
    s.x.PressKey("Return");
    ExpectAnswer(s.Finish(), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardList,
    ::testing::Values(ListMove{"Down", 60, 500000, {{"Down"}}, "REMIND:300"},
                      ListMove{"DownTwiceUpOnce", 60, 500000, {{"Down", 2}, {"Up"}}, "REMIND:300"},
                      ListMove{"UpStopsAtTheTop", 300, 500000, {{"Up", 3}}, "REMIND:60"},
                      ListMove{"End", 60, 500000, {{"End"}}, "REMIND:432000"},
                      ListMove{"EndThenUp", 60, 500000, {{"End"}, {"Up"}}, "REMIND:345600"},
                      ListMove{"Home", 86400, 500000, {{"Home"}}, "REMIND:60"},
                      // Trimmed to six rows after the first second: End is the longest left.
                      ListMove{"EndOfTheTrimmedList", 60, 3600, {{"End"}}, "REMIND:2700"},
                      ListMove{
                          "DownStopsAtTheTrimmedEnd", 1800, 3600, {{"Down", 4}}, "REMIND:2700"}),
    CaseName());

// Return on the list reminds with the delay chosen there.
TEST(Keyboard, ReturnOnTheListReminds) {
    Session s(true);
    s.Start(RemindWithEveryDelay().Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    Type(s.x, {{"Tab"}, {"Down", 2}});
    s.x.PressKey("Return");
    ExpectAnswer(s.Finish(), "REMIND:600");
}

struct EscapeCase : NamedCase {
    std::string request;
    const char *cls;
};

class KeyboardEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(KeyboardEscape, AnswersClosed) {
    Session s(true);
    s.Start(GetParam().request);
    Window shell = s.Main(GetParam().cls);
    ASSERT_NE(shell, 0u) << s.Finish();
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    s.x.PressKey("Escape");
    ExpectAnswer(s.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, KeyboardEscape,
    ::testing::Values(EscapeCase{"Remind", Remind().Bytes(), "OrvUI"},
                      EscapeCase{"Action", Action(":PREVIEW:CANCEL:REMIND:AUTO").Bytes(), "OrvUI"},
                      EscapeCase{"Progress", ProgressRequest{}.Bytes(), "ORVProgress"}),
    CaseName());

// The preview opens from the keyboard, Escape closes it alone, and while it is open
// its insensitive button is passed over.
TEST(Keyboard, PreviewWindowOpensClosesAndIsSkippedWhileOpen) {
    Session s(true);
    s.Start(Action(":PREVIEW:CANCEL").Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell);
    ASSERT_EQ(w.size(), 4u);
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    EXPECT_TRUE(FramedAlone(s, shell, 3)) << "the first focus is not on Cancel";
    s.x.PressKey("Tab", true); // back from Cancel to the preview button
    EXPECT_TRUE(FramedAlone(s, shell, 2));
    s.x.PressKey("Return");
    // The preview opens over the main window; move it aside as a user would.
    Window popup = s.Preview();
    ASSERT_NE(popup, 0u) << "Return did not open the preview\n" << s.Finish();
    ASSERT_TRUE(s.x.MoveTo(popup, 0, 0));
    EXPECT_TRUE(s.x.DrawnInsensitive(w[2]));

    // In the preview window the keys serve that window: its Hide button has the focus.
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, popup));
    EXPECT_TRUE(FramedAlone(s, popup, 1));
    s.x.PressKey("Escape");
    EXPECT_TRUE(s.x.AwaitGone(XClient::ByName("ORVagentPreview")));
    EXPECT_TRUE(StaysSilent(*s.program, 500ms)) << "closing the preview must not answer";

    // Open again, close by Return on Hide. The main window gets the keyboard
    // anew, and with it the first second's guard.
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    s.x.PressKey("Return");
    popup = s.Preview();
    ASSERT_NE(popup, 0u) << "the preview did not open a second time\n" << s.Finish();
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, popup));
    s.x.PressKey("space");
    EXPECT_TRUE(s.x.AwaitGone(XClient::ByName("ORVagentPreview")));
    EXPECT_TRUE(s.x.WaitFor([&] { return !s.x.DrawnInsensitive(w[2]); }));

    // Open a third time and leave it open: Tab in the main window passes over the
    // insensitive preview button.
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    s.x.PressKey("Return");
    popup = s.Preview();
    ASSERT_NE(popup, 0u) << s.Finish();
    ASSERT_TRUE(s.x.MoveTo(popup, 0, 0));
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    std::vector<size_t> seen;
    for (int i = 0; i < 4; ++i) {
        s.x.PressKey("Tab");
        std::this_thread::sleep_for(100ms);
        for (size_t b : {1u, 2u, 3u})
            if (s.x.FocusFramed(w[b]))
                seen.push_back(b);
    }
    EXPECT_EQ(seen, (std::vector<size_t>{3, 1, 3, 1})) << "the focus went to the preview button";
    s.x.PressKey("Tab");
    s.x.PressKey("Return");
    ExpectAnswer(s.Finish(), "CANCEL");
}

// Opening the preview with Return is answering the dialog, not typing in
// another window: the preview opens with the keyboard, not quietly.
TEST(Keyboard, PreviewOpenedWithReturnTakesTheKeyboardAtOnce) {
    Session s(true);
    s.Start(Action(":PREVIEW:CANCEL").Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    s.x.Activate(shell);
    ASSERT_TRUE(s.x.WaitFor([&] { return s.x.HasFocus(shell); }, kEventBound, s.program.get()));
    std::this_thread::sleep_for(kPastTheGuard);
    s.x.PressKey("Tab", true); // back from Cancel to the preview button
    s.x.PressKey("Return");
    Window popup = s.Preview();
    ASSERT_NE(popup, 0u) << "Return did not open the preview\n" << s.Finish();
    EXPECT_FALSE(s.x.Urgent(popup)) << "the preview opened quietly";
    EXPECT_NE(s.x.Cardinal(popup, "_NET_WM_USER_TIME"), 0);
    EXPECT_TRUE(s.x.WaitFor([&] { return s.x.HasFocus(popup); }, 1s, s.program.get()))
        << "the preview waited for the keys to rest";
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

// Keys that arrive within 0.3 s of the map are dropped, not kept for later.
struct Early : NamedCase {
    std::string request;
    const char *cls;
    bool ctrlH;
    const char *answerLater;
};

class KeyGuard : public ::testing::TestWithParam<Early> {};

// A key the harness sent too late to tell (a loaded machine) is tried again on
// a fresh dialog.
TEST_P(KeyGuard, KeyRightAfterTheMapIsDropped) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        Session s(true);
        s.Start(GetParam().request);
        Window shell = s.x.AwaitViewable(XClient::ByClass(GetParam().cls, "ORVagentPreview"));
        ASSERT_NE(shell, 0u) << s.Finish();
        auto mapped = Clock::now();
        ASSERT_TRUE(s.x.Focus(shell));
        if (GetParam().ctrlH)
            s.x.CtrlH();
        else
            s.x.PressKey("Return");
        if (SecondsSince(mapped) >= 0.3)
            continue;
        EXPECT_TRUE(StaysSilent(*s.program, 1500ms)) << "a key in the first second answered";
        EXPECT_EQ(s.x.FindClients(XClient::ByClass(GetParam().cls, "ORVagentPreview")).size(), 1u)
            << "the dialog went away";
        // The same key later counts.
        ASSERT_TRUE(s.x.Focus(shell));
        if (GetParam().ctrlH)
            s.x.CtrlH();
        else
            s.x.PressKey("Return");
        ExpectAnswer(s.Finish(), GetParam().answerLater);
        return;
    }
    GTEST_SKIP() << "the harness never pressed the key early enough to judge the guard";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, KeyGuard,
    ::testing::Values(Early{"RemindReturn", Remind().Bytes(), "OrvUI", false, "REMIND:7200"},
                      Early{"ActionReturn", Action(":CANCEL").Bytes(), "OrvUI", false, "CANCEL"},
                      Early{"ProgressCtrlH", ProgressRequest{}.Bytes(), "ORVProgress", true, "OK"}),
    CaseName());

// The guard counts from the moment the window gets the keyboard, not from its
// map: a dialog that waited without it (the person was busy) drops the first
// second's keys once it has it. No window manager: only the test gives it the
// keyboard.
TEST(KeyGuard, CountsFromTheKeyboardNotFromTheMap) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        Session s(false);
        s.Start(Remind().Bytes());
        Window shell = s.Main();
        ASSERT_NE(shell, 0u) << s.Finish();
        // Waiting unfocused past the first second.
        std::this_thread::sleep_for(kPastTheGuard);
        ASSERT_TRUE(s.x.Focus(shell));
        auto focused = Clock::now();
        s.x.PressKey("Return");
        if (SecondsSince(focused) >= 0.3)
            continue; // too late to tell: a fresh dialog
        EXPECT_TRUE(StaysSilent(*s.program, 1500ms)) << "a key in the first second answered";
        s.x.PressKey("Return");
        ExpectAnswer(s.Finish(), "REMIND:7200");
        return;
    }
    GTEST_SKIP() << "the harness never pressed the key early enough to judge the guard";
}

// The guard lasts its whole second: a key two thirds into it is still
// dropped, and the first key after it counts. A key the harness sent too late
// to tell is tried again on a fresh dialog.
TEST(KeyGuard, LastsAWholeSecond) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        Session s(false);
        s.Start(Remind().Bytes());
        Window shell = s.Main();
        ASSERT_NE(shell, 0u) << s.Finish();
        ASSERT_TRUE(s.x.Focus(shell));
        auto focused = Clock::now();
        std::this_thread::sleep_for(650ms);
        s.x.PressKey("Return");
        if (SecondsSince(focused) >= 0.95) {
            s.x.SendDeleteWindow(shell);
            s.Finish();
            continue;
        }
        std::this_thread::sleep_for(kPastTheGuard - 650ms);
        EXPECT_EQ(s.program->OutputSoFar(), "") << "a key two thirds into the guard answered";
        s.x.PressKey("Return");
        ExpectAnswer(s.Finish(), "REMIND:7200");
        return;
    }
    GTEST_SKIP() << "the harness never pressed the key early enough to judge the guard";
}

// A key already down when the window gets the keyboard (a hand resting on it
// in another program) presses nothing, however long the server repeats it,
// until it is let go; the same key pressed anew counts.
class HeldKey : public ::testing::TestWithParam<Early> {};

TEST_P(HeldKey, PressesNothingUntilReleased) {
    Session s(false);
    s.Start(GetParam().request);
    Window shell = s.x.AwaitViewable(XClient::ByClass(GetParam().cls, "ORVagentPreview"));
    ASSERT_NE(shell, 0u) << s.Finish();
    const char *key = GetParam().ctrlH ? "h" : "Return";
    if (GetParam().ctrlH)
        s.x.KeyDown("Control_L");
    s.x.KeyDown(key);
    ASSERT_TRUE(s.x.Focus(shell));
    EXPECT_TRUE(StaysSilent(*s.program, 2500ms)) << "the held key pressed the dialog";
    s.x.KeyUp(key);
    if (GetParam().ctrlH)
        s.x.KeyUp("Control_L");
    if (GetParam().ctrlH)
        s.x.CtrlH();
    else
        s.x.PressKey("Return");
    ExpectAnswer(s.Finish(), GetParam().answerLater);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, HeldKey,
    ::testing::Values(Early{"RemindReturn", Remind().Bytes(), "OrvUI", false, "REMIND:7200"},
                      Early{"ProgressCtrlH", ProgressRequest{}.Bytes(), "ORVProgress", true, "OK"}),
    CaseName());

// The very first key after the guard, Return, never accepts or runs.
struct FirstKey : NamedCase {
    std::string request;
    const char *answer; // nullptr: nothing has the focus, nothing answers
};

class KeyboardFirstReturn : public ::testing::TestWithParam<FirstKey> {};

TEST_P(KeyboardFirstReturn, NeitherAcceptsNorRuns) {
    Session s(true);
    s.Start(GetParam().request);
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    s.x.PressKey("Return");
    if (GetParam().answer) {
        Outcome o = s.Finish();
        EXPECT_NE(o.out, "OK\n");
        EXPECT_NE(o.out, "RUNALL\n");
        ExpectAnswer(o, GetParam().answer);
        return;
    }
    EXPECT_TRUE(StaysSilent(*s.program, 1500ms));
    s.x.PressKey("Escape");
    ExpectAnswer(s.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, KeyboardFirstReturn,
    ::testing::Values(FirstKey{"Remind", Remind().Bytes(), "REMIND:7200"},
                      FirstKey{"ActionWithEverything",
                               Action(":AUTO:PREVIEW:CANCEL:REMIND").Bytes(), "REMIND:7200"},
                      FirstKey{"ActionCancel", Action(":CANCEL").Bytes(), "CANCEL"},
                      FirstKey{"ActionAlone", Action("").Bytes(), nullptr},
                      FirstKey{"ActionPreview", Action(":PREVIEW").Bytes(), nullptr}),
    CaseName());

struct Look : NamedCase {
    bool installed;
};

class FocusFrame : public ::testing::TestWithParam<Look> {};

// The frame shows in the toolkit's own look and in the installed one, and moving
// it leaves every widget where and as large as it was.
TEST_P(FocusFrame, ShowsAndMovesWithoutMovingAnything) {
    Session s(true);
    std::vector<std::pair<std::string, std::string>> vars;
    if (GetParam().installed)
        vars.push_back({"XFILESEARCHPATH", std::string(ORV_APPDEFAULTS_DIR) + "/%N"});
    s.Start(Action(":PREVIEW:CANCEL:REMIND").Bytes(), vars);
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell);
    ASSERT_EQ(w.size(), 6u);
    std::vector<Geometry> before;
    for (Window c : w)
        before.push_back(s.x.Geom(c));
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    // Reading order from the remind button: list, preview, cancel, ok, remind.
    for (size_t expected : {4u, 5u, 2u, 3u, 1u, 4u}) {
        EXPECT_TRUE(FramedAlone(s, shell, expected));
        s.x.PressKey("Tab");
    }
    for (size_t i = 0; i < w.size(); ++i)
        EXPECT_EQ(s.x.Geom(w[i]), before[i]) << "widget " << i << " moved or changed size";
    s.x.PressKey("Escape");
    ExpectAnswer(s.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(Looks, FocusFrame,
                         ::testing::Values(Look{"Toolkit", false}, Look{"Installed", true}),
                         CaseName());

} // namespace
