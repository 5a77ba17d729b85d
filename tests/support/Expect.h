// The checks every suite makes of how a run ended, so that dialog and fault
// tests hold the program to the same contract.
#pragma once

#include "tests/support/XHarness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// A case of a parameterised test; failure messages and test names show its name.
struct NamedCase {
    const char *name;
};

inline std::ostream &operator<<(std::ostream &os, const NamedCase &c) {
    return os << c.name;
}

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const {
        return info.param.name;
    }
};

// Exactly one line, written before the pause, and the exit status.
inline void ExpectLine(const Outcome &o, const std::string &line, int status) {
    SCOPED_TRACE(::testing::Message() << o);
    EXPECT_FALSE(o.timedOut);
    EXPECT_EQ(o.signal, 0);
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

// Only for an agent that closed its end of stdout: no line can arrive, and the
// program still ends by itself with the status the answer would have had.
inline void ExpectNoLine(const Outcome &o, int status) {
    SCOPED_TRACE(::testing::Message() << o);
    EXPECT_FALSE(o.timedOut);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.status, status);
}

// A countdown of that many seconds answered on time: not before, at one step a
// second, and not so late that its steps must have been longer. The margin
// above is what a loaded machine keeps.
inline void ExpectCountdownPace(const Outcome &o, int seconds) {
    EXPECT_GE(o.lineAfter, std::chrono::seconds(seconds))
        << "answered before the countdown ran out";
    EXPECT_LT(o.lineAfter, std::chrono::seconds(seconds) + 4s) << "the countdown's steps are slow";
}
