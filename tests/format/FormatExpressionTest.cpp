/*
 * Checks how the name inside a format expression is judged and turned into its value. A leading
 * underscore sends a name to a fixed table of six reserved values, and other names are looked up
 * in the sorted bindings that the caller supplies. Segments sit on top of this: a literal yields
 * its own text and an expression goes through the lookup. Failures are told apart by exception
 * type, improper for a malformed or empty name and undefined for one without a value.
 */
#include "FormatTestSupport.h"

#include "format/FormatExpression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(formatExpression, ReservedTableIsSortedWithTheSixValues) {
    FormatBindings const table = ReservedFormatVariables();
    ASSERT_EQ(table.Length(), 6u);
    // Copied into strings so that a mismatch prints readable text and compares by content, not by
    // view.
    std::vector<std::pair<std::string, std::string>> got;
    for (FormatBinding const &b : table)
        got.emplace_back(S(b.first), S(b.second));
    std::vector<std::pair<std::string, std::string>> const expected = {
        {"_cbrace", "}"}, {"_cr", "\r"},    {"_crlf", "\r\n"},
        {"_lf", "\n"},    {"_obrace", "{"}, {"_tab", "\t"}};
    EXPECT_EQ(got, expected);
    // The order is by bytes, with a shorter name before its extension: "_cr" precedes "_crlf".
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    // Built once: later calls show the same storage.
    EXPECT_EQ(ReservedFormatVariables().Start(), table.Start());
}

// The first byte alone decides, so " _tab" is not reserved because it starts with a blank. An
// empty name has no first byte to test and throws, whether the view is empty or
// default-constructed.
TEST(formatExpression, ReservedMeansLeadingUnderscore) {
    EXPECT_TRUE(IsFormatVariableNameReserved(U("_tab")));
    EXPECT_TRUE(IsFormatVariableNameReserved(U("_foo")));
    EXPECT_TRUE(IsFormatVariableNameReserved(U("_")));
    EXPECT_FALSE(IsFormatVariableNameReserved(U("x_")));
    EXPECT_FALSE(IsFormatVariableNameReserved(U(" _tab")));
    EXPECT_THROW(IsFormatVariableNameReserved(U("")), ImproperFormatVariableName);
    EXPECT_THROW(IsFormatVariableNameReserved(UStringRef<UTF8>()), ImproperFormatVariableName);
}

TEST(formatExpression, CheckFormatVariableName) {
    struct Case {
        char const *name;
        // Otherwise the name of the exception that is expected.
        char const *outcome; // "" when the name passes
    } const cases[] = {
        {"x", ""},
        {"0", ""},
        {"sign", ""},
        {"days", ""},
        {"hours10", ""},
        {"miniutes10", ""},
        {"a_b_C9", ""},
        {"{x", ""}, // the first byte is only tested for '_'
        {"-x", ""}, // likewise
        {"_obrace", ""},
        {"_cbrace", ""},
        {"_cr", ""},
        {"_crlf", ""},
        {"_lf", ""},
        {"_tab", ""},
        {"", "ImproperFormatVariableName"},
        {"{{x", "ImproperFormatVariableName"},
        {" x ", "ImproperFormatVariableName"},
        {"x y", "ImproperFormatVariableName"},
        {"x-y", "ImproperFormatVariableName"},
        {"x.y", "ImproperFormatVariableName"},
        {"x\xC3\xA4", "ImproperFormatVariableName"},
        {"_OBRACE", "UndefinedFormatVariable"},
        {"_foo", "UndefinedFormatVariable"},
        {"_", "UndefinedFormatVariable"},
        {"_tab ", "UndefinedFormatVariable"},
        {"_ta", "UndefinedFormatVariable"},
    };
    // Reserved names must match a table entry exactly, so "_ta" and "_tab " are undefined, and the
    // blank in the latter is not reported as improper. In other names each byte after the first is
    // tested: "{x" passes but "{{x" fails at its second brace.
    for (auto const &c : cases) {
        std::string const got = Outcome([&] {
            CheckFormatVariableName(U(c.name));
            return U("");
        });
        // A normal return shows up as "=" followed by the returned text, which is empty here.
        EXPECT_EQ(got, *c.outcome ? std::string(c.outcome) : std::string("="))
            << "name '" << c.name << "'";
    }
}

TEST(formatExpression, ExpressionValueLooksUpTheRightTable) {
    // The "_tab" entry is a decoy: it must never be returned, as reserved names are not looked up
    // here.
    std::vector<FormatBinding> table = {{U("_tab"), U("not used")},
                                        {U("n"), U("3")},
                                        {U("n"), U("5")},
                                        {U("x"), U("ex")},
                                        {U("xy"), U("exwhy")}};
    // Pairs sort by name and then by value, which puts ("n", "3") before ("n", "5") and so settles
    // which duplicate is found.
    std::sort(table.begin(), table.end());
    // A view of the vector's storage: changing the vector's size after this would leave it
    // dangling.
    FormatBindings const bindings(table.data(), table.data() + table.size());

    EXPECT_EQ(S(FormatExpressionValue(U("x"), bindings)), "ex");
    EXPECT_EQ(S(FormatExpressionValue(U("xy"), bindings)), "exwhy");
    // Of two bindings of one name the smaller value is found.
    EXPECT_EQ(S(FormatExpressionValue(U("n"), bindings)), "3");
    // Reserved names ignore the given bindings.
    EXPECT_EQ(S(FormatExpressionValue(U("_tab"), bindings)), "\t");
    EXPECT_EQ(S(FormatExpressionValue(U("_obrace"), FormatBindings())), "{");

    // Misses at both ends of the order: " x" and "X" sort before "_tab", the first entry, while
    // "y" and "zzz" sort after "xy", the last.
    EXPECT_THROW(FormatExpressionValue(U("y"), bindings), UndefinedFormatVariable);
    EXPECT_THROW(FormatExpressionValue(U("X"), bindings), UndefinedFormatVariable);
    EXPECT_THROW(FormatExpressionValue(U(" x"), bindings), UndefinedFormatVariable);
    EXPECT_THROW(FormatExpressionValue(U("zzz"), bindings), UndefinedFormatVariable);
    EXPECT_THROW(FormatExpressionValue(U("_foo"), bindings), UndefinedFormatVariable);
    EXPECT_THROW(FormatExpressionValue(U("x"), FormatBindings()), UndefinedFormatVariable);
    // An empty name is improper, not merely undefined, even though no binding has it either.
    EXPECT_THROW(FormatExpressionValue(U(""), bindings), ImproperFormatVariableName);
}

TEST(formatExpression, SegmentValue) {
    FormatBinding const table[] = {{U("x"), U("value")}};
    FormatBindings const bindings(table, table + 1);
    // A literal is its own value even when it reads like a name.
    EXPECT_EQ(S(FormatSegmentValue(UFormatSegment(false, U("x")), bindings)), "x");
    // The flag alone separates this from the literal above: the same text "x" is now a name to
    // look up. Reserved names work here too, and an empty expression throws as it does in the
    // direct lookup.
    EXPECT_EQ(S(FormatSegmentValue(UFormatSegment(true, U("x")), bindings)), "value");
    EXPECT_EQ(S(FormatSegmentValue(UFormatSegment(true, U("_lf")), bindings)), "\n");
    EXPECT_THROW(FormatSegmentValue(UFormatSegment(true, U("")), bindings),
                 ImproperFormatVariableName);
}

} // namespace
