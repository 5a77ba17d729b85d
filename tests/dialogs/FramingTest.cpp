// Requests that end before any window opens: they run with no display at all,
// so a handler that wrongly went on to open one could not answer as expected.
#include "tests/support/XHarness.h"

#include <gtest/gtest.h>

namespace {

// A row holds the whole input for one run and the exact answer it must get. The expected line
// names the field at which reading stopped, so it also tells how far the reader got.
struct Row {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, or googletest refuses it at registration.
    const char *name;
    std::string request;
    std::string line;        // the one line expected on stdout
    // Empty means that only the first line will do. A count of 2147483647 needs a second one: the
    // buffer may be refused, or granted and then the payload found too short.
    std::string alternative; // a second acceptable line, where the machine decides
};

// googletest finds this overload through the argument's namespace; without it a failing row would
// be printed as raw bytes.
void PrintTo(const Row &row, std::ostream *os) {
    *os << row.name;
}

// The explicit length keeps NUL bytes, at which a conversion from a plain literal would stop. The
// title below passes 16: "a", a line break, the nine bytes of MESSAGE:3, a line break, then NUL,
// "b", CR and LF.
std::string S(const char *bytes, size_t n) {
    return std::string(bytes, n);
}

const std::string kTitle = Payload("TITLE", "Updates");
const std::string kMessage = Payload("MESSAGE", "Two updates are waiting.");
const std::string kButton = Payload("BUTTONTEXT", "Run now");
const std::string kRemindTimes = Field("REMINDTIME", 600) + Field("MAXREMINDTIME", 3600);

// Fields have a fixed order, and a row must be valid up to the point it tests, or it gets an
// earlier field's error. REMIND takes its times, title, message, action count and button; ACTIONUI
// takes the times its modifiers ask for, then button, title and message; PROGRESS takes title and
// message. With :AUTO, AUTOTIME comes before the remind times.
std::vector<Row> Rows() {
    // The first line must match exactly: upper case, no blank before a colon, no carriage return,
    // and only modifiers that the command knows. REMIND:AUTO passes but PROGRESS:AUTO fails, and
    // CANCEL suits ACTIONUI but not REMIND. Blanks and tabs after the last modifier are fine, and
    // so is a repeated modifier.
    const std::string badCommand = "Error: Bad command";
    // ACTIONUI also gives this answer when its input ends where the button is due. Another field
    // in the button's place gives the button error instead, so the two cases have separate rows.
    const std::string badTitle = "Error: Bad title";
    // Two rows use this to show that payloads are read by count. After TITLE:3 the reader takes
    // "abc" from "abcMESSAGE:0" and finds the next key right behind it, whose zero count gives
    // this error. A title that itself contains MESSAGE:3 also ends here, at the MESSAGE:0 that
    // follows it, because keys inside a payload do not count.
    const std::string badMessage = "Error: Bad message";
    const std::string badButton = "Error: Bad button text";
    // An AUTOTIME of 0 or -3 is refused like an absent one. The remind times are laxer: -5 and 0
    // pass, and that request fails only at its title.
    const std::string badAuto = "Error: Bad auto time error";
    // REMIND answers "bad1" instead when nothing but skipped lines follows the command, with or
    // without :AUTO; an end after AUTOTIME gives this error. AUTOTIME without :AUTO lands here
    // too, as a wrong key in REMINDTIME's place.
    const std::string badRemind = "Error: Bad remind time error";
    const std::string badMax = "Error: Bad max remind time error";
    const std::string badAutoMessage = "Error: Bad auto message error";
    const std::string badPreview = "Error: Bad preview";
    const std::string badCount = "Error: Bad action count";
    // A valid start without modifiers, so that the rows built on it can fail at the title or
    // later.
    const std::string remindHead = "REMIND\n" + kRemindTimes;
    // Leaves out the command line because two commands share it: after ACTIONUI:AUTO the input
    // then ends at the title, after ACTIONUI:AUTO:REMIND at the remind time.
    const std::string autoHead = Field("AUTOTIME", 5) + Payload("AUTOMESSAGE", "Runs in ");
    // A "failed reading" line means that key and count were accepted but too few bytes followed:
    // MESSAGE:9 with "abc" lacks six. In SingleByteLinesAreSkipped the lines A and B and the C
    // behind the payload "abc" are dropped, and MESSAGE:5 then finds only two bytes.
    return {
        // First line and dispatch.
        {"EmptyInput", "", badCommand, ""},
        {"OnlyBlankLines", "\n   \n\t\t\n \t \n", badCommand, ""},
        {"UnknownWord", "HELLO\n" + kTitle + kMessage, badCommand, ""},
        {"WordInOtherCase", "progress\n" + kTitle + kMessage, badCommand, ""},
        {"RemindEr", "REMINDER\n" + kRemindTimes + kTitle, badCommand, ""},
        {"BlankBeforeModifier", "PROGRESS :XLATE\n" + kTitle + kMessage, badCommand, ""},
        {"CarriageReturnEndsFirstLine", "PROGRESS\r\n" + kTitle + kMessage, badCommand, ""},
        {"ProgressWithAuto", "PROGRESS:AUTO\n" + kTitle + kMessage, badCommand, ""},
        {"ProgressModifierInOtherCase", "PROGRESS:xlate\n" + kTitle + kMessage, badCommand, ""},
        {"RemindWithCancel", "REMIND:CANCEL\n" + kRemindTimes, badCommand, ""},
        {"RemindWithBlankBetweenModifiers", "REMIND:AUTO :XLATE\n", badCommand, ""},
        {"ActionUIWithUnknownModifier", "ACTIONUI:PREVIEW:HIDE\n" + kButton, badCommand, ""},
        {"ActionUIWithTrailingLetter", "ACTIONUIX\n" + kButton, badCommand, ""},
        {"ActionUIModifierWithoutColon", "ACTIONUIPREVIEW\n" + kButton, badCommand, ""},
        // Modifiers that are accepted: the request goes on to its first field.
        {"ProgressXlateTwice", "PROGRESS:XLATE:XLATE\n", badTitle, ""},
        {"TrailingBlanksAfterModifiers", "REMIND:AUTO:XLATE \t \n", "bad1", ""},
        {"ActionUIEveryModifier", "ACTIONUI:XLATE:AUTO:REMIND:CANCEL:PREVIEW:AUTO\n", badAuto, ""},
        {"ActionUIRemindAndAuto", "ACTIONUI:REMIND:AUTO\n", badAuto, ""},
        // Lines that the reader skips: blank and single-byte lines, also between fields.
        {"SingleByteLinesAreSkipped", "A\n\nPROGRESS\nB\n  \nTITLE:3\nabcC\n\t\nMESSAGE:5\nxy",
         "Error: failed reading message", ""},
        // PROGRESS fields.
        {"ProgressNothingAfterCommand", "PROGRESS\n", badTitle, ""},
        {"ProgressTitleCountZero", "PROGRESS\nTITLE:0\n" + kMessage, badTitle, ""},
        {"ProgressTitleCountNegative", "PROGRESS\nTITLE:-4\nabcd\n" + kMessage, badTitle, ""},
        {"ProgressTitleWithoutNumber", "PROGRESS\nTITLE:\nabcd\n" + kMessage, badTitle, ""},
        {"ProgressTitleKeyInOtherCase", "PROGRESS\ntitle:4\nabcd\n" + kMessage, badTitle, ""},
        {"ProgressTitleWithLeadingBlank", "PROGRESS\n TITLE:4\nabcd\n" + kMessage, badTitle, ""},
        {"ProgressMessageFirst", "PROGRESS\n" + kMessage + kTitle, badTitle, ""},
        {"ProgressTitleShort", "PROGRESS\nTITLE:50\nonly a few bytes\n",
         "Error: failed reading title", ""},
        {"ProgressTitleHugeCount", "PROGRESS\nTITLE:2147483647\nshort\n",
         "Error: failed reading title", "Error: failed allocating title buffer"},
        {"ProgressNoMessage", "PROGRESS\n" + kTitle, badMessage, ""},
        {"ProgressMessageCountZero", "PROGRESS\n" + kTitle + "MESSAGE:0\n", badMessage, ""},
        {"ProgressMessageShort", "PROGRESS\n" + kTitle + "MESSAGE:9\nabc",
         "Error: failed reading message", ""},
        {"ProgressXlatePathShort", "PROGRESS:XLATE\n" + kTitle + kMessage + "XLATEPATH:40\n/tmp\n",
         "Error: failed reading translation file path", ""},
        // Key line forms: a blank before the digits and text after them are fine,
        // so these requests fail only at the short message that follows.
        {"BlankBeforeDigits", "PROGRESS\nTITLE: 5\nabcde" + std::string("MESSAGE:9\nabc"),
         "Error: failed reading message", ""},
        {"SignBeforeDigits", "PROGRESS\nTITLE:+5\nabcde" + std::string("MESSAGE:9\nabc"),
         "Error: failed reading message", ""},
        {"TextAfterDigits", "PROGRESS\nTITLE:5 bytes follow\nabcde" + std::string("MESSAGE:9\nabc"),
         "Error: failed reading message", ""},
        // Payloads are read by count: line breaks, NULs and a missing line end.
        {"PayloadWithLineBreaksAndNul",
         "PROGRESS\n" + Payload("TITLE", S("a\nMESSAGE:3\n\0b\r\n", 16)) + "MESSAGE:0\n",
         badMessage, ""},
        {"PayloadWithoutLineEnd", "PROGRESS\nTITLE:3\nabcMESSAGE:0\n", badMessage, ""},
        {"PayloadOfOneByteThenKeyLine", "PROGRESS\nTITLE:1\nXMESSAGE:4\nab",
         "Error: failed reading message", ""},
        // REMIND fields.
        {"RemindNothingAfterCommand", "REMIND\n", "bad1", ""},
        {"RemindAutoNothingAfterCommand", "REMIND:AUTO\n", "bad1", ""},
        {"RemindOnlyBlankLinesAfterCommand", "REMIND\n\n  \nx\n", "bad1", ""},
        {"RemindAutoTimeZero", "REMIND:AUTO\nAUTOTIME:0\n" + kRemindTimes, badAuto, ""},
        {"RemindAutoTimeNegative", "REMIND:AUTO\nAUTOTIME:-3\n" + kRemindTimes, badAuto, ""},
        {"RemindAutoTimeMissing", "REMIND:AUTO\n" + kRemindTimes + kTitle, badAuto, ""},
        {"RemindAutoThenEnd", "REMIND:AUTO\nAUTOTIME:5\n", badRemind, ""},
        {"RemindAutoTimeWithoutAuto", "REMIND\nAUTOTIME:5\n" + kRemindTimes, badRemind, ""},
        {"RemindTimeMalformed", "REMIND\nREMINDTIME:soon\nMAXREMINDTIME:60\n", badRemind, ""},
        {"RemindMaxMissing", "REMIND\nREMINDTIME:60\n", badMax, ""},
        {"RemindMaxMalformed", "REMIND\nREMINDTIME:60\nMAXREMINDTIME:x\n" + kTitle, badMax, ""},
        {"RemindMaxWrongKey", "REMIND\nREMINDTIME:60\n" + kTitle, badMax, ""},
        {"RemindNegativeTimesAccepted", "REMIND\nREMINDTIME:-5\nMAXREMINDTIME:0\n", badTitle, ""},
        {"RemindNoTitle", remindHead, badTitle, ""},
        {"RemindTitleCountZero", remindHead + "TITLE:0\n" + kMessage, badTitle, ""},
        {"RemindTitleShort", remindHead + "TITLE:30\nabc\n", "Error: failed reading title", ""},
        {"RemindNoMessage", remindHead + kTitle, badMessage, ""},
        {"RemindMessageCountZero", remindHead + kTitle + "MESSAGE:0\n", badMessage, ""},
        {"RemindMessageShort", remindHead + kTitle + "MESSAGE:30\nabc\n",
         "Error: failed reading message", ""},
        {"RemindNoActionCount", remindHead + kTitle + kMessage, badCount, ""},
        {"RemindActionCountZero", remindHead + kTitle + kMessage + "ACTIONCOUNT:0\n" + kButton,
         badCount, ""},
        {"RemindActionCountMalformed",
         remindHead + kTitle + kMessage + "ACTIONCOUNT:many\n" + kButton, badCount, ""},
        {"RemindNoButton", remindHead + kTitle + kMessage + "ACTIONCOUNT:2\n", badButton, ""},
        {"RemindButtonCountZero", remindHead + kTitle + kMessage + "ACTIONCOUNT:2\nBUTTONTEXT:0\n",
         badButton, ""},
        {"RemindButtonShort", remindHead + kTitle + kMessage + "ACTIONCOUNT:2\nBUTTONTEXT:20\nRun",
         "Error: failed reading button", ""},
        {"RemindXlatePathShort",
         "REMIND:XLATE\n" + kRemindTimes + kTitle + kMessage + "ACTIONCOUNT:2\n" + kButton +
             "XLATEPATH:99\n/opt",
         "Error: failed reading translation file path", ""},
        // ACTIONUI fields.
        {"ActionUINothingAfterCommand", "ACTIONUI\n", badTitle, ""},
        {"ActionUIAutoNothingAfterCommand", "ACTIONUI:AUTO\n", badAuto, ""},
        {"ActionUIRemindNothingAfterCommand", "ACTIONUI:REMIND\n", badRemind, ""},
        {"ActionUIAutoRemindNothingAfterCommand", "ACTIONUI:AUTO:REMIND\n", badAuto, ""},
        {"ActionUIAutoTimeZero", "ACTIONUI:AUTO\nAUTOTIME:0\n", badAuto, ""},
        {"ActionUIAutoTimeMissing", "ACTIONUI:AUTO\n" + kButton + kTitle + kMessage, badAuto, ""},
        {"ActionUIAutoThenEnd", "ACTIONUI:AUTO\nAUTOTIME:5\n", badTitle, ""},
        {"ActionUIAutoMessageCountZero", "ACTIONUI:AUTO\nAUTOTIME:5\nAUTOMESSAGE:0\n",
         badAutoMessage, ""},
        {"ActionUIAutoMessageMissing", "ACTIONUI:AUTO\nAUTOTIME:5\n" + kButton, badAutoMessage, ""},
        {"ActionUIAutoMessageShort", "ACTIONUI:AUTO\nAUTOTIME:5\nAUTOMESSAGE:40\nsoon",
         "Error: failed reading autoMessage", ""},
        {"ActionUIAutoMessageThenEnd", "ACTIONUI:AUTO\n" + autoHead, badTitle, ""},
        {"ActionUIAutoRemindMessageThenEnd", "ACTIONUI:AUTO:REMIND\n" + autoHead, badRemind, ""},
        {"ActionUIRemindTimeMalformed", "ACTIONUI:REMIND\nREMINDTIME:x\n" + kButton, badRemind, ""},
        {"ActionUIRemindMaxMissing", "ACTIONUI:REMIND\nREMINDTIME:60\n", badMax, ""},
        {"ActionUIRemindMaxMalformed", "ACTIONUI:REMIND\nREMINDTIME:60\nMAXREMINDTIME:\n", badMax,
         ""},
        {"ActionUIRemindThenEnd", "ACTIONUI:REMIND\n" + kRemindTimes, badTitle, ""},
        {"ActionUIButtonMissing", "ACTIONUI\n" + kTitle + kMessage, badButton, ""},
        {"ActionUIButtonCountZero", "ACTIONUI\nBUTTONTEXT:0\n" + kTitle + kMessage, badButton, ""},
        {"ActionUIButtonShort", "ACTIONUI\nBUTTONTEXT:12\nOK", "Error: failed reading button text",
         ""},
        {"ActionUINoTitle", "ACTIONUI\n" + kButton, badTitle, ""},
        {"ActionUITitleCountZero", "ACTIONUI\n" + kButton + "TITLE:0\n", badTitle, ""},
        {"ActionUITitleShort", "ACTIONUI\n" + kButton + "TITLE:12\nUp",
         "Error: failed reading title", ""},
        {"ActionUINoMessage", "ACTIONUI\n" + kButton + kTitle, badMessage, ""},
        {"ActionUIMessageCountZero", "ACTIONUI\n" + kButton + kTitle + "MESSAGE:0\n", badMessage,
         ""},
        {"ActionUIMessageShort", "ACTIONUI\n" + kButton + kTitle + "MESSAGE:80\nShort",
         "Error: failed reading message", ""},
        {"ActionUIPreviewMissing", "ACTIONUI:PREVIEW\n" + kButton + kTitle + kMessage, badPreview,
         ""},
        {"ActionUIPreviewCountZero",
         "ACTIONUI:PREVIEW\n" + kButton + kTitle + kMessage + "ACTIONPREVIEW:0\n", badPreview, ""},
        {"ActionUIPreviewWrongKey",
         "ACTIONUI:PREVIEW\n" + kButton + kTitle + kMessage + "PREVIEW:4\nabcd", badPreview, ""},
        {"ActionUIPreviewShort",
         "ACTIONUI:PREVIEW\n" + kButton + kTitle + kMessage + "ACTIONPREVIEW:70\nrm -rf",
         "Error: failed reading preview", ""},
        {"ActionUIXlatePathShort",
         "ACTIONUI:XLATE\n" + kButton + kTitle + kMessage + "XLATEPATH:64\n/opt/x",
         "Error: failed reading translation file path", ""},
        {"ActionUIHugeMessageCount", "ACTIONUI\n" + kButton + kTitle + "MESSAGE:2147483647\nab",
         "Error: failed reading message", "Error: failed allocating message buffer"},
    };
}

class Framing : public ::testing::TestWithParam<Row> {};

TEST_P(Framing, EndsWithItsLineBeforeAnyWindow) {
    const Row &row = GetParam();
    Program p(row.request, Program::Env{});
    // A bound against hanging only: a 2 GiB buffer under the sanitizers takes its time.
    Outcome o = p.Finish(120s);
    // Adds the whole outcome to any failure below, where a comparison alone would show one part of
    // it.
    SCOPED_TRACE(::testing::Message() << o);
    // Fatal, because after a timeout the output and status say nothing about the answer.
    ASSERT_FALSE(o.timedOut);
    // The check for an empty alternative matters: without it, "" plus the line end would accept a
    // program that printed just an empty line. Both comparisons are exact, so extra output fails
    // as well.
    if (row.alternative.empty() || o.out != row.alternative + "\n") {
        EXPECT_EQ(o.out, row.line + "\n");
    }
    // An exit value of -1 reaches the parent as 255, since only the low eight bits are kept.
    EXPECT_EQ(o.status, 255);
    // The text comparison would also hold for a line that came only at exit, so the timing needs
    // its own check.
    EXPECT_TRUE(o.lineBeforeExit) << "the line must be written before the pause";
}

INSTANTIATE_TEST_SUITE_P(Requests, Framing, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row> &info) { return info.param.name; });

} // namespace
