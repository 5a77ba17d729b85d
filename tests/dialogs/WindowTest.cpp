// Placement on the screen and the endings through the error handlers.
#include "DialogTest.h"

#include <sys/stat.h>

namespace {

// A dialog on a screen of that size, without a window manager.
struct CentreCase : NamedCase {
    std::string request;
    const char *cls;
    int width, height;
};

class Centring : public ::testing::TestWithParam<CentreCase> {};

// Without a window manager the position on the root is the one the dialog chose,
// centred even where the dialog is larger than the screen.
TEST_P(Centring, DialogIsCentred) {
    const CentreCase &c = GetParam();
    Session s(false, c.width, c.height);
    s.Start(c.request);
    Window shell = s.Main(c.cls);
    ASSERT_NE(shell, 0u) << s.Finish();
    Geometry g = s.x.Geom(shell);
    EXPECT_EQ(g.x, (c.width - g.width) / 2);
    EXPECT_EQ(g.y, (c.height - g.height) / 2);
    if (c.width < g.width) {
        EXPECT_LT(g.x, 0);
    }
    s.x.SendProtocol(shell, "WM_DELETE_WINDOW");
    ExpectAnswer(s.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Centring,
    ::testing::Values(
        CentreCase{{"Remind1280x800"}, RemindRequest{}.Bytes(), "OrvUI", 1280, 800},
        CentreCase{{"Remind1024x768"}, RemindRequest{}.Bytes(), "OrvUI", 1024, 768},
        CentreCase{{"Remind640x480"}, RemindRequest{}.Bytes(), "OrvUI", 640, 480},
        CentreCase{{"Remind400x120"}, RemindRequest{}.Bytes(), "OrvUI", 400, 120},
        CentreCase{{"Progress1000x700"}, ProgressRequest{}.Bytes(), "ORVProgress", 1000, 700}),
    CaseName());

struct Lost {
    const char *name;
    std::string request;
    const char *cls;
};

void PrintTo(const Lost &l, std::ostream *os) {
    *os << l.name;
}

std::string RemindCountingDown() {
    RemindRequest r;
    r.modifiers = ":AUTO";
    r.autoTime = 60;
    return r.Bytes();
}

std::string ActionWithRemindAndCancel() {
    ActionRequest r;
    r.modifiers = ":REMIND:CANCEL";
    return r.Bytes();
}

class LosingTheDisplay : public ::testing::TestWithParam<Lost> {};

TEST_P(LosingTheDisplay, AnswersXIOError) {
    Session s(false);
    s.Start(GetParam().request);
    ASSERT_NE(s.Main(GetParam().cls), 0u) << s.Finish();
    s.x.Close(); // the harness must not lose its own connection with it
    s.server.Kill();
    ExpectError(s.Finish(), "XIOError");
}

INSTANTIATE_TEST_SUITE_P(Dialogs, LosingTheDisplay,
                         ::testing::Values(Lost{"Remind", RemindCountingDown(), "OrvUI"},
                                           Lost{"ActionUI", ActionWithRemindAndCancel(), "OrvUI"},
                                           Lost{"Progress", ProgressRequest{}.Bytes(),
                                                "ORVProgress"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Another client destroys the countdown label; the next countdown step draws into a
// window that is gone, and the X error handler ends the dialog.
TEST(ErrorHandlers, XErrorNamesTheError) {
    Session s(false);
    RemindRequest r;
    r.modifiers = ":AUTO";
    r.autoTime = 60;
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell);
    ASSERT_EQ(w.size(), 5u);
    s.x.DestroyWindow(w[1]);
    ExpectError(s.Finish(), "XError: BadWindow (invalid Window parameter)");
}

// Another client destroys the dialog's window as soon as it shows: the error
// arrives inside a request that waits for its reply (the window's attributes,
// the server's time), and the dialog must still end with its line and status.
class DestroyedWhenShown : public ::testing::TestWithParam<bool> {};

TEST_P(DestroyedWhenShown, EndsWithXErrorAndItsStatus) {
    Session s(GetParam());
    s.Start(RemindRequest{}.Bytes());
    Window shell = s.x.AwaitViewable(XClient::ByClass("OrvUI"));
    ASSERT_NE(shell, 0u) << s.Finish();
    s.x.DestroyWindow(shell);
    // Whichever request meets the gone window first: one on the window, or the
    // drawing of a text on it.
    Outcome o = s.Finish(30s);
    std::string line = o.out.substr(0, o.out.find('\n'));
    EXPECT_TRUE(line == "XError: BadWindow (invalid Window parameter)" ||
                line == "XError: BadDrawable (invalid Pixmap or Window parameter)")
        << line;
    ExpectError(o, line);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, DestroyedWhenShown, ::testing::Bool(),
                         [](const auto &info) {
                             return std::string(info.param ? "Openbox" : "None");
                         });

// Another client destroys the window after the countdown's last step: the
// error arrives while the exit takes the windows down, after the answer.
// The agent still gets that one line and the answer's own status.
TEST(ErrorHandlers, AnErrorDuringTheExitKeepsTheAnswer) {
    Session s(false);
    ActionRequest r;
    r.modifiers = ":AUTO";
    r.autoTime = 3;
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell); // textmain, text3, ok
    ASSERT_EQ(w.size(), 3u);
    Ink first = s.x.InkOf(w[1]), now = first;
    // Two steps: the label now shows its last second.
    for (int step = 0; step < 2; ++step) {
        Ink before = now;
        ASSERT_TRUE(s.x.WaitFor([&] { return !((now = s.x.InkOf(w[1])) == before); }, kEventBound,
                                s.program.get()))
            << s.Finish();
    }
    s.x.DestroyWindow(shell);
    ExpectAnswer(s.Finish(), "OK");
}

std::string UnusedDisplay() {
    for (int n = 4000;; ++n) {
        struct stat st;
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (stat(socket.c_str(), &st) != 0 && stat(lock.c_str(), &st) != 0)
            return ":" + std::to_string(n);
    }
}

struct NoDisplay {
    const char *name;
    std::string request;
    bool answers; // an "XtError: " line and 255; else the toolkit's message and 1
};

void PrintTo(const NoDisplay &c, std::ostream *os) {
    *os << c.name;
}

class WithoutUsableDisplay : public ::testing::TestWithParam<NoDisplay> {};

// ACTIONUI sets its toolkit handler before the display opens and answers with
// it; REMIND and PROGRESS set theirs after, so the toolkit's own handler ends
// them, as it always did.
TEST_P(WithoutUsableDisplay, EndsAsEachRequestAlwaysDid) {
    Program p(GetParam().request, Program::Env{UnusedDisplay(), {}});
    Outcome o = p.Finish();
    SCOPED_TRACE(::testing::Message() << o);
    ASSERT_FALSE(o.timedOut);
    if (GetParam().answers) {
        EXPECT_EQ(o.out.rfind("XtError: ", 0), 0u);
        // Run as root, the toolkit leaves its message unformatted, without the display's name.
        EXPECT_NE(o.out.find("Can't open display"), std::string::npos);
        ASSERT_FALSE(o.out.empty());
        EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << "exactly one line";
        EXPECT_EQ(o.status, 255);
        EXPECT_TRUE(o.lineBeforeExit);
    } else {
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("Can't open display"), std::string::npos);
        EXPECT_EQ(o.status, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, WithoutUsableDisplay,
                         ::testing::Values(NoDisplay{"ActionUI", ActionRequest{}.Bytes(), true},
                                           NoDisplay{"Remind", RemindRequest{}.Bytes(), false},
                                           NoDisplay{"Progress", ProgressRequest{}.Bytes(), false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
