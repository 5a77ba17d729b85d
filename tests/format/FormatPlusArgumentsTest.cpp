/*
 * Pairs a program's format text with an override or a fallback, adds arguments one at a time and
 * expands the result. UFormat keeps the program's text as baseFormat and puts the chosen text in
 * format; building FormatPlusArguments<1> from <0>, and <2> from <1>, appends an argument.
 * MakeUString then names the arguments by the placeholder order of baseFormat and fills in format
 * by those names, so a translation may move them. The texts are passed as views, so their owners
 * have to stay alive until the expansion is done.
 */
#include "FormatTestSupport.h"

#include "format/FormatOverride.h"
#include "format/FormatPlusArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(formatArguments, CStringRefViewsWithoutTheNul) {
    char const text[] = "abc";
    UStringRef<UTF8> const view = CStringRef(text);
    // Equal addresses show that the view refers to the caller's array and is not a copy.
    EXPECT_EQ(view.begin(), reinterpret_cast<UTF8::Unit const *>(text));
    EXPECT_EQ(view.size(), 3u);
    // A NUL does follow the three characters, but a view made this way does not claim it.
    EXPECT_FALSE(view.NullTerminated());
    EXPECT_TRUE(CStringRef("").empty());
}

TEST(formatArguments, UFormatChoosesOverrideOrFallback) {
    std::string const text = "OK\tJa\n";
    // The set views text and the scope ties it to the context, so the declarations run from owner
    // to user. They are destroyed in reverse, which removes the scope first.
    FormatOverrideSet const set(U(text));
    FormatOverrideContext context;
    FormatOverrideScope scope(set, context);

    UStringRef<UTF8> const ok = CStringRef("OK");
    FormatPlusArguments<0> const translated = UFormat(ok, CStringRef("fallback"), context);
    // Compares addresses, not characters: baseFormat must be the text the caller passed, even when
    // an override was found.
    EXPECT_EQ(translated.baseFormat.begin(), ok.begin());
    EXPECT_EQ(S(translated.format), "Ja");
    EXPECT_EQ(translated.Arguments().Length(), 0u);

    FormatPlusArguments<0> const untranslated =
        UFormat(CStringRef("Cancel"), CStringRef("fallback"), context);
    EXPECT_EQ(S(untranslated.baseFormat), "Cancel");
    EXPECT_EQ(S(untranslated.format), "fallback");

    // The one-context form asks the process-wide context.
    EXPECT_EQ(S(UFormat(ok, ok).format), "OK");
    // The lookup just before ran without a scope and fell back to "OK". From here until the end of
    // the test the same call finds "Ja".
    FormatOverrideScope global(set, GlobalFormatOverrideContext());
    EXPECT_EQ(S(UFormat(ok, ok).format), "Ja");
}

TEST(formatArguments, AddingArgumentsKeepsOrderAndFormats) {
    // The two formats differ in order, so swapping them by mistake would show. Arguments keep the
    // order of adding, whatever order the chosen format uses.
    FormatPlusArguments<0> const f0(CStringRef("{a}{b}"), CStringRef("{b}{a}"));
    FormatPlusArguments<1> const f1(f0, CStringRef("one"));
    FormatPlusArguments<2> const f2(f1, CStringRef("two"));
    EXPECT_EQ(S(f2.baseFormat), "{a}{b}");
    EXPECT_EQ(S(f2.format), "{b}{a}");
    ASSERT_EQ(f2.Arguments().Length(), 2u);
    EXPECT_EQ(S(f2.Arguments()[0]), "one");
    EXPECT_EQ(S(f2.Arguments()[1]), "two");
    // The range returned by Arguments() ends inside f2's own array, so it must not be used after
    // f2 is gone.
    EXPECT_EQ(f2.Arguments().End(), f2.arguments.data() + 2);
    // The prior value is unchanged.
    EXPECT_EQ(f1.Arguments().Length(), 1u);
    EXPECT_EQ(S(f1.Arguments()[0]), "one");
}

// Binds args to program and expands chosen.
std::string Make(char const *program, char const *chosen, std::vector<char const *> const &args) {
    return Outcome([&]() -> AutoUString<UTF8> {
        FormatPlusArguments<0> const f0(U(program), U(chosen));
        // The number of arguments is a template parameter, so a count known only at run time needs
        // one branch per size.
        switch (args.size()) {
        case 0:
            return MakeUString(f0);
        case 1:
            return MakeUString(FormatPlusArguments<1>(f0, U(args[0])));
        case 2:
            return MakeUString(
                FormatPlusArguments<2>(FormatPlusArguments<1>(f0, U(args[0])), U(args[1])));
        default:
            // ADD_FAILURE records the failure but does not leave the function, so a value still
            // has to be returned.
            ADD_FAILURE() << "no case for " << args.size() << " arguments";
            return AutoUString<UTF8>();
        }
    });
}

TEST(formatArguments, MakeUStringBindsToTheProgramFormat) {
    // An outcome with "=" is a text, one without is the name of an exception. Names starting with
    // "_" are predefined and take no argument: "{_lf}{x}" with "v" gives a line feed and "v". For
    // "{x}{x}" with "9" and "1" the bindings sort to (x,1), (x,9) and both places find the first.
    // TooManyFormatArguments means more placeholders than arguments, as in "{a} {b}" with just
    // "1". The program's names are checked more strictly: "{ x }" is improper there but merely
    // undefined in the chosen format.
    struct Case {
        char const *program;
        char const *chosen;
        std::vector<char const *> args;
        char const *outcome;
    } const cases[] = {
        {"tab{_tab}end", "tab{_tab}end", {}, "=tab\tend"},
        {"plain", "plain", {}, "=plain"},
        {"{_lf}{x}", "{_lf}{x}", {"v"}, "=\nv"},
        {"in {x}", "in {x}", {"5 minutes"}, "=in 5 minutes"},
        {"{a} {b}", "{a} {b}", {"1", "2"}, "=1 2"},
        // Overrides may reorder, repeat or omit the program's placeholders.
        {"{a} {b}", "{b}-{a}", {"1", "2"}, "=2-1"},
        {"{a} {b}", "{b}{b}{a}{a}", {"1", "2"}, "=2211"},
        {"{a} {b}", "only {b}", {"1", "2"}, "=only 2"},
        {"{a} {b}", "none", {"1", "2"}, "=none"},
        {"{a} {b}", "{a}{_tab}{b}", {"1", "2"}, "=1\t2"},
        // The argument binds to whatever the program calls its placeholder.
        {"count {n}", "{n} gezählt", {"7"}, "=7 gezählt"},
        // A repeated name takes two arguments; the smaller value wins.
        {"{x}{x}", "{x}{x}", {"9", "1"}, "=11"},
        {"{{x}", "{{x}", {"v"}, "=v"},
        // Faults of the program's format come first.
        {"{a} {b}", "{a}", {"1"}, "TooManyFormatArguments"},
        {"{x}", "{x}", {}, "TooManyFormatArguments"},
        {"plain", "plain", {"1"}, "TooFewFormatArguments"},
        {"{_lf}", "{_lf}", {"1"}, "TooFewFormatArguments"},
        {"{x", "{x}", {"1"}, "BadFormatStringError"},
        {"{}", "x", {}, "ImproperFormatVariableName"},
        {"{ x }", "{ x }", {"1"}, "ImproperFormatVariableName"},
        {"{{{x}", "{{{x}", {"1"}, "ImproperFormatVariableName"},
        {"{_foo}", "x", {}, "UndefinedFormatVariable"},
        {"{x}{y}", "{x}", {"1"}, "TooManyFormatArguments"},
        {"{_bad}{x}", "{x}", {}, "UndefinedFormatVariable"},
        // Then the faults of the format to expand.
        {"{a} {b}", "{c}", {"1", "2"}, "UndefinedFormatVariable"},
        {"{a}", "{a", {"1"}, "BadFormatStringError"},
        {"{a}", "{}", {"1"}, "ImproperFormatVariableName"},
        {"{a}", "{ a }", {"1"}, "UndefinedFormatVariable"},
        {"plain", "{x}", {}, "UndefinedFormatVariable"},
        {"{a}", "{a}{_nope}", {"1"}, "UndefinedFormatVariable"},
    };
    for (auto const &c : cases)
        EXPECT_EQ(Make(c.program, c.chosen, c.args), c.outcome)
            << "program '" << c.program << "' chosen '" << c.chosen << "'";
}

TEST(formatArguments, MakeFormatParameterBindingsFillsAndSorts) {
    // Values go to the placeholders from left to right and {_tab} takes none: b gets "z-value", a
    // "y-value", the first c "2" and the second c "1". Sorting by name and then by value puts
    // (c,1) before (c,2).
    UStringRef<UTF8> const values[] = {U("z-value"), U("y-value"), U("2"), U("1")};
    FormatBinding bindings[4];
    MakeFormatParameterBindings(U("{b}{_tab}{a}x{c}{c}"),
                                ConstArrayOf<UStringRef<UTF8>>(values, values + 4),
                                ArrayOf<FormatBinding>(bindings, bindings + 4));
    // Copied into strings so that the comparison is by content and a failure prints readable
    // pairs.
    std::vector<std::pair<std::string, std::string>> got;
    for (auto const &b : bindings)
        got.emplace_back(S(b.first), S(b.second));
    std::vector<std::pair<std::string, std::string>> const expected = {
        {"a", "y-value"}, {"b", "z-value"}, {"c", "1"}, {"c", "2"}};
    EXPECT_EQ(got, expected);
}

TEST(formatArguments, BindingPlacesMustMatchTheValues) {
    UStringRef<UTF8> const values[] = {U("1"), U("2")};
    FormatBinding bindings[2];
    // The lengths of the two ranges are what counts, not the size of the arrays behind them, so
    // the calls below shorten one range at a time.
    ConstArrayOf<UStringRef<UTF8>> const two(values, values + 2);
    // Fewer places than values: the second placeholder has nowhere to go.
    EXPECT_THROW(MakeFormatParameterBindings(U("{a}{b}"), two,
                                             ArrayOf<FormatBinding>(bindings, bindings + 1)),
                 TooManyFormatArguments);
    // More places than values: a place is left over.
    EXPECT_THROW(MakeFormatParameterBindings(U("{a}"),
                                             ConstArrayOf<UStringRef<UTF8>>(values, values + 1),
                                             ArrayOf<FormatBinding>(bindings, bindings + 2)),
                 TooFewFormatArguments);
}

} // namespace
