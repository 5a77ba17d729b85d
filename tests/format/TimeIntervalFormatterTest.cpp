/*
 * Turns a time interval into text for use in translated messages. The formatter picks a template
 * by sign and by whether there are days, a clock part or both, looks it up in the process-wide
 * context and fills in digits that can be translated in turn. Fractions of a second are dropped,
 * unlike in the text written by <<, which serves as the reference for whole seconds. The result
 * can then be the argument of a sentence, so one message may pass through several lookups.
 */
#include "FormatTestSupport.h"

#include "core/Buffer.h"
#include "format/FormatOverride.h"
#include "format/TimeInterval.h"
#include "format/TimeIntervalFormatter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TimeInterval Seconds(int64 n) {
    return TimeInterval::second * n;
}

std::string Argument(TimeInterval t) {
    return Outcome([&] { return ObjectFormatter<TimeInterval>()(t); });
}

std::string Plain(TimeInterval t) {
    // The buffer adds no NUL, so the string is built from the written length. The longest interval
    // text has 32 characters and fits.
    unsigned char area[64];
    Buffer out(Data(area, sizeof area));
    out << t;
    return std::string(reinterpret_cast<char const *>(area), out.WrittenLength());
}

// This is the key of the lookup and has to equal the program's template byte for byte, names like
// miniutes10 included. With any difference the translation is not found.
char const daysClock[] =
    "{days} days, {hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}";

class formatTimeIntervalArgument : public ::testing::Test {
protected:
    void Translate(std::string text) {
        // The old scope and set must be gone before the text they depend on is overwritten; the
        // new ones are then built from the text outwards.
        scope.reset();
        set.reset();
        translation = std::move(text);
        set.reset(new FormatOverrideSet(U(translation)));
        scope.reset(new FormatOverrideScope(*set, GlobalFormatOverrideContext()));
    }

    // Declared from owner to user, so that destruction ends the scope before the set and the set
    // before its text.
    std::string translation;
    std::unique_ptr<FormatOverrideSet> set;
    std::unique_ptr<FormatOverrideScope> scope;
};

TEST_F(formatTimeIntervalArgument, UntranslatedTexts) {
    TimeInterval const d = TimeInterval::day, h = TimeInterval::hour, m = TimeInterval::minute,
                       s = TimeInterval::second;
    // Less than a day gives the clock alone, whole days give no clock, and the rest gives both.
    // The sign is taken from the full interval, so -500000 microseconds gives "-00:00:00" although
    // no whole second is left. The fraction goes before the clock part is judged: a day and 999999
    // microseconds is "1 day". For minint32 seconds, 24855 days leave 11648 seconds, which is
    // 03:14:08.
    struct Case {
        TimeInterval t;
        char const *text;
    } const cases[] = {
        {TimeInterval::zero, "=00:00:00"},
        {Seconds(59), "=00:00:59"},
        {Seconds(90), "=00:01:30"},
        {Seconds(3600), "=01:00:00"},
        {Seconds(86399), "=23:59:59"},
        {Seconds(86400), "=1 day"},
        {Seconds(86401), "=1 day, 00:00:01"},
        {d * 2, "=2 days"},
        {d + h, "=1 day, 01:00:00"},
        {d * 2 + h * 3 + m * 4 + s * 5, "=2 days, 03:04:05"},
        {Seconds(-1), "=-00:00:01"},
        {Seconds(-86400), "=-1 day"},
        {-d - s, "=-1 day, 00:00:01"},
        {d * -7, "=-7 days"},
        {-(d * 2 + h * 3 + m * 4 + s * 5), "=-2 days, 03:04:05"},
        {TimeInterval(-500000), "=-00:00:00"},
        {TimeInterval(-1), "=-00:00:00"},
        {TimeInterval(1500000), "=00:00:01"},
        {d + TimeInterval(999999), "=1 day"},
        {Seconds(maxint32), "=24855 days, 03:14:07"},
        {Seconds(minint32), "=-24855 days, 03:14:08"},
        {TimeInterval(maxint64), "=106751991 days, 04:00:54"},
        {TimeInterval(minint64), "=-106751991 days, 04:00:54"},
    };
    for (auto const &c : cases)
        EXPECT_EQ(Argument(c.t), c.text) << c.t.Microseconds() << " us";
}

TEST_F(formatTimeIntervalArgument, EqualsThePlainTextForWholeSeconds) {
    // Whole seconds only, because the texts differ otherwise: for 1.5 seconds the plain text ends
    // in ".500" and the argument does not.
    int64 const seconds[] = {0,      1,       -1,       59,       61,        3599,
                             86399,  86400,   86401,    -86400,   172800,    -172861,
                             999999, 1000000, maxint32, minint32, 123456789, -987654321};
    for (int64 n : seconds)
        EXPECT_EQ(Argument(Seconds(n)), "=" + Plain(Seconds(n))) << n << " s";
}

TEST_F(formatTimeIntervalArgument, TranslatedTemplatesKeepTheBindings) {
    // Each line translates one template. The texts for exactly one day, with and without the
    // minus, have no placeholder and are sources of their own.
    Translate(std::string(daysClock) +
              "\t{hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1} (+{days} d)\n"
              "{days} days\t{days} Tage\n"
              "1 day\tein Tag\n"
              "-1 day\tminus ein Tag\n"
              "{hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}\t"
              "{hours1}h{miniutes10}{minutes1}\n");
    // Used with both signs below. A negative interval has its own template, so translating the
    // positive one leaves it alone.
    TimeInterval const t = TimeInterval::day * 2 + TimeInterval::hour * 3 +
                           TimeInterval::minute * 4 + TimeInterval::second * 5;
    EXPECT_EQ(Argument(t), "=03:04:05 (+2 d)");
    EXPECT_EQ(Argument(TimeInterval::day * 3), "=3 Tage");
    EXPECT_EQ(Argument(TimeInterval::day), "=ein Tag");
    EXPECT_EQ(Argument(-TimeInterval::day), "=minus ein Tag");
    // Three hours, 25 minutes and 9 seconds: the translation leaves out the tens of the hours and
    // both digits of the seconds.
    EXPECT_EQ(Argument(Seconds(3 * 3600 + 25 * 60 + 9)), "=3h25");
    // Templates without a translation keep the program's text.
    EXPECT_EQ(Argument(-t), "=-2 days, 03:04:05");
}

TEST_F(formatTimeIntervalArgument, TranslationMayOmitPlaceholders) {
    Translate(std::string(daysClock) + "\t{days} days, {hours10}{hours1}:{miniutes10}{minutes1}\n");
    // 3599 seconds are 00:59:59, and the seconds are bound but not asked for.
    EXPECT_EQ(Argument(TimeInterval::day * 5 + Seconds(3599)), "=5 days, 00:59");
}

TEST_F(formatTimeIntervalArgument, TranslatedDigitsReachTheClock) {
    Translate("0\to\n1\ti\n");
    // 3661 seconds are 01:01:01. The leading zeros are looked up like other digits, hence "oi" and
    // not "0i".
    EXPECT_EQ(Argument(Seconds(3661)), "=oi:oi:oi");
    EXPECT_EQ(Argument(TimeInterval::day * 10 + Seconds(1)), "=io days, oo:oo:oi");
}

TEST_F(formatTimeIntervalArgument, UnknownNamesInTranslationsFail) {
    // The first translation asks for {minutes10}, while the program binds the tens of the minutes
    // as {miniutes10}. The second asks for {days}, which the text for a single day does not bind.
    Translate(std::string(daysClock) +
              "\t{days} days, {hours10}{hours1}:{minutes10}{minutes1}:{seconds10}{seconds1}\n"
              "1 day\t{days} day\n");
    EXPECT_EQ(Argument(TimeInterval::day * 2 + Seconds(1)), "UndefinedFormatVariable");
    EXPECT_EQ(Argument(TimeInterval::day), "UndefinedFormatVariable");
    // Other templates are not affected.
    EXPECT_EQ(Argument(Seconds(1)), "=00:00:01");
}

TEST_F(formatTimeIntervalArgument, FaultyDigitFormatFails) {
    Translate("{sign}{j}{i}{h}{g}{f}{e}{d}{c}{b}{a}{9}{8}{7}{6}{5}{4}{3}{2}{1}{0}\t{0}{k}\n");
    // The override breaks the integer format that the clock digits go through, and its exception
    // passes out of the interval formatter unchanged.
    EXPECT_EQ(Argument(Seconds(1)), "UndefinedFormatVariable");
}

// The countdown sentence as the dialogs make it: the interval text is the
// one argument of the sentence, which a translation may move.
TEST_F(formatTimeIntervalArgument, CountdownSentence) {
    char const sentence[] = "The 'Remind again' button will automatically activate in {x}";
    auto make = [&](TimeInterval t) {
        return Outcome([&] {
            // Owns the interval text while the sentence refers to it, and so must outlive the
            // MakeUString call.
            AutoUString<UTF8> const remaining = ObjectFormatter<TimeInterval>()(t);
            return MakeUString(FormatPlusArguments<1>(
                UFormat(CStringRef(sentence), CStringRef(sentence)), remaining));
        });
    };
    EXPECT_EQ(make(Seconds(90)),
              "=The 'Remind again' button will automatically activate in 00:01:30");
    Translate(std::string(sentence) + "\tNoch {x} bis zur Erinnerung\n"
                                      "{days} days\t{days} Tage\n");
    // The clock template has no entry here, so only the sentence changes. For two days both
    // lookups succeed, first the interval's and then the sentence's.
    EXPECT_EQ(make(Seconds(90)), "=Noch 00:01:30 bis zur Erinnerung");
    EXPECT_EQ(make(TimeInterval::day * 2), "=Noch 2 Tage bis zur Erinnerung");
}

} // namespace
