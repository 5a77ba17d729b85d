/*
 * Formats 64-bit integers as text that a translation can change. Each digit and the minus sign is
 * looked up as a source text of its own, and the results fill a format with a sign slot and twenty
 * digit slots, which can be overridden too. The lookups go to the process-wide context, where the
 * fixture's Translate installs its texts. The finished number can then serve as the argument of a
 * translated message.
 */
#include "FormatTestSupport.h"

#include "format/FormatOverride.h"
#include "format/FormattedObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string Unsigned(uint64 value) {
    return Outcome([&] { return ObjectFormatter<uint64>()(value); });
}
std::string Signed(int64 value) {
    return Outcome([&] { return ObjectFormatter<int64>()(value); });
}

// Installs a translation text in the process-wide context for one test.
class formatInteger : public ::testing::Test {
protected:
    void Translate(std::string text) {
        // Users go before what they use: the scope leaves the context, then the set that views the
        // old text is dropped, and only then is the text replaced. This lets a test call Translate
        // more than once.
        scope.reset();
        set.reset();
        translation = std::move(text);
        set.reset(new FormatOverrideSet(U(translation)));
        scope.reset(new FormatOverrideScope(*set, GlobalFormatOverrideContext()));
    }

    // Members are destroyed in reverse order, so at the end of a test the scope goes first, then
    // the set, then the text it views. Keep this order.
    std::string translation;
    std::unique_ptr<FormatOverrideSet> set;
    std::unique_ptr<FormatOverrideScope> scope;
};

TEST_F(formatInteger, PlainDecimalText) {
    EXPECT_EQ(Unsigned(0), "=0");
    EXPECT_EQ(Unsigned(7), "=7");
    EXPECT_EQ(Unsigned(10), "=10");
    EXPECT_EQ(Unsigned(1000000), "=1000000");
    // The largest value has twenty digits, which fills the slots {j} to {a} and {9} to {0}
    // completely.
    EXPECT_EQ(Unsigned(maxuint64), "=18446744073709551615");
    EXPECT_EQ(Unsigned(10000000000000000000u), "=10000000000000000000");

    EXPECT_EQ(Signed(0), "=0");
    EXPECT_EQ(Signed(42), "=42");
    EXPECT_EQ(Signed(-5), "=-5");
    EXPECT_EQ(Signed(-10), "=-10");
    EXPECT_EQ(Signed(maxint64), "=9223372036854775807");
    // The magnitude of minint64 does not fit in an int64, so it can't be had by negating the value
    // in its own type.
    EXPECT_EQ(Signed(minint64), "=-9223372036854775808");
}

TEST_F(formatInteger, ResultIsOwnedAndTerminated) {
    AutoUString<UTF8> text = ObjectFormatter<uint64>()(123);
    // Has to stop the test on failure, because the next line reads the byte just past the text.
    ASSERT_TRUE(text.NullTerminated());
    EXPECT_EQ(text.end()[0], 0);
    EXPECT_EQ(text.size(), 3u);
}

TEST_F(formatInteger, TranslatedDigitReplacesEveryOccurrence) {
    Translate("5\tfive\n");
    EXPECT_EQ(Unsigned(5), "=five");
    // Lookup is per digit: 5, 1 and 5 are asked for separately, and 1 has no entry and stays as it
    // is.
    EXPECT_EQ(Unsigned(515), "=five1five");
    EXPECT_EQ(Unsigned(1234), "=1234");
    EXPECT_EQ(Signed(-55), "=-fivefive");
}

TEST_F(formatInteger, TranslatedDigitsAndMinus) {
    // Eastern Arabic digits and a minus sign.
    Translate("0\t\xD9\xA0\n1\t\xD9\xA1\n2\t\xD9\xA2\n-\t\xE2\x88\x92\n");
    EXPECT_EQ(Unsigned(2010), "=\xD9\xA2\xD9\xA0\xD9\xA1\xD9\xA0");
    EXPECT_EQ(Signed(-12), "=\xE2\x88\x92\xD9\xA1\xD9\xA2");
    EXPECT_EQ(Signed(12), "=\xD9\xA1\xD9\xA2");
}

TEST_F(formatInteger, TranslatedArrangement) {
    // Grouping by thousands; the unfilled leading slots are empty texts, so
    // the separators between them still show.
    Translate("{sign}{j}{i}{h}{g}{f}{e}{d}{c}{b}{a}{9}{8}{7}{6}{5}{4}{3}{2}{1}{0}\t"
              "{sign}{6}.{5}{4}{3}.{2}{1}{0}\n");
    // Slot {0} is the units digit and {6} the millions: 1 fills {6}, 234 fills {5}{4}{3} and 567
    // fills {2}{1}{0}.
    EXPECT_EQ(Unsigned(1234567), "=1.234.567");
    EXPECT_EQ(Unsigned(7), "=..7");
    EXPECT_EQ(Signed(-1234567), "=-1.234.567");
}

TEST_F(formatInteger, SignAfterTheDigits) {
    Translate("{sign}{j}{i}{h}{g}{f}{e}{d}{c}{b}{a}{9}{8}{7}{6}{5}{4}{3}{2}{1}{0}\t"
              "{j}{i}{h}{g}{f}{e}{d}{c}{b}{a}{9}{8}{7}{6}{5}{4}{3}{2}{1}{0}{sign}\n");
    EXPECT_EQ(Signed(-42), "=42-");
    EXPECT_EQ(Signed(42), "=42");
}

TEST_F(formatInteger, FaultyTranslatedFormatsFail) {
    Translate("{sign}{j}{i}{h}{g}{f}{e}{d}{c}{b}{a}{9}{8}{7}{6}{5}{4}{3}{2}{1}{0}\t{k}{0}\n");
    // The digit slots end at {j}, so {k} has no binding.
    EXPECT_EQ(Unsigned(1), "UndefinedFormatVariable");
    Translate("{sign}{j}{i}{h}{g}{f}{e}{d}{c}{b}{a}{9}{8}{7}{6}{5}{4}{3}{2}{1}{0}\t{0\n");
    EXPECT_EQ(Unsigned(1), "BadFormatStringError");
    // A digit text is inserted as it stands, braces and all.
    Translate("3\t{x}\n");
    EXPECT_EQ(Unsigned(3), "={x}");
}

// A message with a count, as the dialogs make it.
TEST_F(formatInteger, CountAsTheArgumentOfATranslatedMessage) {
    char const message[] = "{n} actions are waiting";
    auto make = [&](uint64 count) {
        return Outcome([&] {
            // The named variable owns the digits while the message refers to them; MakeUString
            // runs before it goes out of scope.
            AutoUString<UTF8> const n = ObjectFormatter<uint64>()(count);
            return MakeUString(
                FormatPlusArguments<1>(UFormat(CStringRef(message), CStringRef(message)), n));
        });
    };
    EXPECT_EQ(make(12), "=12 actions are waiting");
    Translate(std::string(message) + "\tEs warten {n} Aktionen\n2\tzwei\n");
    // The number is formatted first, its 2 becoming "zwei", and the finished "1zwei" is then
    // inserted in the translated sentence.
    EXPECT_EQ(make(12), "=Es warten 1zwei Aktionen");
    EXPECT_EQ(make(0), "=Es warten 0 Aktionen");
}

} // namespace
