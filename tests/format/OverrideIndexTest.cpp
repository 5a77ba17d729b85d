// Lookups in large override sets against a plain search of the sorted
// entries, and expansions longer than any dialog text.

#include "FormatTestSupport.h"

#include "format/FormattedObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The reference: first entry not less than (source, empty).
bool Reference(FormatOverrideSet const &set, UStringRef<UTF8> source, std::string &found) {
    FormatBindings const entries = set.Entries();
    // An empty override sorts before any other, so the search lands on the first entry of this
    // source, the one with the smallest override.
    FormatBinding const *p =
        std::lower_bound(entries.begin(), entries.end(), FormatBinding(source, UStringRef<UTF8>()));
    if (p == entries.end() || p->first != source)
        return false;
    found = S(p->second);
    return true;
}

// Sources that share long prefixes, differ only in their last bytes, or are
// prefixes of each other, several of them more than once.
std::string LargeFile(int entries) {
    std::string file;
    for (int i = 0; i != entries; ++i) {
        // The numbers repeat after 1500, so 6000 entries give each source four times with
        // different overrides.
        std::string const source = "Please install package " + std::to_string(i % 1500);
        // Overrides compare as text, not as numbers: package 501 gets x5499, x3999, x2499 and
        // x999, and the smallest is x2499.
        file += source + "\tx" + std::to_string(entries - i) + "\n";
        // Dropping the last digit makes a source that is a prefix of another. With i = 14 it is
        // package 1, where "prefix" sorts before the "x" overrides and wins.
        if (i % 7 == 0)
            file += source.substr(0, source.size() - 1) + "\tprefix\n";
    }
    return file;
}

TEST(formatOverrideIndex, EveryLookupMatchesTheSortedSearch) {
    std::string const file = LargeFile(6000);
    FormatOverrideSet const set(U(file));
    int hits = 0;
    // Runs past the 1500 known numbers to cover misses. The probes with a blank at the end or a
    // small "p" differ from a source by one byte and must miss too.
    for (int i = 0; i != 1700; ++i) {
        for (std::string const &probe : {"Please install package " + std::to_string(i),
                                         "Please install package " + std::to_string(i) + " ",
                                         "please install package " + std::to_string(i)}) {
            SCOPED_TRACE(probe);
            std::string expected;
            bool const has = Reference(set, U(probe), expected);
            UStringRef<UTF8> got;
            // Ends the test on a mismatch, since got holds an answer only after a hit.
            ASSERT_EQ(has, set.Find(U(probe), got));
            if (has) {
                EXPECT_EQ(expected, S(got));
                EXPECT_EQ(expected, S(set[U(probe)]));
                ++hits;
            } else {
                EXPECT_THROW(set[U(probe)], FormatOverrideNotFound);
            }
        }
    }
    // Just the exact probes 0 to 1499 may hit; this also shows that the comparison above did not
    // pass by finding nothing.
    EXPECT_EQ(1500, hits);
    UStringRef<UTF8> got;
    EXPECT_FALSE(set.Find(U(""), got));
}

TEST(formatOverrideIndex, RepeatedSourceGivesTheSmallestOverrideAtAnySize) {
    for (int filler : {0, 1, 5, 100, 3000}) {
        std::string file;
        for (int i = 0; i != filler; ++i)
            file += "filler " + std::to_string(i) + "\tf\n";
        // The smallest override stands in the middle, so taking the first or the last entry would
        // fail.
        file += "OK\tZu\nOK\tJa\nOK\tNein\n";
        FormatOverrideSet const set(U(file));
        SCOPED_TRACE(filler);
        EXPECT_EQ("Ja", S(set[U("OK")]));
        // "O" is a prefix of a known source, and a prefix must not count as a match.
        EXPECT_THROW(set[U("O")], FormatOverrideNotFound);
    }
    FormatOverrideSet const empty(U(""));
    EXPECT_THROW(empty[U("OK")], FormatOverrideNotFound);
}

TEST(formatOverrideIndex, LongExpansionsKeepEveryByte) {
    // Longer than the expansion's stack area, in one piece and in many.
    std::string const big(1000, 'x');
    std::string format;
    std::string expected;
    for (int i = 0; i != 40; ++i) {
        // The argument is repeated by the chosen format alone; the program's format below has a
        // single {a}. Forty pieces of 30 letters, a hyphen, a number and a tab come to 1350 bytes.
        format += "{a}-" + std::to_string(i) + "{_tab}";
        expected += big.substr(0, 30) + "-" + std::to_string(i) + "\t";
    }
    std::string const thirty = big.substr(0, 30);
    AutoUString<UTF8> const text = MakeUString(FormatPlusArguments<1>(
        UFormat(U("{a}"), U(format), GlobalFormatOverrideContext()), U(thirty)));
    EXPECT_EQ(expected, S(text));
    EXPECT_EQ(0, *text.end());

    // Here one value of 1000 bytes arrives as a single piece, with a byte before and after it.
    AutoUString<UTF8> const one = MakeUString(FormatPlusArguments<1>(
        UFormat(U("<{a}>"), U("<{a}>"), GlobalFormatOverrideContext()), U(big)));
    EXPECT_EQ("<" + big + ">", S(one));
    // The temporary from substr lives until the end of the whole statement, by which time
    // MakeUString has built its own text.
    AutoUString<UTF8> const exact = MakeUString(FormatPlusArguments<1>(
        UFormat(U("{a}"), U("{a}"), GlobalFormatOverrideContext()), U(big.substr(0, 256))));
    EXPECT_EQ(big.substr(0, 256), S(exact));
}

} // namespace
