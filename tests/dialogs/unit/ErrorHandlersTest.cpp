/*
 * Runs the toolkit's error handler under EndingOf, which yields the status and line it ends with.
 * Messages over 2038 bytes are cut, since the 9 bytes of "XtError: " and 2038 more make the limit
 * of 2047.
 */
#include "tests/support/TestExit.h"

#include <gtest/gtest.h>

#include <string>

// After the test headers: the X headers define names such as None and Bool.
#include "dialogs/ErrorHandlers.h"

namespace {

TEST(Xt_ErrorHandler, LineIsCutToTheLimit) {
    const struct {
        std::string message;
        std::string line;
    } cases[] = {
        {"Can't open display: :99", "XtError: Can't open display: :99"},
        {"", "XtError: "},
        {std::string(2038, 'e'), "XtError: " + std::string(2038, 'e')},
        {std::string(5000, 'e'), "XtError: " + std::string(2038, 'e')},
    };
    for (const auto &c : cases) {
        TestExit exit = EndingOf([&] { Xt_ErrorHandler(const_cast<char *>(c.message.c_str())); });
        EXPECT_EQ(exit.status, -1);
        EXPECT_EQ(exit.line, c.line);
        EXPECT_LE(exit.line.size(), 2047u);
    }
}

} // namespace
