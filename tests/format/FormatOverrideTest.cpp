/*
 * Covers translation files from text to lookup. A set parses the text into sorted pairs of
 * original and override that are views into that text, so text must outlive set. A scope puts a
 * set into a context for as long as the scope lives, and the context asks its sets from newest to
 * oldest before it returns the caller's fallback. The order of lifetimes is therefore text, set,
 * context, scope, with the global context as one shared instance that tests must leave empty.
 */
#include "FormatTestSupport.h"

#include "format/FormatOverride.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::pair<std::string, std::string>> Entries;

// Copies the entries into strings before returning, as the views are only good while the set and
// its text exist. The set's own order is kept, so the expected lists below must be sorted too.
Entries Parse(std::string const &text) {
    FormatOverrideSet const set(U(text));
    Entries out;
    for (FormatBinding const &e : set.Entries())
        out.emplace_back(S(e.first), S(e.second));
    return out;
}

TEST(formatOverride, TranslationFileLineRules) {
    // The original runs up to the first tab and the override starts after the last, so a note
    // column between them is ignored. Lines without a tab, or with nothing before it, give no
    // entry. Both \r and \n end a line, which makes CRLF an extra empty line that yields nothing.
    // Equal originals are ordered by override: "Ja" comes before "Zu" although the file has it
    // second.
    struct Case {
        char const *name;
        std::string text;
        Entries entries;
    } const cases[] = {
        {"one entry", "Cancel\tAbbrechen", {{"Cancel", "Abbrechen"}}},
        {"two tabs", "Cancel\t\tAbbrechen", {{"Cancel", "Abbrechen"}}},
        {"note column", "Cancel\tnote\tAbbrechen", {{"Cancel", "Abbrechen"}}},
        {"empty override", "Cancel\t", {{"Cancel", ""}}},
        {"leading tab", "\tAbbrechen", {}},
        {"no tab", "Cancel", {}},
        {"blank kept", "Cancel \tAbbrechen", {{"Cancel ", "Abbrechen"}}},
        {"blank in override", "OK\t Ja ", {{"OK", " Ja "}}},
        {"empty file", "", {}},
        {"only line ends", "\n\r\n\r", {}},
        {"LF", "OK\tJa\nCancel\tAbbrechen\n", {{"Cancel", "Abbrechen"}, {"OK", "Ja"}}},
        {"CRLF", "OK\tJa\r\nCancel\tAbbrechen\r\n", {{"Cancel", "Abbrechen"}, {"OK", "Ja"}}},
        {"CR", "OK\tJa\rCancel\tAbbrechen\r", {{"Cancel", "Abbrechen"}, {"OK", "Ja"}}},
        {"no terminator", "OK\tJa\nCancel\tAbbrechen", {{"Cancel", "Abbrechen"}, {"OK", "Ja"}}},
        {"comments", "# a comment\n\tindented\nOK\tJa\n\n", {{"OK", "Ja"}}},
        {"tab marks reset per line", "A\tx\nB\n\tC\tlate", {{"A", "x"}}},
        {"duplicates both kept", "OK\tZu\nOK\tJa", {{"OK", "Ja"}, {"OK", "Zu"}}},
        {"sorted bytewise",
         "b\t1\n\xC3\xA4\t2\na\t3\nB\t4",
         {{"B", "4"}, {"a", "3"}, {"b", "1"}, {"\xC3\xA4", "2"}}},
        {"braces kept", "{x} left\t{_obrace}{x}{_cbrace}", {{"{x} left", "{_obrace}{x}{_cbrace}"}}},
    };
    for (auto const &c : cases)
        EXPECT_EQ(Parse(c.text), c.entries) << c.name;
}

TEST(formatOverride, ViewsPointIntoTheText) {
    std::string const text = "OK\tJa\n";
    FormatOverrideSet const set(U(text));
    UStringRef<UTF8> const ja = set[U("OK")];
    // In "OK\tJa\n" the override takes up offsets 3 and 4, so its end is at 5. Comparing addresses
    // proves that nothing was copied.
    EXPECT_EQ(ja.begin(), U(text).begin() + 3);
    EXPECT_EQ(ja.end(), U(text).begin() + 5);
}

TEST(formatOverride, IndexOperator) {
    // The second OK line ends in CRLF, which also shows that the \r does not become part of "Ja".
    std::string const text = "OK\tZu\nOK\tJa\r\nCancel\tAbbrechen\nCancel \tMit Blank\nHide\t\n";
    FormatOverrideSet const set(U(text));
    EXPECT_EQ(S(set[U("OK")]), "Ja"); // the smaller of the two
    EXPECT_EQ(S(set[U("Cancel")]), "Abbrechen");
    EXPECT_EQ(S(set[U("Cancel ")]), "Mit Blank");
    // An empty override counts as found and returns empty text; only a missing original throws.
    EXPECT_EQ(S(set[U("Hide")]), "");
    // The match is exact and case-sensitive: neither the prefix "O" nor the longer "OKAY" finds
    // "OK".
    EXPECT_THROW(set[U("ok")], FormatOverrideNotFound);
    EXPECT_THROW(set[U("O")], FormatOverrideNotFound);
    EXPECT_THROW(set[U("OKAY")], FormatOverrideNotFound);
    EXPECT_THROW(set[U("")], FormatOverrideNotFound);
    EXPECT_THROW(set[U("Zzz")], FormatOverrideNotFound);

    FormatOverrideSet const empty(U(""));
    EXPECT_THROW(empty[U("OK")], FormatOverrideNotFound);
}

TEST(formatOverride, ContextFallsBackWithoutSets) {
    FormatOverrideContext const context;
    UStringRef<UTF8> const fallback = U("fallback");
    UStringRef<UTF8> const got = context.Override(U("OK"), fallback);
    // The addresses are compared because the very view passed in must come back, not an equal text
    // from elsewhere.
    EXPECT_EQ(got.begin(), fallback.begin());
    EXPECT_EQ(got.end(), fallback.end());
}

TEST(formatOverride, NewestScopeWinsAndTheOlderReturns) {
    std::string const olderText = "OK\tAlt\nCancel\tAbbrechen\n";
    std::string const newerText = "OK\tNeu\n";
    FormatOverrideSet const older(U(olderText));
    FormatOverrideSet const newer(U(newerText));
    FormatOverrideContext context;

    FormatOverrideScope olderScope(older, context);
    EXPECT_EQ(olderScope.set, &older);
    EXPECT_EQ(S(context.Override(U("OK"), U("fb"))), "Alt");
    {
        // The inner block ends this scope first, after which the older set must answer for "OK"
        // again.
        FormatOverrideScope newerScope(newer, context);
        EXPECT_EQ(S(context.Override(U("OK"), U("fb"))), "Neu");
        // A set lacking the text is passed over.
        EXPECT_EQ(S(context.Override(U("Cancel"), U("fb"))), "Abbrechen");
        EXPECT_EQ(S(context.Override(U("Hide"), U("fb"))), "fb");
    }
    EXPECT_EQ(S(context.Override(U("OK"), U("fb"))), "Alt");
}

TEST(formatOverride, DestroyingTheOlderScopeKeepsTheNewer) {
    std::string const aText = "OK\tA\nX\tfromA\n";
    std::string const bText = "OK\tB\n";
    FormatOverrideSet const a(U(aText));
    FormatOverrideSet const b(U(bText));
    FormatOverrideContext context;
    // Allocated with new so that it can go before the newer scope; two local scopes would always
    // be destroyed in the opposite order.
    auto *older = new FormatOverrideScope(a, context);
    FormatOverrideScope newer(b, context);
    delete older;
    // Removal has to take out the scope's own set and not just the newest one. "B" shows that the
    // newer set stayed, and the fallback for "X", which only the older set had, shows that the
    // right one left.
    EXPECT_EQ(S(context.Override(U("OK"), U("fb"))), "B");
    EXPECT_EQ(S(context.Override(U("X"), U("fb"))), "fb");
}

TEST(formatOverride, GlobalContextIsOneObject) {
    EXPECT_EQ(&GlobalFormatOverrideContext(), &GlobalFormatOverrideContext());
    std::string const text = "Remind Again\tSp\xC3\xA4ter erinnern\n";
    FormatOverrideSet const set(U(text));
    // Parsing a set does not install it: without a scope the global context still gives the
    // fallback.
    EXPECT_EQ(S(GlobalFormatOverrideContext().Override(U("Remind Again"), U("fb"))), "fb");
    {
        // The global context outlives this test, so the scope must end before the set and text it
        // refers to are destroyed.
        FormatOverrideScope scope(set, GlobalFormatOverrideContext());
        EXPECT_EQ(S(GlobalFormatOverrideContext().Override(U("Remind Again"), U("fb"))),
                  "Sp\xC3\xA4ter erinnern");
    }
    EXPECT_EQ(S(GlobalFormatOverrideContext().Override(U("Remind Again"), U("fb"))), "fb");
}

} // namespace
