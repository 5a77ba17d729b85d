/*
 * Checks the countdown sentences of the remind and OK buttons. Each test sets process-wide
 * variables (seconds left, message, translation switch), calls an update function that takes no
 * arguments, and reads the shared buffer it fills. The fixture puts these variables and the C
 * locale back around each test, so the order of the tests does not matter. Translated cases first
 * need a UTF-8 locale and the switch, and their table applies only while its scope object lives.
 */
#include "dialogs/Countdown.h"
#include "texts/Xlate.h"

#include "format/FormatOverride.h"
#include "tests/support/TestExit.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <string>

namespace {

class Countdown : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        setlocale(LC_CTYPE, "C");
    }
    static void Reset() {
        xlateEnable = false;
        gLastXlateText = nullptr;
        gCount = 0;
        // The tests point this at their own local arrays, which are gone after the test.
        gAutoMessageString = nullptr;
        gCountdownString[0] = '\0';
    }
    static std::string Shown() { return gCountdownString; }
};

const std::string kRemindPrefix = "The 'Remind again' button will automatically activate in ";

// Whole days drop the clock part, and a remainder follows after a comma. INT_MAX is 24855 days
// (2147472000 seconds) plus 11647 seconds, which is 03:14:07.
TEST_F(Countdown, RemindSentenceWithThePlainInterval) {
    const struct {
        int seconds;
        const char *interval;
    } cases[] = {
        {1, "00:00:01"},
        {90, "00:01:30"},
        {3600, "01:00:00"},
        {86400, "1 day"},
        {86401, "1 day, 00:00:01"},
        {172800, "2 days"},
        {INT_MAX, "24855 days, 03:14:07"},
    };
    for (const auto &c : cases) {
        gCount = c.seconds;
        UpdateRemindCountdownString();
        EXPECT_EQ(Shown(), kRemindPrefix + c.interval) << c.seconds;
    }
}

TEST_F(Countdown, AutoMessageFollowedByTheInterval) {
    char message[] = "The action starts in ";
    gAutoMessageString = message;
    gCount = 10;
    UpdateOKCountdownString();
    EXPECT_EQ(Shown(), "The action starts in 00:00:10");
    gCount = 9;
    UpdateOKCountdownString();
    EXPECT_EQ(Shown(), "The action starts in 00:00:09") << "each step replaces the text";
}

// The interval is added only when prefix, interval and one spare byte fit in
// 15,999 bytes; a longer prefix is cut to them.
TEST_F(Countdown, LongMessagesAndTheBufferLimit) {
    const struct {
        size_t prefixLength;
        int seconds;
        size_t shownLength;
        bool withInterval;
    } cases[] = {
        {15990, 10, 15998, true},     // 15990 + 8 + 1 = 15999 still fits
        {15991, 10, 15991, false},    // one more byte and the interval stays out
        {15990, 86401, 15990, false}, // a longer interval does not fit either
        {15983, 86401, 15998, true},  // "1 day, 00:00:01" is 15 bytes
        {15999, 10, 15999, false},    {16000, 10, 15999, false}, // cut to the buffer
        {100000, 10, 15999, false},
    };
    for (const auto &c : cases) {
        std::string message(c.prefixLength, 'm');
        gAutoMessageString = &message[0];
        gCount = c.seconds;
        UpdateOKCountdownString();
        std::string shown = Shown();
        EXPECT_EQ(shown.size(), c.shownLength) << c.prefixLength << "/" << c.seconds;
        // The interval ends in a digit, so the last character tells whether it was added.
        EXPECT_EQ(shown.back() != 'm', c.withInterval) << c.prefixLength << "/" << c.seconds;
        EXPECT_EQ(shown.substr(0, std::min(c.prefixLength, shown.size())),
                  message.substr(0, std::min(c.prefixLength, shown.size())));
    }
}

TEST_F(Countdown, TranslatedSentencesTakeTheIntervalArgument) {
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    xlateEnable = true;
    gCount = 90;
    // Without a table the English sentence is used, yet the text that was looked up is still
    // recorded.
    UpdateRemindCountdownString();
    EXPECT_EQ(Shown(), kRemindPrefix + "00:01:30") << "no translation installed";
    EXPECT_STREQ(gLastXlateText, cRemindCountdownFormat);

    // One entry a line: the English text, a tab, the translation. The placeholder's name is free
    // as long as both sides agree, and the translation may move it to the front.
    static const char table[] =
        "The 'Remind again' button will automatically activate in {x}\t{x} bis zur Erinnerung\n"
        "Starting in {t}\t{t} bis zum Start\n";
    FormatOverrideSet set(CStringRef(table));
    FormatOverrideScope scope(set, GlobalFormatOverrideContext());
    UpdateRemindCountdownString();
    EXPECT_EQ(Shown(), "00:01:30 bis zur Erinnerung");

    char message[] = "Starting in {t}";
    gAutoMessageString = message;
    gCount = 5;
    UpdateOKCountdownString();
    EXPECT_EQ(Shown(), "00:00:05 bis zum Start");
    // Compares pointers: the record is the caller's own message, not a copy.
    EXPECT_EQ(gLastXlateText, message);
}

// Code 3 stands here for a message without a place for the interval, code 1 for malformed UTF-8.
// In both cases the failing text can be named afterwards.
TEST_F(Countdown, TranslatedFailuresReachTheCaller) {
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    xlateEnable = true;
    gCount = 5;
    char noPlaceholder[] = "Starting soon";
    gAutoMessageString = noPlaceholder;
    EXPECT_EQ(TryTranslation(UpdateOKCountdownString), 3) << "the interval is left over";
    EXPECT_EQ(gLastXlateText, noPlaceholder);

    // The byte c3 opens a two-byte character, but a space follows it.
    char malformed[] = "Start \xc3 in {t}";
    gAutoMessageString = malformed;
    EXPECT_EQ(TryTranslation(UpdateOKCountdownString), 1);

    // A later countdown step ends through the TranslationError line.
    TestExit exit = EndingOf([] { Translate(UpdateOKCountdownString); });
    EXPECT_EQ(exit.status, -1);
    EXPECT_EQ(exit.line, std::string("TranslationError: 1 ") + malformed);
}

TEST_F(Countdown, TranslatedTextIsCutToTheBuffer) {
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    xlateEnable = true;
    gCount = 5;
    // The text alone is longer than the buffer, so the cut at 15,999 bytes falls before the
    // interval and nothing of it shows.
    std::string message(20000, 'x');
    message += "{t}";
    gAutoMessageString = &message[0];
    UpdateOKCountdownString();
    EXPECT_EQ(Shown(), std::string(15999, 'x'));
}

} // namespace
