/*
 * Expands a format against a table of names and values. FormatBegin and FormatEnd walk the format
 * by segments, each a run of plain text or one placeholder, and FormattedStringIterator turns a
 * segment into its text with the help of the table. MakeUString joins the pieces into a string of
 * its own, from two iterators or from a FormattedString that carries format and table together. A
 * fault surfaces when its segment is reached.
 */
#include "FormatTestSupport.h"

#include "format/FormattedString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::pair<char const *, char const *>> Table;

std::string Expand(char const *format, Table const &table) {
    std::vector<FormatBinding> sorted;
    for (auto const &b : table)
        sorted.emplace_back(U(b.first), U(b.second));
    // Orders by name and then by value, so of two bindings for one name the smaller value comes
    // first: {n} with "5" and "3" gives "3".
    std::sort(sorted.begin(), sorted.end());
    // Points into the vector, which must not grow or be reordered from here on.
    FormatBindings const bindings(sorted.data(), sorted.data() + sorted.size());
    return Outcome([&] {
        UStringRef<UTF8> const f = U(format);
        return MakeUString(FormattedStringIterator(FormatBegin(f), bindings),
                           FormattedStringIterator(FormatEnd(f), bindings));
    });
}

TEST(formatExpansion, CaseTable) {
    // A "}" outside a placeholder is plain text, while "{" opens a name that runs to the next "}";
    // so "{{x}" asks for the name "{x". Names are compared exactly, with case and blanks: "{X}"
    // and "{ x }" do not find x. A missing "}" fails even after good segments, as in "{x}{".
    struct Case {
        char const *format;
        Table bindings;
        char const *outcome;
    } const cases[] = {
        {"", {}, "="},
        {"no braces } here", {}, "=no braces } here"},
        {"a}b", {}, "=a}b"},
        {"{x}", {{"x", "1"}}, "=1"},
        {"<{x}>", {{"x", ""}}, "=<>"},
        {"{x}{x}{x}", {{"x", "ab"}}, "=ababab"},
        {"{b} before {a}", {{"a", "A"}, {"b", "B"}}, "=B before A"},
        {"{_obrace}x{_cbrace}", {}, "={x}"},
        {"{_crlf}", {}, "=\r\n"},
        {"{_cr}{_lf}{_tab}", {}, "=\r\n\t"},
        {"{n}", {{"n", "5"}, {"n", "3"}}, "=3"},
        {"{{x}", {{"{x", "curly"}}, "=curly"},
        {"{}", {}, "ImproperFormatVariableName"},
        {"x{}", {{"x", "1"}}, "ImproperFormatVariableName"},
        {"a{b", {{"b", "1"}}, "BadFormatStringError"},
        {"{x}{", {{"x", "1"}}, "BadFormatStringError"},
        {"{_OBRACE}", {}, "UndefinedFormatVariable"},
        {"{_foo}", {}, "UndefinedFormatVariable"},
        {"{ x }", {{"x", "1"}}, "UndefinedFormatVariable"},
        {"{x}", {}, "UndefinedFormatVariable"},
        {"{X}", {{"x", "1"}}, "UndefinedFormatVariable"},
        // Errors come in the order of the segments.
        {"{y}{", {{"x", "1"}}, "UndefinedFormatVariable"},
        {"{}{y}", {}, "ImproperFormatVariableName"},
    };
    for (auto const &c : cases)
        EXPECT_EQ(Expand(c.format, c.bindings), c.outcome) << "format '" << c.format << "'";
}

TEST(formatExpansion, MakeStringOverPartOfAFormat) {
    FormatBinding const table[] = {{U("x"), U("X")}};
    FormatBindings const bindings(table, table + 1);
    std::string const text = "a{x}b{x}c";
    FormattedStringIterator first(FormatBegin(U(text)), bindings);
    // The copy moves on its own and leaves first at the start. The segments are a, {x}, b, {x}, c,
    // so three steps put last on the second {x}, which the range leaves out.
    FormattedStringIterator last = first;
    ++last;
    ++last;
    ++last;
    EXPECT_EQ(MakeString(first, last), "aXb");
    EXPECT_EQ(MakeString(last, last), "");
    // Dereferencing gives the value bound to the placeholder, not its name in braces.
    EXPECT_EQ(S(*last), "X");
}

TEST(formatExpansion, ResultIsAFreshNulTerminatedString) {
    std::string const format = "{x}";
    std::string value = "value";
    FormattedString<1> formatted;
    formatted.format = U(format);
    formatted.bindings[0] = FormatBinding(U("x"), U(value));
    AutoUString<UTF8> const result = MakeUString(formatted);
    // Changes the bytes the binding refers to, after the expansion. A result that still shared
    // them would read "Value".
    value[0] = 'V';
    ASSERT_TRUE(result.NullTerminated());
    EXPECT_EQ(result.end()[0], 0);
    EXPECT_EQ(S(result), "value");
}

TEST(formatExpansion, EmptyResultIsNotNull) {
    // No segments at all must still give a terminated string of length zero.
    FormattedString<0> const formatted(U(""), {});
    AutoUString<UTF8> const result = MakeUString(formatted);
    EXPECT_TRUE(result.empty());
    EXPECT_TRUE(result.NullTerminated());
}

TEST(formatExpansion, FixedSizeFormsExpandWithTheirTables) {
    // Predefined names work with an empty table. The braces they produce are not read again, or
    // "{0}" would fail as an unknown name.
    FormattedString<0> const none(U("{_obrace}0{_cbrace}"), {});
    EXPECT_EQ(S(MakeUString(none)), "{0}");
    FormattedString<0> const noneWithName(U("{x}"), {});
    EXPECT_THROW(MakeUString(noneWithName), UndefinedFormatVariable);

    // The names are listed in sorted order and the format asks for them backwards, so values taken
    // by position would come out as 123456.
    std::array<FormatBinding, 6> six = {{{U("a"), U("1")},
                                         {U("b"), U("2")},
                                         {U("c"), U("3")},
                                         {U("d"), U("4")},
                                         {U("e"), U("5")},
                                         {U("f"), U("6")}}};
    FormattedString<6> const formatted6(U("{f}{e}{d}{c}{b}{a}"), six);
    EXPECT_EQ(S(MakeUString(formatted6)), "654321");

    std::array<FormatBinding, 7> seven = {{{U("a"), U("1")},
                                           {U("b"), U("2")},
                                           {U("c"), U("3")},
                                           {U("d"), U("4")},
                                           {U("e"), U("5")},
                                           {U("f"), U("6")},
                                           {U("g"), U("7")}}};
    // Asks for the first and last names only; bindings that the format does not use are no error.
    FormattedString<7> const formatted7(U("{g}-{a}"), seven);
    EXPECT_EQ(S(MakeUString(formatted7)), "7-1");
}

} // namespace
