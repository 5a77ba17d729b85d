// The display dies while a dialog is up: the helper answers "XIOError" and
// exits with 255 instead of hanging or dying silently.

#include "tests/support/Expect.h"
#include "tests/support/Requests.h"
#include "tests/support/XHarness.h"

#include <gtest/gtest.h>

namespace {

// An ACTIONUI dialog with all its parts and no countdown.
ActionRequest EveryPart() {
    ActionRequest r;
    r.modifiers = ":CANCEL:PREVIEW:REMIND";
    return r;
}

struct Dialog {
    const char *name;
    std::string request; // one that waits for the user
    const char *windowClass;
};

const Dialog kDialogs[] = {
    {"Progress", ProgressRequest{}.Bytes(), "ORVProgress"},
    {"Remind", RemindRequest{}.Bytes(), "OrvUI"},
    {"Action", EveryPart().Bytes(), "OrvUI"},
};

void PrintTo(const Dialog &c, std::ostream *os) {
    *os << c.name;
}

class XServerKilled : public ::testing::TestWithParam<Dialog> {};

TEST_P(XServerKilled, AnswersXIOError) {
    XServer server;
    Program p(RunOptions{server.Name()});
    ASSERT_TRUE(p.Write(GetParam().request));
    p.CloseStdin();
    {
        XClient x(server.Name());
        ASSERT_NE(x.Await(GetParam().windowClass, p), 0u) << p.Finish();
    }
    server.Kill();
    ExpectError(p.Finish(40s), "XIOError");
}

INSTANTIATE_TEST_SUITE_P(EachDialog, XServerKilled, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<Dialog> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
