// Shared checks of the dialog tests.
#pragma once

#include <gtest/gtest.h>

#include "Requests.h"

#include <thread>

// An answer: exactly one line, written before the pause, and status 0.
inline void ExpectAnswer(const Outcome &o, const std::string &line) {
    SCOPED_TRACE(::testing::Message() << o);
    EXPECT_FALSE(o.timedOut);
    EXPECT_EQ(o.out, line + "\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.lineBeforeExit) << "the line must be written before the pause";
}

inline void ExpectError(const Outcome &o, const std::string &line) {
    SCOPED_TRACE(::testing::Message() << o);
    EXPECT_FALSE(o.timedOut);
    EXPECT_EQ(o.out, line + "\n");
    EXPECT_EQ(o.status, 255);
    EXPECT_TRUE(o.lineBeforeExit) << "the line must be written before the pause";
}

inline double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}
