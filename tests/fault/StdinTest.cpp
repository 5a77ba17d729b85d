// The agent's end of stdin closes in the middle of a payload: the helper
// names the field it could not read, shows nothing and exits with 255.

#include "tests/support/Expect.h"
#include "tests/support/XHarness.h"

#include <gtest/gtest.h>

namespace {

struct Cut {
    const char *name;
    std::string before; // the complete lines and payloads ahead of the cut field
    const char *key;
    const char *line;
};

// The first line and the remind times; with ":AUTO" the auto time before them.
std::string Remind(const char *modifiers) {
    std::string r = std::string("REMIND") + modifiers + "\n";
    if (std::string(modifiers).find(":AUTO") != std::string::npos)
        r += Field("AUTOTIME", 5);
    return r + Field("REMINDTIME", 60) + Field("MAXREMINDTIME", 600);
}

const std::string kTitle = Payload("TITLE", "T");
const std::string kMessage = Payload("MESSAGE", "M");

const Cut kCuts[] = {
    {"ProgressTitle", "PROGRESS\n", "TITLE", "Error: failed reading title"},
    {"ProgressMessage", "PROGRESS\n" + kTitle, "MESSAGE", "Error: failed reading message"},
    {"ProgressXlatePath", "PROGRESS:XLATE\n" + kTitle + kMessage, "XLATEPATH",
     "Error: failed reading translation file path"},
    {"RemindTitle", Remind(""), "TITLE", "Error: failed reading title"},
    {"RemindMessage", Remind(":AUTO") + kTitle, "MESSAGE", "Error: failed reading message"},
    {"RemindButton", Remind("") + kTitle + kMessage + Field("ACTIONCOUNT", 1), "BUTTONTEXT",
     "Error: failed reading button"},
    {"RemindXlatePath",
     Remind(":XLATE") + kTitle + kMessage + Field("ACTIONCOUNT", 1) + Payload("BUTTONTEXT", "B"),
     "XLATEPATH", "Error: failed reading translation file path"},
    {"ActionAutoMessage", "ACTIONUI:AUTO\n" + Field("AUTOTIME", 5), "AUTOMESSAGE",
     "Error: failed reading autoMessage"},
    {"ActionButton", "ACTIONUI:REMIND\n" + Field("REMINDTIME", 60) + Field("MAXREMINDTIME", 600),
     "BUTTONTEXT", "Error: failed reading button text"},
    {"ActionTitle", "ACTIONUI\n" + Payload("BUTTONTEXT", "B"), "TITLE",
     "Error: failed reading title"},
    {"ActionMessage", "ACTIONUI\n" + Payload("BUTTONTEXT", "B") + kTitle, "MESSAGE",
     "Error: failed reading message"},
    {"ActionPreview", "ACTIONUI:PREVIEW\n" + Payload("BUTTONTEXT", "B") + kTitle + kMessage,
     "ACTIONPREVIEW", "Error: failed reading preview"},
    {"ActionXlatePath", "ACTIONUI:XLATE\n" + Payload("BUTTONTEXT", "B") + kTitle + kMessage,
     "XLATEPATH", "Error: failed reading translation file path"},
};

void PrintTo(const Cut &c, std::ostream *os) {
    *os << c.name;
}

class StdinClosed : public ::testing::TestWithParam<Cut> {};

// Closed right after the key line, and after part of the payload.
TEST_P(StdinClosed, NamesTheFieldItCouldNotRead) {
    const Cut &cut = GetParam();
    for (size_t given : {size_t(0), size_t(37)}) {
        SCOPED_TRACE("payload bytes before the close: " + std::to_string(given));
        Program p(RunOptions{}); // no display: nothing may be shown anyway
        ASSERT_TRUE(p.Write(cut.before + cut.key + ":100\n" + std::string(given, 'x')));
        p.CloseStdin();
        ExpectError(p.Finish(), cut.line);
    }
}

INSTANTIATE_TEST_SUITE_P(EachPayload, StdinClosed, ::testing::ValuesIn(kCuts),
                         [](const ::testing::TestParamInfo<Cut> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
