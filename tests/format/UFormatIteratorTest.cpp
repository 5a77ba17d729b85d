/*
 * Checks how a UTF-8 format string is cut into literal and expression segments between FormatBegin
 * and FormatEnd. A table compares whole sequences as strings, while the other tests look at the
 * iterator's positions, its end state and the step at which a missing '}' throws. Segments point
 * into the given text, so tests that compare positions keep it in a named std::string.
 */
#include "FormatTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Segments as "L:text" and "E:name", in order.
std::vector<std::string> Segments(UStringRef<UTF8> format) {
    std::vector<std::string> out;
    for (UFormatIterator i = FormatBegin(format), e = FormatEnd(format); i != e; ++i)
        out.push_back((i->isExpression ? "E:" : "L:") + S(i->content));
    return out;
}

struct SegmentCase {
    char const *format;
    std::vector<std::string> segments;
};

// The first '}' after a '{' closes the placeholder, and a further '{' before it belongs to the
// name: "{{x}" yields "{x". A '}' outside a placeholder is literal text.
TEST(formatIterator, SplitsLiteralsAndPlaceholders) {
    SegmentCase const cases[] = {
        {"", {}},
        {"plain text", {"L:plain text"}},
        {"a}b", {"L:a}b"}},
        {"{x}", {"E:x"}},
        {"in {x}", {"L:in ", "E:x"}},
        {"{a}{b}", {"E:a", "E:b"}},
        {"{a} and {b}.", {"E:a", "L: and ", "E:b", "L:."}},
        {"{}", {"E:"}},
        {"{ x }", {"E: x "}},
        {"{{x}", {"E:{x"}},
        {"{{{x}", {"E:{{x"}},
        {"{x}}", {"E:x", "L:}"}},
        {"}{x}", {"L:}", "E:x"}},
    };
    for (auto const &c : cases)
        EXPECT_EQ(Segments(U(c.format)), c.segments) << "format '" << c.format << "'";
}

TEST(formatIterator, SegmentsPointIntoTheFormat) {
    std::string const text = "ab{cd}ef";
    UFormatIterator i = FormatBegin(U(text));
    EXPECT_EQ(i->content.begin(), U(text).begin());
    EXPECT_EQ(i.nextPosition, U(text).begin() + 2);
    ++i;
    EXPECT_TRUE(i->isExpression);
    // The iterator's positions span the braces and the content does not: in "ab{cd}ef" the
    // placeholder runs from 2 to 6, its name from 3 to 5.
    EXPECT_EQ(i.position, U(text).begin() + 2);
    EXPECT_EQ(i->content.begin(), U(text).begin() + 3);
    EXPECT_EQ(i->content.end(), U(text).begin() + 5);
    EXPECT_EQ(i.nextPosition, U(text).begin() + 6);
}

TEST(formatIterator, EndIteratorHasTheEmptySegment) {
    std::string const text = "x{y}";
    UFormatIterator const e = FormatEnd(U(text));
    EXPECT_EQ(e.position, U(text).end());
    EXPECT_EQ(e.nextPosition, e.position);
    EXPECT_FALSE(e.segment.isExpression);
    EXPECT_TRUE(e.segment.content.empty());

    UFormatIterator i = FormatBegin(U(text));
    EXPECT_NE(i, e);
    ++i;
    ++i;
    EXPECT_EQ(i, e);
    EXPECT_TRUE(i.AtEnd());
    EXPECT_FALSE(i.segment.isExpression);
}

TEST(formatIterator, UnclosedBraceThrowsWhenTheScanReachesIt) {
    std::string const text = "a{b";
    UFormatIterator i = FormatBegin(U(text));
    EXPECT_EQ(S(i->content), "a");
    // One segment is scanned per step, so "a" is delivered before the open brace is met.
    EXPECT_THROW(++i, BadFormatStringError);

    EXPECT_THROW(FormatBegin(U("{")), BadFormatStringError);
    EXPECT_THROW(FormatBegin(U("{abc")), BadFormatStringError);
    // A '}' before the '{' does not close it.
    std::string const late = "}{";
    UFormatIterator j = FormatBegin(U(late));
    EXPECT_THROW(++j, BadFormatStringError);
}

} // namespace
