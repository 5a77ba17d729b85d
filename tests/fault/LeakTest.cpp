// One full run of each dialog kind, translated, in the sanitizer build: the
// exit must not report a leak (toolkit-internal ones are suppressed in
// tests/lsan.supp) or any other sanitizer finding.

#include "tests/support/Expect.h"
#include "tests/support/Requests.h"
#include "tests/support/XHarness.h"

#include <gtest/gtest.h>

namespace {

// Looks for the names the sanitizers put in their reports on stderr; "runtime error" is the
// wording of the undefined behaviour one.
void ExpectClean(const Outcome &o) {
    EXPECT_EQ(o.err.find("LeakSanitizer"), std::string::npos) << o;
    EXPECT_EQ(o.err.find("AddressSanitizer"), std::string::npos) << o;
    EXPECT_EQ(o.err.find("runtime error"), std::string::npos) << o;
}

// The members are built before SetUp runs, so directory and server exist even when the test is
// then skipped. A Program local to a test body is destroyed before them.
class FullRun : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef ORV_SANITIZED_PROGRAM
        GTEST_SKIP() << "leaks are only seen in the sanitizer build (-DORV_SANITIZE=ON)";
#endif
        // Each line holds a source text, a tab and its translation. The requests name the
        // directory, not this file.
        dir.Write("de.xlat", "Hide\tAusblenden\nCancel\tAbbrechen\n"
                             " in 1 hour\t in 1 Stunde\n"
                             "Accepted in {x}\tAngenommen in {x}\n");
        options.display = server.Name();
        options.locale = "de_DE.UTF-8";
    }
    TempDir dir;
    XServer server;
    RunOptions options;
};

TEST_F(FullRun, Progress) {
    Program p(options);
    ProgressRequest r;
    r.modifiers = ":XLATE";
    r.xlatePath = dir.Path();
    ASSERT_TRUE(p.Write(r.Bytes()));
    p.CloseStdin();
    {
        // The inner block ends the client's life before the wait for the exit.
        XClient x(server.Name());
        XWindow w = x.Await("ORVProgress", p);
        ASSERT_NE(w, 0u) << p.Finish();
        x.SendDeleteWindow(w);
    }
    Outcome o = p.Finish(60s);
    ExpectAnswer(o, "CLOSED");
    ExpectClean(o);
}

TEST_F(FullRun, Remind) {
    Program p(options);
    RemindRequest r;
    r.modifiers = ":AUTO:XLATE";
    r.autoTime = 2;
    r.remindTime = 600;
    // The auto time of 2 s runs out without a click, and the expected answer carries the remind
    // time, 600.
    r.message = "{n} actions are waiting."; // a remind text names its count
    r.xlatePath = dir.Path();
    ASSERT_TRUE(p.Write(r.Bytes()));
    p.CloseStdin();
    Outcome o = p.Finish(60s);
    ExpectAnswer(o, "REMIND:600");
    ExpectClean(o);
}

TEST_F(FullRun, Action) {
    Program p(options);
    ActionRequest r;
    // Asks for all optional parts at once, so that one run covers their cleanup too.
    r.modifiers = ":CANCEL:PREVIEW:REMIND:AUTO:XLATE";
    r.autoTime = 2;
    r.autoMessage = "Accepted in {x}";
    r.xlatePath = dir.Path();
    ASSERT_TRUE(p.Write(r.Bytes()));
    p.CloseStdin();
    Outcome o = p.Finish(60s);
    ExpectAnswer(o, "OK");
    ExpectClean(o);
}

} // namespace
