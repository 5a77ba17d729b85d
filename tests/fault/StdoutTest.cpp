// The agent stops reading before the answer: the helper must still end on
// its own, in bounded time, with its own status although its write meets a
// broken pipe.

#include "tests/support/XHarness.h"
#include "Requests.h"

#include <gtest/gtest.h>

namespace {

void ExpectEnded(const Outcome &o, int status) {
    EXPECT_FALSE(o.timedOut) << o;
    EXPECT_EQ(o.signal, 0) << o;
    EXPECT_EQ(o.status, status) << o;
    EXPECT_EQ(o.out, "") << o;
}

TEST(StdoutClosed, CountdownAnswerStillEnds) {
    XServer server;
    Program p(RunOptions{server.Name()});
    p.CloseStdout();
    ASSERT_TRUE(p.Write(ActionRequest(1)));
    p.CloseStdin();
    ExpectEnded(p.Finish(30s), 0);
}

TEST(StdoutClosed, ErrorAnswerStillEnds) {
    Program p(RunOptions{});
    p.CloseStdout();
    p.Write("PROGRESS\nTITLE:0\n");
    p.CloseStdin();
    ExpectEnded(p.Finish(30s), 255);
}

// Both ends gone while the dialog waits; the display going away then ends it.
TEST(StdoutClosed, WithStdinClosedAndDisplayGone) {
    XServer server;
    Program p(RunOptions{server.Name()});
    ASSERT_TRUE(p.Write(ProgressRequest()));
    p.CloseStdin();
    {
        XClient x(server.Name());
        ASSERT_NE(x.Await("ORVProgress", p), 0u) << p.Finish();
    }
    p.CloseStdout();
    server.Kill();
    ExpectEnded(p.Finish(40s), 255);
}

} // namespace
