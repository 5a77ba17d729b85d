// Shared checks of the dialog tests.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/Expect.h"
#include "tests/support/Requests.h"

#include <ostream>
#include <string>
#include <thread>

// Failure messages show an ink by its size, not its bytes.
inline void PrintTo(const Ink &ink, std::ostream *os) {
    *os << ink.width << "x" << ink.height << " pixels of ink";
}

inline double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// What the first widget of a dialog draws: a PROGRESS message, or the text of a REMIND
// dialog without countdown. Its second widget (Hide, the action button) then ends it.
inline Ink FirstWidgetInk(const std::string &request,
                          std::vector<std::pair<std::string, std::string>> vars, const char *cls,
                          size_t widgets, const std::string &answer) {
    Session s(false);
    s.Start(request, std::move(vars));
    Ink ink;
    Window shell = s.Main(cls);
    EXPECT_NE(shell, 0u);
    if (shell) {
        auto w = s.x.Widgets(shell);
        EXPECT_EQ(w.size(), widgets);
        if (w.size() == widgets) {
            ink = s.x.InkOf(w[0]);
            s.x.Click(w[1]);
        }
    }
    ExpectAnswer(s.Finish(), answer);
    return ink;
}

// How a PROGRESS dialog draws its message.
inline Ink ProgressMessageInk(const ProgressRequest &r,
                              std::vector<std::pair<std::string, std::string>> vars = {}) {
    return FirstWidgetInk(r.Bytes(), std::move(vars), "ORVProgress", 2, "OK");
}

// The remind list's height once it has got shorter than first, or 0 when it never did.
inline int ShorterListHeight(Session &s, Window list, int first) {
    int now = first;
    if (!s.x.WaitFor([&] { return (now = s.x.Geom(list).height) < first; }, 15s, s.program.get()))
        return 0;
    return now;
}

// Longer than the first second after the map in which keys are dropped, counted from
// when the harness has found the window laid out (at least 0.3 s after its map).
constexpr auto kPastTheGuard = 1200ms;
// How long a test waits for what must come (a focus, a flag, a frame drawn):
// room for a machine that runs the whole suite, ended by the event itself.
constexpr auto kEventBound = 15s;

// Gives the window the keyboard as a click on it would and lets the guard run out.
inline void TakeKeyboard(Session &s, Window shell) {
    ASSERT_TRUE(s.x.Focus(shell)) << "the window did not get the keyboard focus";
    std::this_thread::sleep_for(kPastTheGuard);
}

// Exactly the widget at index `framed` of the window shows the focus frame.
inline ::testing::AssertionResult FramedAlone(Session &s, Window shell, size_t framed) {
    auto w = s.x.Widgets(shell);
    if (framed >= w.size())
        return ::testing::AssertionFailure() << "no widget " << framed;
    bool ok = s.x.WaitFor([&] { return s.x.FocusFramed(w[framed]); }, kEventBound);
    if (!ok)
        return ::testing::AssertionFailure() << "widget " << framed << " is not framed";
    for (size_t i = 0; i < w.size(); ++i)
        if (i != framed && s.x.FocusFramed(w[i]))
            return ::testing::AssertionFailure() << "widget " << i << " is framed as well";
    return ::testing::AssertionSuccess();
}

// A REMIND request with the given delays and everything else plain.
inline RemindRequest RemindWithDelays(int64 remindTime, int64 maxRemindTime) {
    RemindRequest r;
    r.remindTime = remindTime;
    r.maxRemindTime = maxRemindTime;
    return r;
}

// No delay of this list is ever dropped, and its first row is selected.
inline RemindRequest RemindWithEveryDelay() {
    return RemindWithDelays(60, 500000);
}

// Widgets of the REMIND form in creation order; text3 only with a countdown.
struct RemindWidgets {
    Window shell = 0, textmain = 0, text3 = 0, ok = 0, remind = 0, viewport = 0, list = 0;
};

// All 0 (and a failure) unless the window holds the form's widgets.
inline RemindWidgets RemindParts(Session &s, Window shell, bool countdown = false) {
    auto w = s.x.Widgets(shell);
    RemindWidgets r;
    EXPECT_EQ(w.size(), countdown ? 5u : 4u);
    if (w.size() != (countdown ? 5u : 4u))
        return r;
    size_t i = 0;
    r.shell = shell;
    r.textmain = w[i++];
    if (countdown)
        r.text3 = w[i++];
    r.ok = w[i++];
    r.remind = w[i++];
    r.viewport = w[i++];
    r.list = RemindList(s.x, r.viewport);
    return r;
}

// Starts a REMIND dialog without countdown and finds its window and widgets, list
// included; the test cannot go on without them.
inline void OpenRemind(Session &s, const RemindRequest &r, RemindWidgets &p) {
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    p = RemindParts(s, shell);
    ASSERT_NE(p.textmain, 0u);
    ASSERT_NE(p.list, 0u);
}

// The close request a window manager sends for its close button answers CLOSED.
inline void CloseExpectClosed(Session &s, Window shell) {
    s.x.SendProtocol(shell, "WM_DELETE_WINDOW");
    ExpectAnswer(s.Finish(), "CLOSED");
}
