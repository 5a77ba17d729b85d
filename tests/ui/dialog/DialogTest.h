// Shared checks of the dialog tests.
#pragma once

#include <gtest/gtest.h>

#include "Requests.h"

#include <thread>

// Exactly one line, written before the pause, and the exit status.
inline void ExpectLine(const Outcome &o, const std::string &line, int status) {
    SCOPED_TRACE(::testing::Message() << o);
    EXPECT_FALSE(o.timedOut);
    EXPECT_EQ(o.out, line + "\n");
    EXPECT_EQ(o.status, status);
    EXPECT_TRUE(o.lineBeforeExit) << "the line must be written before the pause";
}

inline void ExpectAnswer(const Outcome &o, const std::string &line) {
    ExpectLine(o, line, 0);
}

inline void ExpectError(const Outcome &o, const std::string &line) {
    ExpectLine(o, line, 255);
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
