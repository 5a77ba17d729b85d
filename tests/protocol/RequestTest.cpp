/*
 * Feeds request texts to the protocol readers through in-memory streams, from the bottom up:
 * single lines, key lines with a number, counted payloads, modifiers, then the three whole
 * requests. Input holds the bytes and shows what a reader left unread, and Field frames a payload
 * behind its key line. The error tables join valid fields up to the one that is broken and compare
 * the resulting error line, where null means a complete request. Refused buffers are provoked in a
 * child process under a memory limit, which is left out under AddressSanitizer.
 */
#include "protocol/Request.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. That second test is
// nested because a preprocessor without __has_feature could not parse its argument.
#define ORV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ASAN 1
#endif
#endif

namespace {

// A request held in memory and read through a real FILE*, as stdin would be.
class Input {
public:
    // The stream reads bytes_ in place and takes no copy, so the string is moved into the member
    // first and its address is taken afterwards.
    explicit Input(std::string bytes) : bytes_(std::move(bytes)) {
        // data() of an empty string is still a valid address for a zero size.
        file_ = fmemopen(&bytes_[0], bytes_.size(), "r");
    }
    // The destructor body runs before the members are destroyed, so the stream is closed while its
    // bytes still exist.
    ~Input() { fclose(file_); }
    // A copy would close the same stream twice and would still read the bytes of the first object.
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;

    FILE *File() { return file_; }

    // Whatever the reader left unread.
    std::string Rest() {
        std::string rest;
        // An int, because fgetc returns EOF outside the range of a byte; in a char, a 0xFF byte
        // could be taken for the end. The loop uses the stream up, so a second call would return
        // nothing.
        int c;
        while ((c = fgetc(file_)) != EOF)
            rest.push_back(static_cast<char>(c));
        return rest;
    }

private:
    // Must not change after construction: growing the string could move the storage under the open
    // stream.
    std::string bytes_;
    FILE *file_;
};

// EXPECT_EQ on two char pointers compares addresses, so the error lines are compared as strings. A
// null must be replaced first, since std::string cannot be built from it.
std::string Str(const char *s) {
    return s ? s : "(null)";
}

// Built from count and not up to the first NUL, so bytes behind an embedded NUL are compared too.
// Text() is used just when the payload is present.
std::string PayloadBytes(const Payload &p) {
    return p.Present() ? std::string(p.Text(), static_cast<size_t>(p.count)) : "(absent)";
}

// Key line followed by its payload, the way the agent frames a text field.
std::string Field(const std::string &key, const std::string &payload) {
    // Field("TITLE", "Updates") gives "TITLE:7\nUpdates". No line feed follows the payload, so the
    // next key line starts right behind its last byte.
    return key + ":" + std::to_string(payload.size()) + "\n" + payload;
}

// Collects lines until GetNextLine returns false. The size includes the terminating NUL, so a
// buffer of 8 delivers at most seven bytes at a time. Each line is copied as a C string and ends
// at its first NUL, which is why "AB\0CD" arrives as "AB".
std::vector<std::string> AllLines(const std::string &input, int size = cRequestLineSize) {
    Input in(input);
    std::vector<char> buffer(static_cast<size_t>(size));
    std::vector<std::string> lines;
    while (GetNextLine(in.File(), buffer.data(), size))
        lines.push_back(buffer.data());
    return lines;
}

TEST(IsWhiteOrEol, OnlySpaceTabAndLineFeed) {
    // The counter is an int because a char can never exceed CHAR_MAX and the loop would not end.
    // The range covers all byte values whether char is signed or not.
    for (int c = CHAR_MIN; c <= CHAR_MAX; c++) {
        bool expected = c == ' ' || c == '\t' || c == '\n';
        EXPECT_EQ(IsWhiteOrEol(static_cast<char>(c)), expected) << "byte " << c;
    }
}

struct LineCase {
    const char *name;
    std::string input;
    std::vector<std::string> lines;
};

// A line counts from two bytes on, measured after the trailing cut: "b " shrinks to one byte and
// is skipped, while "\tc" keeps its tab and has two. A carriage return is no blank, so it also
// shields the blank before it from the cut. The row with the NUL gives its length because a string
// built from the bare literal would stop there.
TEST(GetNextLine, DeliversSignificantLinesTrimmedAtTheEnd) {
    const LineCase cases[] = {
        {"empty input", "", {}},
        {"only blank lines", "\n  \n\t\t\n \t \n", {}},
        {"single byte lines are skipped", "a\nb \n\tc\n", {"\tc"}},
        {"two bytes are a line", "ab\n", {"ab"}},
        {"trailing blanks cut, leading kept", "  ab \t \n", {"  ab"}},
        {"carriage return stays", "ab\r\n", {"ab\r"}},
        {"lone carriage return is one byte", "\r\n", {}},
        {"blank before carriage return stays", "ab \r\n", {"ab \r"}},
        {"no final line feed", "TITLE:5", {"TITLE:5"}},
        {"vertical tab is not trimmed", "ab\v\n", {"ab\v"}},
        {"sequence", "\nREMIND:AUTO\n\nx\nAUTOTIME:5\n", {"REMIND:AUTO", "AUTOTIME:5"}},
        {"embedded NUL ends the line text", std::string("AB\0CD\n", 6), {"AB"}},
    };
    for (const LineCase &c : cases)
        EXPECT_EQ(AllLines(c.input), c.lines) << c.name;
}

TEST(GetNextLine, LongLinesArriveInPiecesOfTheBufferSize) {
    std::string longLine(20000, 'a');
    std::vector<std::string> lines = AllLines(longLine + "\nNEXT:1\n");
    // An assertion that ends the test, since the lines are indexed below.
    ASSERT_EQ(lines.size(), 3u);
    // One byte of the buffer goes to the terminator. With 15999 letters in the first piece, 20000
    // - 15999 = 4001 are left for the second.
    EXPECT_EQ(lines[0], std::string(15999, 'a'));
    EXPECT_EQ(lines[1], std::string(4001, 'a'));
    EXPECT_EQ(lines[2], "NEXT:1");

    // A tail piece of one byte is a blank line like any other.
    EXPECT_EQ(AllLines("abcdefgh\n", 8), (std::vector<std::string>{"abcdefg"}));
    // Seven bytes fill the first piece and "hij" is long enough to count as a line. With
    // "abcdefgh" above, just "h" was left over and was dropped.
    EXPECT_EQ(AllLines("abcdefghij\n", 8), (std::vector<std::string>{"abcdefg", "hij"}));
}

// One key line and the result of scanning it. When ok is false, value is not used.
struct ScanCase {
    const char *line;
    const char *key;
    bool ok;
    int value;
};

// A failed line leaves the value as it was.
template <size_t N> void ExpectScans(const ScanCase (&cases)[N]) {
    for (const ScanCase &c : cases) {
        // Differs from each value in the tables, so a missing write on success and a stray write
        // on failure both show.
        int value = 12345;
        EXPECT_EQ(ScanKeyLine(c.line, c.key, value), c.ok) << c.line;
        EXPECT_EQ(value, c.ok ? c.value : 12345) << c.line;
    }
}

// Blanks after the key are skipped, but a sign must touch its digits, so "+ 5" fails. Scanning
// stops at the first byte that is no digit and ignores the rest: "0x10" is 0 and "12 34" is 12.
// The key has to match from the first byte of the line, in case and including the colon, so
// neither " TITLE:5" nor "TITLES:5" passes.
TEST(ScanKeyLine, ReadsLikeScanfPercentD) {
    const ScanCase cases[] = {
        {"TITLE:5", "TITLE:", true, 5},
        {"TITLE: 5", "TITLE:", true, 5},
        {"TITLE:\t\r\v\f 5", "TITLE:", true, 5},
        {"TITLE:+5", "TITLE:", true, 5},
        {"TITLE:-5", "TITLE:", true, -5},
        {"TITLE:  -17", "TITLE:", true, -17},
        {"TITLE:5abc", "TITLE:", true, 5},
        {"TITLE:12 34", "TITLE:", true, 12},
        {"TITLE:0x10", "TITLE:", true, 0},
        {"TITLE:007", "TITLE:", true, 7},
        {"TITLE:-0", "TITLE:", true, 0},
        {"TITLE:", "TITLE:", false, 0},
        {"TITLE:   ", "TITLE:", false, 0},
        {"TITLE:abc", "TITLE:", false, 0},
        {"TITLE:+ 5", "TITLE:", false, 0},
        {"TITLE:- 5", "TITLE:", false, 0},
        {"TITLE:--5", "TITLE:", false, 0},
        {"title:5", "TITLE:", false, 0},
        {"Title:5", "TITLE:", false, 0},
        {" TITLE:5", "TITLE:", false, 0},
        {"TITLE 5", "TITLE:", false, 0},
        {"TITLE :5", "TITLE:", false, 0},
        {"TITLES:5", "TITLE:", false, 0},
        {"TITL", "TITLE:", false, 0},
        {"MAXREMINDTIME:5", "REMINDTIME:", false, 0},
        {"REMINDTIME:5", "MAXREMINDTIME:", false, 0},
    };
    ExpectScans(cases);
}

// The negative range reaches one further than the positive one, so -2147483648 passes where
// 2147483648 fails. Leading zeros do not count against the range, however many there are. A number
// that wrapped instead of failing would be taken as a payload length and shift all that follows.
TEST(ScanKeyLine, NumbersOutsideIntFailTheLine) {
    const ScanCase cases[] = {
        {"TITLE:2147483647", "TITLE:", true, INT_MAX},
        {"TITLE:-2147483648", "TITLE:", true, INT_MIN},
        {"TITLE:+2147483647", "TITLE:", true, INT_MAX},
        {"TITLE:00000000000000000000002147483647", "TITLE:", true, INT_MAX},
        {"TITLE:2147483648", "TITLE:", false, 0},
        {"TITLE:-2147483649", "TITLE:", false, 0},
        {"TITLE:4294967296", "TITLE:", false, 0},
        {"TITLE:4294967301", "TITLE:", false, 0},           // would wrap to 5 in 32 bits
        {"TITLE:18446744073709551621", "TITLE:", false, 0}, // 2^64 + 5
        {"TITLE:99999999999999999999999999999999999999999", "TITLE:", false, 0},
    };
    ExpectScans(cases);
}

// Where sscanf is defined (the number fits), both must agree on every line.
TEST(ScanKeyLine, AgreesWithScanfOnNumbersThatFit) {
    // The fixed seed gives the same lines on each run, so a failure can be repeated.
    std::mt19937 random(20261216);
    // Made of the bytes where the two scanners could differ: blanks, signs, digits, the x of a hex
    // prefix and the key's own bytes. At most seven of them follow the key, so the number always
    // fits an int and sscanf stays defined.
    const char alphabet[] = " \t\r+-0123456789x:K";
    for (int round = 0; round < 20000; round++) {
        std::string line = "K:";
        size_t length = random() % 8;
        // sizeof counts the terminating NUL of the literal; the - 1 keeps it from being drawn, as
        // it would cut the line short.
        for (size_t i = 0; i < length; i++)
            line.push_back(alphabet[random() % (sizeof alphabet - 1)]);
        int expected = 0;
        // sscanf returns 0 when the text does not match and EOF when the line ends before a
        // number, as for "K:" alone. Comparing with 1 treats both as failure.
        bool scanned = sscanf(line.c_str(), "K:%d", &expected) == 1;
        int value = 0;
        EXPECT_EQ(ScanKeyLine(line.c_str(), "K:", value), scanned) << line;
        if (scanned) {
            EXPECT_EQ(value, expected) << line;
        }
    }
}

// The count alone decides where the payload ends: line feeds, a NUL and a carriage return are
// taken like other bytes, and "NEXT" behind the eighth byte stays in the stream.
TEST(ReadPayload, ReadsExactlyCountBytesWhateverTheyAre) {
    std::string bytes("a\nb\0c\r\n\n", 8);
    Input in(bytes + "NEXT");
    Payload payload;
    ASSERT_EQ(ReadPayload(in.File(), 8, payload), PayloadResult::Read);
    EXPECT_EQ(PayloadBytes(payload), bytes);
    // A terminator follows the counted bytes, so Text() can be used as a C string.
    EXPECT_EQ(payload.Text()[8], '\0');
    EXPECT_STREQ(payload.Text(), "a\nb") << "the shown text ends at the first NUL";
    EXPECT_EQ(in.Rest(), "NEXT");
}

// Three bytes for a count of four: the part that did arrive must not show up as a present payload.
TEST(ReadPayload, ShortInputIsAFailure) {
    Input in("abc");
    Payload payload;
    EXPECT_EQ(ReadPayload(in.File(), 4, payload), PayloadResult::ShortRead);
    EXPECT_FALSE(payload.Present());
}

TEST(ReadPayload, LargestCountWithLittleInputFails) {
    Input in("abc");
    Payload payload;
    // Either the 2 GiB buffer is refused or the bytes run out; never a wrap of count + 1.
    PayloadResult result = ReadPayload(in.File(), INT_MAX, payload);
    EXPECT_NE(result, PayloadResult::Read);
    EXPECT_FALSE(payload.Present());
}

#ifndef ORV_ASAN
// A refused buffer must be reported, not dereferenced. The address-space limit
// only works without the sanitizer's own huge reservations.
TEST(ReadPayload, RefusedBufferIsReported) {
    // The limit applies to a whole process, and a lowered hard limit cannot be raised again
    // without privilege, so it is set in a child and the other tests keep their memory.
    int status = RunInChild([] {
        // Soft and hard limit of 256 MiB each: room for the small allocations, far too little for
        // the 2 GiB that a count of INT_MAX asks for.
        rlimit limit = {256u << 20, 256u << 20};
        setrlimit(RLIMIT_AS, &limit);
        Input in("abc");
        Payload payload;
        // A failed expectation in the child would not reach the parent's test result, so the
        // outcome travels as the exit status, 0 for the expected one.
        return ReadPayload(in.File(), INT_MAX, payload) == PayloadResult::AllocationFailed ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}
#endif

TEST(ParseModifiers, ExactModifiersInAnyOrderAndRepeated) {
    struct Case {
        const char *text;
        bool ok;
        bool a, x;
    };
    // A modifier has to match whole, with its colon and in upper case. In ":AUTOX" and ":AUTO:"
    // the first modifier fits and the remainder spoils the text. No modifiers at all is valid, and
    // repeating one changes nothing.
    const Case cases[] = {
        {"", true, false, false},
        {":AUTO", true, true, false},
        {":XLATE", true, false, true},
        {":XLATE:AUTO", true, true, true},
        {":AUTO:AUTO:XLATE:AUTO", true, true, true},
        {" :AUTO", false, false, false},
        {":AUTO ", false, true, false},
        {":AUTO\r", false, true, false},
        {":auto", false, false, false},
        {":AUT", false, false, false},
        {"ER", false, false, false},
        {":AUTO:", false, true, false},
        {":AUTOX", false, true, false},
    };
    for (const Case &c : cases) {
        bool a = false, x = false;
        // The colon is part of each name, and each entry points to the flag to set. The 2 passed
        // below is the number of entries and must grow with the table.
        const Modifier accepted[] = {{":AUTO", &a}, {":XLATE", &x}};
        EXPECT_EQ(ParseModifiers(c.text, accepted, 2), c.ok) << c.text;
        // After a rejected text the flags are not compared, so callers must not rely on them then.
        if (c.ok) {
            EXPECT_EQ(a, c.a) << c.text;
            EXPECT_EQ(x, c.x) << c.text;
        }
    }
}

// One request against the line it must end with (null: read completely).
struct RequestCase {
    const char *name;
    // What follows the command word on the first line, such as "ER" for REMINDER. The input starts
    // after that line.
    const char *modifiers;
    std::string input;
    const char *error;
};

// The stream and the request are gone when the caller reads the result, so the error line must not
// point into either. The same holds for the two helpers below.
const char *ReadProgress(const RequestCase &c) {
    Input in(c.input);
    ProgressRequest request;
    return ReadProgressRequest(in.File(), c.modifiers, request);
}

const char *ReadRemind(const RequestCase &c) {
    Input in(c.input);
    RemindRequest request;
    return ReadRemindRequest(in.File(), c.modifiers, request);
}

const char *ReadActionUI(const RequestCase &c) {
    Input in(c.input);
    ActionUIRequest request;
    return ReadActionUIRequest(in.File(), c.modifiers, request);
}

// Complete fields with counts 7, 13 and 7, joined by the tables to get past the fields before the
// one under test.
const std::string kTitle = Field("TITLE", "Updates");
const std::string kMessage = Field("MESSAGE", "Run them now?");
const std::string kButton = Field("BUTTONTEXT", "Run now");

// A bad key line and a payload that ends early give different errors: "TITLE:0" is a bad title,
// "TITLE:10" with three bytes is a failed read. Modifiers are judged before the fields, so valid
// fields do not help a bad one. The translation path is optional even with :XLATE: a zero count or
// another line in its place still completes the request, and just a path cut short fails it.
TEST(ReadProgressRequest, EveryErrorLine) {
    const RequestCase cases[] = {
        {"nothing", "", "", badTitleError},
        {"only blanks", "", "\n \n", badTitleError},
        {"foreign modifier", ":AUTO", kTitle + kMessage, badCommandError},
        {"blank before modifier", " :XLATE", kTitle + kMessage, badCommandError},
        {"carriage return after modifier", ":XLATE\r", kTitle + kMessage, badCommandError},
        {"count zero", "", "TITLE:0\n" + kMessage, badTitleError},
        {"negative count", "", "TITLE:-3\nabc" + kMessage, badTitleError},
        {"count out of int", "", "TITLE:4294967301\nhello" + kMessage, badTitleError},
        {"lower-case key", "", "title:3\nabc" + kMessage, badTitleError},
        {"message first", "", kMessage + kTitle, badTitleError},
        {"short title", "", "TITLE:10\nabc", "Error: failed reading title"},
        {"no message", "", kTitle, badMessageError},
        {"no message but a line break", "", kTitle + "\n", badMessageError},
        {"malformed message", "", kTitle + "MESSAGE:x\n", badMessageError},
        {"message count zero", "", kTitle + "MESSAGE:0\n", badMessageError},
        {"short message", "", kTitle + "MESSAGE:50\nabc", "Error: failed reading message"},
        {"short translation path", ":XLATE", kTitle + kMessage + "XLATEPATH:40\n/opt",
         "Error: failed reading translation file path"},
        {"complete", "", kTitle + kMessage, nullptr},
        {"translated twice", ":XLATE:XLATE", kTitle + kMessage, nullptr},
        {"path count zero", ":XLATE", kTitle + kMessage + "XLATEPATH:0\n", nullptr},
        {"other last line", ":XLATE", kTitle + kMessage + "SOMETHING:4\n", nullptr},
    };
    for (const RequestCase &c : cases)
        EXPECT_EQ(Str(ReadProgress(c)), Str(c.error)) << c.name;
}

// Blank lines between two fields are skipped, as the two line feeds before the message show.
TEST(ReadProgressRequest, FieldsAndWhatIsLeftUnread) {
    Input in(kTitle + "\n\n" + kMessage + "XLATEPATH:9\n/tmp/xlat\nREST");
    ProgressRequest request;
    ASSERT_EQ(ReadProgressRequest(in.File(), "", request), nullptr);
    EXPECT_FALSE(request.xlate);
    EXPECT_EQ(PayloadBytes(request.title), "Updates");
    EXPECT_EQ(PayloadBytes(request.message), "Run them now?");
    EXPECT_FALSE(request.xlatePath.Present());
    // Without :XLATE the reader does not look for a path, so the whole path field stays in the
    // stream.
    EXPECT_EQ(in.Rest(), "XLATEPATH:9\n/tmp/xlat\nREST") << "nothing after the last field";

    Input xlate(kTitle + kMessage + "XLATEPATH:9\n/tmp/xlatREST");
    ProgressRequest translated;
    ASSERT_EQ(ReadProgressRequest(xlate.File(), ":XLATE", translated), nullptr);
    EXPECT_TRUE(translated.xlate);
    EXPECT_EQ(PayloadBytes(translated.xlatePath), "/tmp/xlat");
    // Exactly nine bytes are taken for the path, so text that touches it is not swallowed.
    EXPECT_EQ(xlate.Rest(), "REST");
}

TEST(ReadProgressRequest, PayloadsHoldLineBreaksNulsAndKeyLookalikes) {
    // The explicit length of 6 keeps the bytes behind the NUL, which a string built from the
    // literal alone would lose.
    std::string title("a\nb\0c\n", 6);
    // Looks like a field of its own, but counted bytes are not searched for keys.
    std::string message = "MESSAGE:3\nabc\n\n";
    Input in(Field("TITLE", title) + Field("MESSAGE", message));
    ProgressRequest request;
    ASSERT_EQ(ReadProgressRequest(in.File(), "", request), nullptr);
    EXPECT_EQ(PayloadBytes(request.title), title);
    EXPECT_STREQ(request.title.Text(), "a\nb");
    EXPECT_EQ(PayloadBytes(request.message), message);

    // A count that swallows the next key line leaves the message missing.
    Input swallowed("TITLE:11\nMESSAGE:2\nhi");
    ProgressRequest cut;
    // The eleven bytes of the title are "MESSAGE:2", its line feed and the "h". The "i" left over
    // is a line of one byte, which is skipped, so the input ends where the message is due.
    EXPECT_EQ(Str(ReadProgressRequest(swallowed.File(), "", cut)), badMessageError);
}

// Fields come in a fixed order: auto time with :AUTO, the two remind times, title, message, action
// count, button and last the optional path. Empty input has an error of its own, even with :AUTO;
// once a field was read, an end of input is reported as the next field due. An auto time below 1
// is an error, unlike the remind times, which have a default.
TEST(ReadRemindRequest, EveryErrorLine) {
    // Stands before the title in each request of this kind; the rows for bad times replace it or
    // put a line ahead of it.
    const std::string times = "REMINDTIME:600\nMAXREMINDTIME:3600\n";
    const RequestCase cases[] = {
        {"nothing after the first line", "", "", noRemindFieldsError},
        {"nothing after the first line, auto", ":AUTO", "\n\n", noRemindFieldsError},
        {"REMINDER", "ER", times, badCommandError},
        {"blank between modifiers", ":AUTO :XLATE", times, badCommandError},
        {"lower-case modifier", ":auto", times, badCommandError},
        {"auto time zero", ":AUTO", "AUTOTIME:0\n" + times, badAutoTimeError},
        {"auto time negative", ":AUTO", "AUTOTIME:-4\n" + times, badAutoTimeError},
        {"auto time missing", ":AUTO", times, badAutoTimeError},
        {"auto time out of int", ":AUTO", "AUTOTIME:2147483648\n" + times, badAutoTimeError},
        {"end after auto time", ":AUTO", "AUTOTIME:5\n", badRemindTimeError},
        {"auto time without :AUTO", "", "AUTOTIME:5\n" + times, badRemindTimeError},
        {"malformed remind time", "", "REMINDTIME:soon\n", badRemindTimeError},
        {"no max remind time", "", "REMINDTIME:600\n", badMaxRemindTimeError},
        {"malformed max remind time", "", "REMINDTIME:600\nMAXREMINDTIME:\n",
         badMaxRemindTimeError},
        {"max remind time out of int", "", "REMINDTIME:600\nMAXREMINDTIME:-9999999999\n",
         badMaxRemindTimeError},
        {"no title", "", times, badTitleError},
        {"title count zero", "", times + "TITLE:0\n", badTitleError},
        {"short title", "", times + "TITLE:99\nabc", "Error: failed reading title"},
        {"no message", "", times + kTitle, badMessageError},
        {"short message", "", times + kTitle + "MESSAGE:99\nabc", "Error: failed reading message"},
        {"no action count", "", times + kTitle + kMessage, badActionCountError},
        {"action count zero", "", times + kTitle + kMessage + "ACTIONCOUNT:0\n",
         badActionCountError},
        {"action count malformed", "", times + kTitle + kMessage + "ACTIONS:2\n",
         badActionCountError},
        {"no button", "", times + kTitle + kMessage + "ACTIONCOUNT:2\n", badButtonError},
        {"button count zero", "", times + kTitle + kMessage + "ACTIONCOUNT:2\nBUTTONTEXT:0\n",
         badButtonError},
        {"short button", "", times + kTitle + kMessage + "ACTIONCOUNT:2\nBUTTONTEXT:9\nab",
         "Error: failed reading button"},
        {"malformed button", "", times + kTitle + kMessage + "ACTIONCOUNT:2\nBUTTON:3\nRun",
         badButtonError},
        {"malformed title", "", times + "TITLE:x\nabc", badTitleError},
        {"malformed message", "", times + kTitle + "MESSAGE\nabc", badMessageError},
        {"message count zero", "", times + kTitle + "MESSAGE:0\n", badMessageError},
        {"short translation path", ":XLATE",
         times + kTitle + kMessage + "ACTIONCOUNT:2\n" + kButton + "XLATEPATH:9\nab",
         "Error: failed reading translation file path"},
        {"complete", "", times + kTitle + kMessage + "ACTIONCOUNT:2\n" + kButton, nullptr},
        {"complete, auto", ":AUTO",
         "AUTOTIME:1\n" + times + kTitle + kMessage + "ACTIONCOUNT:1\n" + kButton, nullptr},
        {"translated, no path", ":XLATE", times + kTitle + kMessage + "ACTIONCOUNT:2\n" + kButton,
         nullptr},
    };
    for (const RequestCase &c : cases)
        EXPECT_EQ(Str(ReadRemind(c)), Str(c.error)) << c.name;
}

TEST(ReadRemindRequest, RemindTimesDefaultAndClamp) {
    struct Case {
        int remind, max;
        int wantRemind, wantMax;
    };
    // A time of zero or less becomes 3600, for both values, and then the remind time is cut to the
    // maximum. So 0 with a maximum of 600 first turns into 3600 and ends at 600, while 7200 with a
    // maximum of 0 ends at 3600 for both. The rows with 500000 show that large values pass
    // unchanged.
    const Case cases[] = {
        {3600, 3600, 3600, 3600},
        {0, 600, 600, 600},
        {7200, 0, 3600, 3600},
        {-5, -7, 3600, 3600},
        {100, 50, 50, 50},
        {30, 500000, 30, 500000},
        {500000, 500000, 500000, 500000},
        {INT_MAX, 1, 1, 1},
        {INT_MIN, INT_MIN, 3600, 3600},
    };
    for (const Case &c : cases) {
        Input in("REMINDTIME:" + std::to_string(c.remind) + "\nMAXREMINDTIME:" +
                 std::to_string(c.max) + "\n" + kTitle + kMessage + "ACTIONCOUNT:3\n" + kButton);
        RemindRequest request;
        // The times are compared just for a request that was read completely; a reported error
        // ends the test here.
        ASSERT_EQ(ReadRemindRequest(in.File(), "", request), nullptr) << c.remind << "/" << c.max;
        EXPECT_EQ(request.remindTime, c.wantRemind) << c.remind << "/" << c.max;
        EXPECT_EQ(request.maxRemindTime, c.wantMax) << c.remind << "/" << c.max;
    }
}

// Key lines tolerate text behind the number, so " 90 seconds" and the carriage returns do no harm.
// The title's count covers its own line feed, and the extra one after it is a blank line to skip.
TEST(ReadRemindRequest, AllFieldsInOrder) {
    Input in("AUTOTIME: 90 seconds\r\nREMINDTIME:+600\r\nMAXREMINDTIME:86400\n" +
             Field("TITLE", "T\n") + "\n" + Field("MESSAGE", "{count} updates") +
             "ACTIONCOUNT:3\n" + Field("BUTTONTEXT", "Run") + "XLATEPATH:5\n/libx" + "TAIL");
    RemindRequest request;
    // The modifiers stand in the opposite order to their fields: their order has no influence on
    // the order in which fields are read.
    ASSERT_EQ(Str(ReadRemindRequest(in.File(), ":XLATE:AUTO", request)), "(null)");
    EXPECT_TRUE(request.autoFlag);
    EXPECT_TRUE(request.xlate);
    EXPECT_EQ(request.autoTime, 90);
    EXPECT_EQ(request.remindTime, 600);
    EXPECT_EQ(request.maxRemindTime, 86400);
    EXPECT_EQ(PayloadBytes(request.title), "T\n");
    // The braces arrive untouched, as reading does not fill in placeholders.
    EXPECT_EQ(PayloadBytes(request.message), "{count} updates");
    EXPECT_EQ(request.actionCount, 3);
    EXPECT_EQ(PayloadBytes(request.buttonText), "Run");
    EXPECT_EQ(PayloadBytes(request.xlatePath), "/libx");
    EXPECT_EQ(in.Rest(), "TAIL");
}

// An end of input where the auto message or the button text is due is reported as a bad title,
// while a wrong line in the same place gives that field's own error. So empty input yields the
// title error, but a title in place of the button yields the button error. The auto time, remind
// times, message and preview report their own error in both cases.
TEST(ReadActionUIRequest, EveryErrorLine) {
    // With :AUTO the time and the message are both required, and they come before the remind times
    // even if :REMIND is named first.
    const std::string autoFields = "AUTOTIME:10\n" + Field("AUTOMESSAGE", "Accepting in ");
    const std::string remindFields = "REMINDTIME:600\nMAXREMINDTIME:3600\n";
    // The button leads here, whereas in a remind request it follows the action count. :CANCEL adds
    // no field to this sequence, while :PREVIEW demands one after the message.
    const std::string base = kButton + kTitle + kMessage;
    const RequestCase cases[] = {
        {"nothing", "", "", badTitleError},
        {"nothing, auto", ":AUTO", "", badAutoTimeError},
        {"nothing, remind", ":REMIND", "", badRemindTimeError},
        {"nothing, auto and remind", ":REMIND:AUTO", "", badAutoTimeError},
        {"unknown modifier", ":PREVIEW:HELP", base, badCommandError},
        {"modifier prefix", ":PREV", base, badCommandError},
        {"auto time zero", ":AUTO", "AUTOTIME:0\n", badAutoTimeError},
        {"auto time malformed", ":AUTO", "AUTOTIME:\n", badAutoTimeError},
        {"end after auto time", ":AUTO", "AUTOTIME:10\n", badTitleError},
        {"end after auto time, remind", ":AUTO:REMIND", "AUTOTIME:10\n", badTitleError},
        {"auto message count zero", ":AUTO", "AUTOTIME:10\nAUTOMESSAGE:0\n", badAutoMessageError},
        {"auto message malformed", ":AUTO", "AUTOTIME:10\n" + kTitle, badAutoMessageError},
        {"short auto message", ":AUTO", "AUTOTIME:10\nAUTOMESSAGE:30\nabc",
         "Error: failed reading autoMessage"},
        {"end after auto message", ":AUTO", autoFields, badTitleError},
        {"end after auto message, remind", ":AUTO:REMIND", autoFields, badRemindTimeError},
        {"malformed remind time", ":REMIND", "REMINDTIME:x\n", badRemindTimeError},
        {"no max remind time", ":REMIND", "REMINDTIME:60\n", badMaxRemindTimeError},
        {"malformed max remind time", ":REMIND", "REMINDTIME:60\n" + kButton,
         badMaxRemindTimeError},
        {"end after max remind time", ":REMIND", remindFields, badTitleError},
        {"button first without modifiers", "", kTitle + kMessage, badButtonError},
        {"button count zero", "", "BUTTONTEXT:0\n", badButtonError},
        {"short button", "", "BUTTONTEXT:9\nOK", "Error: failed reading button text"},
        {"no title", "", kButton, badTitleError},
        {"malformed title", "", kButton + "TITLE:\nab", badTitleError},
        {"title count zero", "", kButton + "TITLE:0\n", badTitleError},
        {"malformed message", "", kButton + kTitle + "MESSAGES:2\nab", badMessageError},
        {"message count zero", "", kButton + kTitle + "MESSAGE:-1\n", badMessageError},
        {"short title", "", kButton + "TITLE:9\nab", "Error: failed reading title"},
        {"no message", "", kButton + kTitle, badMessageError},
        {"short message", "", kButton + kTitle + "MESSAGE:9\nab", "Error: failed reading message"},
        {"no preview", ":PREVIEW", base, badPreviewError},
        {"preview count zero", ":PREVIEW", base + "ACTIONPREVIEW:0\n", badPreviewError},
        {"preview malformed", ":PREVIEW", base + "PREVIEW:3\nabc", badPreviewError},
        {"short preview", ":PREVIEW", base + "ACTIONPREVIEW:9\nab",
         "Error: failed reading preview"},
        {"short translation path", ":XLATE", base + "XLATEPATH:9\nab",
         "Error: failed reading translation file path"},
        {"plain", "", base, nullptr},
        {"cancel only", ":CANCEL", base, nullptr},
        {"everything", ":XLATE:AUTO:CANCEL:PREVIEW:REMIND:AUTO",
         autoFields + remindFields + base + Field("ACTIONPREVIEW", "rm -rf /tmp/x"), nullptr},
    };
    for (const RequestCase &c : cases)
        EXPECT_EQ(Str(ReadActionUI(c)), Str(c.error)) << c.name;
}

TEST(ReadActionUIRequest, AllFieldsInOrder) {
    Input in("AUTOTIME:10\n" + Field("AUTOMESSAGE", "OK in ") +
             "REMINDTIME:7200\nMAXREMINDTIME:1800\n" + Field("BUTTONTEXT", "Install") +
             Field("TITLE", "Software") + Field("MESSAGE", "Install now?\n") +
             Field("ACTIONPREVIEW", std::string("line1\nline2\0", 12)) + "XLATEPATH:4\n/lib" +
             "\nTAIL\n");
    ActionUIRequest request;
    // All five modifiers at once, again in an order unlike that of the fields. Str turns a null
    // result into "(null)", so an unexpected error line is printed as text.
    ASSERT_EQ(Str(ReadActionUIRequest(in.File(), ":PREVIEW:CANCEL:REMIND:AUTO:XLATE", request)),
              "(null)");
    EXPECT_TRUE(request.preview && request.cancel && request.remind && request.autoFlag &&
                request.xlate);
    EXPECT_EQ(request.autoTime, 10);
    EXPECT_EQ(PayloadBytes(request.autoMessage), "OK in ");
    // The 7200 sent is above the maximum of 1800 and is cut to it, as in a remind request.
    EXPECT_EQ(request.remindTime, 1800);
    EXPECT_EQ(request.maxRemindTime, 1800);
    EXPECT_EQ(PayloadBytes(request.buttonText), "Install");
    EXPECT_EQ(PayloadBytes(request.title), "Software");
    EXPECT_EQ(PayloadBytes(request.message), "Install now?\n");
    // The twelve bytes are two lines of five letters, the line feed between them and a NUL at the
    // end, which belongs to the payload.
    EXPECT_EQ(PayloadBytes(request.actionPreview), std::string("line1\nline2\0", 12));
    EXPECT_EQ(PayloadBytes(request.xlatePath), "/lib");
    // Reading stops at the last byte of the path; even the line feed behind it is left for whoever
    // reads next.
    EXPECT_EQ(in.Rest(), "\nTAIL\n");

    // Without modifiers the flags stay false and the optional fields keep their initial state.
    Input plain(kButton + kTitle + kMessage);
    ActionUIRequest bare;
    ASSERT_EQ(ReadActionUIRequest(plain.File(), "", bare), nullptr);
    EXPECT_FALSE(bare.preview || bare.cancel || bare.remind || bare.autoFlag || bare.xlate);
    EXPECT_EQ(bare.autoTime, 0);
    EXPECT_FALSE(bare.autoMessage.Present());
    EXPECT_FALSE(bare.actionPreview.Present());
}

#ifndef ORV_ASAN
// Each payload field names its own buffer when the buffer cannot be had.
TEST(ReadRequests, RefusedBuffersNameTheirField) {
    // The count is INT_MAX, which still scans as a valid number, so the request fails at the
    // buffer and not at the key line.
    const std::string huge = ":2147483647\nabc";
    const std::string times = "REMINDTIME:600\nMAXREMINDTIME:3600\n";
    const std::string actionBase = kButton + kTitle + kMessage;
    const struct {
        // Selects the reader: 'P' for progress, 'R' for remind, and 'A' for the action UI, which
        // is also what another letter would get.
        char request;
        const char *modifiers;
        std::string input;
        const char *error;
    } cases[] = {
        {'P', "", "TITLE" + huge, "Error: failed allocating title buffer"},
        {'P', "", kTitle + "MESSAGE" + huge, "Error: failed allocating message buffer"},
        {'P', ":XLATE", kTitle + kMessage + "XLATEPATH" + huge,
         "Error: failed allocating translation file buffer"},
        {'R', "", times + "TITLE" + huge, "Error: failed allocating title buffer"},
        {'R', "", times + kTitle + "MESSAGE" + huge, "Error: failed allocating message buffer"},
        {'R', "", times + kTitle + kMessage + "ACTIONCOUNT:1\nBUTTONTEXT" + huge,
         "Error: failed allocating button buffer"},
        {'R', ":XLATE",
         times + kTitle + kMessage + "ACTIONCOUNT:1\n" + kButton + "XLATEPATH" + huge,
         "Error: failed allocating translation file buffer"},
        {'A', ":AUTO", "AUTOTIME:5\nAUTOMESSAGE" + huge,
         "Error: failed allocating autoMessage buffer"},
        {'A', "", "BUTTONTEXT" + huge, "Error: failed allocating button buffer"},
        {'A', "", kButton + "TITLE" + huge, "Error: failed allocating title buffer"},
        {'A', "", kButton + kTitle + "MESSAGE" + huge, "Error: failed allocating message buffer"},
        {'A', ":PREVIEW", actionBase + "ACTIONPREVIEW" + huge,
         "Error: failed allocating preview buffer"},
        {'A', ":XLATE", actionBase + "XLATEPATH" + huge,
         "Error: failed allocating translation file buffer"},
    };
    for (const auto &c : cases) {
        // The child works on its own copy of memory, so the error line has to come back through a
        // pipe.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::string line;
        int status = RunInChild([&] {
            // The child just writes, so it drops its copy of the read end.
            close(fds[0]);
            rlimit limit = {256u << 20, 256u << 20};
            setrlimit(RLIMIT_AS, &limit);
            RequestCase request = {"", c.modifiers, c.input, nullptr};
            const char *error = c.request == 'P'   ? ReadProgress(request)
                                : c.request == 'R' ? ReadRemind(request)
                                                   : ReadActionUI(request);
            std::string written = Str(error);
            // A short write counts as failure, so a status of 0 means that the whole line was
            // handed over. The line is small enough for the pipe to hold, and the child need not
            // wait for a reader.
            return write(fds[1], written.data(), written.size()) == ssize_t(written.size()) ? 0 : 1;
        });
        // The parent must close its own write end before reading; while it is open, read would
        // wait for more instead of returning 0.
        close(fds[1]);
        char chunk[256];
        ssize_t n;
        // One read may return just a part of the line, so the chunks are joined until the end of
        // the pipe or an error.
        while ((n = read(fds[0], chunk, sizeof chunk)) > 0)
            line.append(chunk, size_t(n));
        close(fds[0]);
        // Checked apart from the text, so a child that died early is told from one that reported
        // the wrong field.
        EXPECT_EQ(status, 0) << c.input;
        EXPECT_EQ(line, c.error) << c.input;
    }
}
#endif

} // namespace
