#pragma once

// In these tests ExitCleanup throws this instead of writing, pausing and
// exiting, so that an ending can be looked at.

#include <gtest/gtest.h>

#include <string>

struct TestExit {
    int status;
    bool hasLine;
    std::string line;
};

// The ending that step runs into; a step that returns is a test failure.
template <class Step> TestExit EndingOf(Step step) {
    try {
        step();
    } catch (const TestExit &exit) {
        return exit;
    }
    ADD_FAILURE() << "the step returned instead of ending the helper";
    return TestExit{0, false, "(none)"};
}
