/*
 * Checks text lookup from the English original to what a widget or the exit line shows. A text
 * goes through a label function, XlateText or XlateMessageWithCount, giving UTF-8, and
 * MakeLocaleText then converts that to the character set of the current LC_CTYPE. The tests share
 * process-wide state: the xlateEnable switch, the C locale, and gLastXlateText, which holds the
 * text last looked up and is what TranslationErrorExitCleanup prints. Each test therefore has to
 * set this state before the call it checks.
 */
#include "texts/Xlate.h"

#include "files/StoragePath.h"
#include "format/FormatOverride.h"
#include "tests/support/TestExit.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Copies by size rather than up to a terminating NUL, so a stray NUL inside the result would make
// a comparison fail.
std::string Text(const AutoUString<UTF8> &s) {
    return std::string(reinterpret_cast<const char *>(s.begin()), s.size());
}

class Xlate : public ::testing::Test {
protected:
    void SetUp() override {
        // setlocale returns null when the locale is not installed; the fatal assertion then skips
        // the test body, whose conversions depend on LC_CTYPE.
        ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        xlateEnable = true;
        gLastXlateText = nullptr;
    }
    void TearDown() override {
        xlateEnable = false;
        gLastXlateText = nullptr;
        setlocale(LC_CTYPE, "C");
    }
};

TEST_F(Xlate, WithoutTranslationsEveryTextIsItself) {
    EXPECT_EQ(Text(XlateHideLabel()), "Hide");
    EXPECT_EQ(Text(XlateCancelLabel()), "Cancel");
    EXPECT_EQ(Text(XlatePreviewLabel()), "Preview Action...");
    EXPECT_EQ(Text(XlateRemindAgainLabel()), "Remind Again");
    EXPECT_EQ(Text(XlateImmediatelyLabel()), " immediately");
    EXPECT_STREQ(gLastXlateText, " immediately");
    const char button[] = "Run now";
    EXPECT_EQ(Text(XlateText(button)), "Run now");
    // Compares addresses, not characters. The named array gives the text an address of its own to
    // compare with.
    EXPECT_EQ(gLastXlateText, button) << "the very text looked up, not a copy";
}

TEST_F(Xlate, InstalledTranslationsAreUsed) {
    // One entry per line, English and translation separated by a tab. A leading space is part of
    // the text, as in " immediately".
    static const char table[] = "Hide\tAusblenden\n"
                                "Remind Again\tErneut erinnern\n"
                                " immediately\t sofort\n"
                                "There are {count} updates.\t{count} Aktualisierungen warten.\n"
                                "Run now\tJetzt ausf\xc3\xbchren\n";
    FormatOverrideSet set(CStringRef(table));
    // Declared after the set, so it is destroyed before the set it refers to.
    FormatOverrideScope scope(set, GlobalFormatOverrideContext());
    EXPECT_EQ(Text(XlateHideLabel()), "Ausblenden");
    EXPECT_EQ(Text(XlateRemindAgainLabel()), "Erneut erinnern");
    EXPECT_EQ(Text(XlateImmediatelyLabel()), " sofort");
    EXPECT_EQ(Text(XlateCancelLabel()), "Cancel") << "no entry: the English text";
    EXPECT_EQ(Text(XlateMessageWithCount("There are {count} updates.", 3)),
              "3 Aktualisierungen warten.");
    EXPECT_EQ(Text(XlateText("Run now")), "Jetzt ausf\xc3\xbchren");
    EXPECT_STREQ(MakeLocaleText(XlateText("Run now")), "Jetzt ausf\xc3\xbchren");

    ASSERT_NE(setlocale(LC_CTYPE, "de_DE.ISO-8859-1"), nullptr) << "run scripts/install-deps.sh";
    // The same ü is the two bytes C3 BC in UTF-8 and the single byte FC in ISO-8859-1.
    EXPECT_STREQ(MakeLocaleText(XlateText("Run now")), "Jetzt ausf\xfchren");
}

TEST_F(Xlate, MessageCountIsTheOnlyArgument) {
    // The placeholder may be called anything: the count binds to the first one.
    EXPECT_EQ(Text(XlateMessageWithCount("{n} updates are waiting", 12)), "12 updates are waiting");
    EXPECT_EQ(Text(XlateMessageWithCount("One update is waiting", 1)), "One update is waiting");
    // The largest 32-bit unsigned value; formatting it as signed would print -1.
    EXPECT_EQ(Text(XlateMessageWithCount("Waiting: {count}", 4294967295u)), "Waiting: 4294967295");

    const char needsCount[] = "There are {count} updates.";
    // The count is passed as an argument only when it is not 1, so a singular text must do without
    // a placeholder and a plural one needs it.
    EXPECT_EQ(TryTranslation([&] { XlateMessageWithCount(needsCount, 1); }), 3)
        << "a count of 1 gives no argument for the placeholder";
    EXPECT_EQ(gLastXlateText, needsCount);
    const char noPlaceholder[] = "Updates are waiting.";
    EXPECT_EQ(TryTranslation([&] { XlateMessageWithCount(noPlaceholder, 2); }), 3)
        << "the count is left over";
    EXPECT_EQ(gLastXlateText, noPlaceholder);
}

TEST_F(Xlate, FailureCodes) {
    const struct {
        const char *text;
        const char *locale;
        TranslationError code;
    } cases[] = {
        {"Run {now", "C.UTF-8", 3},                      // unclosed placeholder
        {"Run \xff\xfe", "C.UTF-8", 1},                  // not UTF-8
        {"Run \xc3", "C.UTF-8", 1},                      // cut sequence
        {"Install \xe2\x82\xac", "de_DE.ISO-8859-1", 3}, // no euro sign in the locale
        {"Install \xc3\xa4", "de_DE.ISO-8859-1", 0},
        {"Install \xe2\x82\xac", "C.UTF-8", 0},
    };
    for (const auto &c : cases) {
        ASSERT_NE(setlocale(LC_CTYPE, c.locale), nullptr) << c.locale;
        // Either step can fail: the lookup rejects bad placeholders and bad UTF-8, the conversion
        // rejects characters the locale lacks. The euro text shows the difference, giving 3 in
        // ISO-8859-1 and 0 in UTF-8.
        EXPECT_EQ(TryTranslation([&] { MakeLocaleText(XlateText(c.text)); }), c.code) << c.text;
        EXPECT_EQ(gLastXlateText, c.text);
    }
}

TEST_F(Xlate, WidgetTextEndsTheHelperOnFailure) {
    xlateEnable = false;
    // The text would fail with code 3 if it were looked up, so getting it back unchanged shows
    // that the switch is tested first.
    EXPECT_STREQ(WidgetText("Run {now", [] { return XlateText("Run {now"); }), "Run {now")
        << "shown as sent without translation";
    EXPECT_EQ(gLastXlateText, nullptr) << "nothing was looked up";

    xlateEnable = true;
    TestExit exit = EndingOf([] { WidgetText("Run {now", [] { return XlateText("Run {now"); }); });
    EXPECT_EQ(exit.status, -1);
    EXPECT_EQ(exit.line, "TranslationError: 3 Run {now");
}

TEST(TranslationErrorExitCleanup, LineFormatAndLimit) {
    const struct {
        const char *last;
        TranslationError code;
        std::string line;
    } cases[] = {
        {nullptr, 3, "TranslationError: 3 "},
        {" in 1 minute", 3, "TranslationError: 3  in 1 minute"},
        {"Hide", 1, "TranslationError: 1 Hide"},
    };
    for (const auto &c : cases) {
        // The cleanup takes only the code as argument and reads the text from this global. Null
        // prints as nothing, leaving the line ending in the space after the code.
        gLastXlateText = c.last;
        TestExit exit = EndingOf([&] { TranslationErrorExitCleanup(c.code); });
        EXPECT_EQ(exit.status, -1);
        EXPECT_TRUE(exit.hasLine);
        EXPECT_EQ(exit.line, c.line);
    }
    std::string huge(5000, 'x');
    gLastXlateText = huge.c_str();
    TestExit exit = EndingOf([] { TranslationErrorExitCleanup(1); });
    EXPECT_EQ(exit.line.size(), 1023u);
    // The prefix "TranslationError: 1 " takes 20 of the 1023 characters, which leaves 1003 of the
    // 5000 x's.
    EXPECT_EQ(exit.line, "TranslationError: 1 " + std::string(1023 - 20, 'x'));
    // The global points into huge, which is freed when the test returns.
    gLastXlateText = nullptr;
}

TEST(SetXlateLibLocation, DefaultForNoDirectory) {
    const struct {
        const char *given;
        const char *used;
    } cases[] = {
        {nullptr, "/opt/ORVClient/ORVLib"},
        {"", "/opt/ORVClient/ORVLib"},
        {"/tmp/xlat", "/tmp/xlat"},
    };
    for (const auto &c : cases) {
        // Null and the empty string both select the default directory; any other path is used as
        // given.
        SetXlateLibLocation(c.given);
        EXPECT_STREQ(StoragePath::GetLibLocation().FullPathName(), c.used);
    }
}

} // namespace
