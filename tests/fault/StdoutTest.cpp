// The agent stops reading before the answer: the helper must still end on
// its own, in bounded time, with its own status although its write meets a
// broken pipe. No line can come through the closed pipe, so its status is
// all there is to judge.

#include "tests/support/Expect.h"
#include "tests/support/Requests.h"
#include "tests/support/XHarness.h"

#include <gtest/gtest.h>

namespace {

TEST(StdoutClosed, CountdownAnswerStillEnds) {
    XServer server;
    Program p(RunOptions{server.Name()});
    p.CloseStdout();
    ActionRequest r;
    r.modifiers = ":CANCEL:AUTO";
    r.autoTime = 1;
    ASSERT_TRUE(p.Write(r.Bytes()));
    p.CloseStdin();
    ExpectNoLine(p.Finish(30s), 0);
}

TEST(StdoutClosed, ErrorAnswerStillEnds) {
    Program p(RunOptions{});
    p.CloseStdout();
    p.Write("PROGRESS\nTITLE:0\n");
    p.CloseStdin();
    ExpectNoLine(p.Finish(30s), 255);
}

// Both ends gone while the dialog waits; the display going away then ends it.
TEST(StdoutClosed, WithStdinClosedAndDisplayGone) {
    XServer server;
    Program p(RunOptions{server.Name()});
    ASSERT_TRUE(p.Write(ProgressRequest{}.Bytes()));
    p.CloseStdin();
    {
        XClient x(server.Name());
        ASSERT_NE(x.Await("ORVProgress", p), 0u) << p.Finish();
    }
    p.CloseStdout();
    server.Kill();
    ExpectNoLine(p.Finish(40s), 255);
}

} // namespace
