/*
 * Pins the behaviour of a byte text that owns its array: construction, copying, assignment,
 * appending, Left and Find. Two kinds of empty text run through the tests, one owning nothing, for
 * which Null() is true, and one holding an empty array, for which it is false; both read as "".
 * Length is stored rather than found by a NUL, so NUL bytes inside the text must survive each
 * operation. Left and Find are driven by tables, and the last test chains them with assignment and
 * appending.
 */
#include "core/Stringy.h"
#include "core/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

// The whole text, embedded NUL bytes included.
std::string Bytes(const Stringy &s) {
    // The length has to be passed along, since a std::string built from the pointer alone would
    // end at the first NUL.
    return std::string(s, s.GetLength());
}

TEST(coreStringy, NullPointerAndEmptyTextBothReadAsEmpty) {
    Stringy fromNull(static_cast<const char *>(nullptr));
    Stringy fromEmpty("");
    Stringy byDefault;
    for (const Stringy *s : {&fromNull, &fromEmpty, &byDefault}) {
        EXPECT_EQ(s->GetLength(), 0u);
        // Even a text that owns nothing converts to a readable pointer, so it can be handed to C
        // functions.
        ASSERT_NE(static_cast<const char *>(*s), nullptr);
        EXPECT_STREQ(*s, "");
        // The terminator is not part of the text, so a search for NUL does not find it.
        EXPECT_EQ(s->Find('\0'), -1);
    }
    EXPECT_TRUE(fromNull.Null());
    EXPECT_TRUE(byDefault.Null());
    EXPECT_FALSE(fromEmpty.Null());
}

TEST(coreStringy, CopiesOwnTheirText) {
    char text[] = "label";
    Stringy s(text);
    // Changing the source array afterwards would show through if the constructor had kept the
    // pointer.
    text[0] = 'X';
    EXPECT_STREQ(s, "label");
    Stringy copy(s);
    EXPECT_STREQ(copy, "label");
    EXPECT_NE(static_cast<const char *>(copy), static_cast<const char *>(s));
    EXPECT_TRUE(Stringy(Stringy()).Null());
    // A copy of an empty text is a copy of its one-byte array.
    EXPECT_FALSE(Stringy(Stringy("")).Null());
}

TEST(coreStringy, PointerAndLengthKeepsEmbeddedNulBytes) {
    const char bytes[] = {'a', '\0', 'b', 'c'};
    Stringy s(bytes, 4);
    EXPECT_EQ(s.GetLength(), 4u);
    EXPECT_STREQ(s, "a");
    EXPECT_EQ(Bytes(s), std::string(bytes, 4));
    EXPECT_EQ(s.Find('c'), 3);
    // Index 4 is one past the four given bytes, which have no terminator of their own, so this NUL
    // was added by the constructor.
    EXPECT_EQ(static_cast<const char *>(s)[4], '\0');

    Stringy copy(s);
    EXPECT_EQ(Bytes(copy), std::string(bytes, 4));
    Stringy assigned;
    assigned = s;
    EXPECT_EQ(Bytes(assigned), std::string(bytes, 4));
}

// A length of 0 gives a text that owns nothing even with a valid pointer, unlike Stringy(""),
// which owns an array.
TEST(coreStringy, PointerAndZeroLengthIsNull) {
    EXPECT_TRUE(Stringy("abc", 0).Null());
    EXPECT_TRUE(Stringy(nullptr, 0).Null());
}

TEST(coreStringy, LengthThatCannotCountItsNulThrowsBeforeAllocating) {
    // One more byte for the NUL would wrap the 32-bit length to 0. The source holds only "x", so
    // copying that many bytes would also read far past it.
    EXPECT_THROW(Stringy("x", 0xFFFFFFFFu), StringyLengthTooLong);
}

// Assigning from an empty Stringy drops the array even when the source owns one. Assigning the C
// text "" does not: AssignmentCopies expects that target to stay non-null.
TEST(coreStringy, AssigningAnEmptyTextLeavesTheTargetOwningNothing) {
    Stringy target("old");
    target = Stringy("");
    EXPECT_TRUE(target.Null());
    EXPECT_STREQ(target, "");
    Stringy other("old");
    other = Stringy();
    EXPECT_TRUE(other.Null());
}

TEST(coreStringy, AssignmentCopies) {
    Stringy target("old text");
    Stringy source("new");
    target = source;
    EXPECT_STREQ(target, "new");
    EXPECT_NE(static_cast<const char *>(target), static_cast<const char *>(source));
    target = "from C";
    EXPECT_STREQ(target, "from C");
    target = static_cast<const char *>(nullptr);
    EXPECT_TRUE(target.Null());
    target = "";
    EXPECT_FALSE(target.Null());
    EXPECT_EQ(target.GetLength(), 0u);
}

TEST(coreStringy, SelfAssignmentKeepsTheText) {
    Stringy s("keep");
    // The address is remembered so that the test can tell an untouched array from one that was
    // freed and copied again.
    const char *array = s;
    Stringy &alias = s;
    s = alias;
    EXPECT_STREQ(s, "keep");
    EXPECT_EQ(static_cast<const char *>(s), array);
    s = static_cast<const char *>(s);
    EXPECT_STREQ(s, "keep");
    EXPECT_EQ(static_cast<const char *>(s), array);
}

TEST(coreStringy, AssigningATailOfItsOwnTextIsSafe) {
    Stringy s("de_DE.UTF-8");
    // The new text lies inside the old array, offset 6 being the "U", so it has to be copied
    // before that array is released.
    s = static_cast<const char *>(s) + 6;
    EXPECT_STREQ(s, "UTF-8");
    EXPECT_EQ(s.GetLength(), 5u);
}

TEST(coreStringy, AppendNullOrEmptyChangesNothing) {
    Stringy s("de");
    const char *array = s;
    s += "";
    s += static_cast<const char *>(nullptr);
    EXPECT_STREQ(s, "de");
    EXPECT_EQ(static_cast<const char *>(s), array);
    Stringy none;
    none += "";
    // Appending nothing must not create an array either.
    EXPECT_TRUE(none.Null());
}

TEST(coreStringy, AppendJoinsTexts) {
    Stringy s("de");
    s += ".xlat";
    EXPECT_STREQ(s, "de.xlat");
    EXPECT_EQ(s.GetLength(), 7u);
    Stringy none;
    none += "abc";
    EXPECT_STREQ(none, "abc");
    EXPECT_EQ(none.GetLength(), 3u);
}

TEST(coreStringy, AppendOfItsOwnTextIsSafe) {
    Stringy s("abc");
    s += s;
    EXPECT_STREQ(s, "abcabc");
    // In "abcabc" offset 4 is "bc", which makes 6 + 2 = 8 bytes. The source lies in the array that
    // grows, so it must be read while that array still exists.
    s += static_cast<const char *>(s) + 4;
    EXPECT_STREQ(s, "abcabcbc");
    EXPECT_EQ(s.GetLength(), 8u);
}

TEST(coreStringy, AppendAfterEmbeddedNulKeepsTheWholeText) {
    const char bytes[] = {'a', '\0', 'b'};
    Stringy s(bytes, 3);
    s += "c";
    // An append that looked for the end by NUL would write at index 1 and lose the "b".
    EXPECT_EQ(Bytes(s), std::string("a\0bc", 4));
}

struct LeftCase {
    const char *text;
    // Zero or less yields a null text; more than the length yields the whole text.
    int32 n;
    const char *expected; // null: the result owns nothing
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. A null
// text gets a name because streaming a null char pointer is undefined.
void PrintTo(const LeftCase &c, std::ostream *os) {
    *os << (c.text ? c.text : "(null)") << " Left " << c.n;
}

class coreStringyLeft : public ::testing::TestWithParam<LeftCase> {};

TEST_P(coreStringyLeft, TakesTheLeadingBytes) {
    const LeftCase &c = GetParam();
    Stringy s(c.text);
    Stringy left = s.Left(c.n);
    if (c.expected == nullptr) {
        EXPECT_TRUE(left.Null());
    } else {
        EXPECT_FALSE(left.Null());
        EXPECT_STREQ(left, c.expected);
        EXPECT_EQ(left.GetLength(), std::strlen(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, coreStringyLeft,
                         ::testing::Values(LeftCase{"abc", -3, nullptr},
                                           LeftCase{"abc", 0, nullptr}, LeftCase{"abc", 2, "ab"},
                                           LeftCase{"abc", 3, "abc"}, LeftCase{"abc", 99, "abc"},
                                           LeftCase{nullptr, 2, nullptr}, LeftCase{"", 2, nullptr},
                                           LeftCase{"de_DE.UTF-8", 5, "de_DE"}));

struct FindCase {
    const char *text;
    char c;
    int32 expected;
};

// The byte is printed as a number so that a search for NUL shows as 0.
void PrintTo(const FindCase &c, std::ostream *os) {
    *os << (c.text ? c.text : "(null)") << " Find " << int(c.c);
}

class coreStringyFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(coreStringyFind, FindsTheFirstMatchingByte) {
    const FindCase &c = GetParam();
    EXPECT_EQ(Stringy(c.text).Find(c.c), c.expected);
}

// Matches count from 0 and the first one wins: "aXbX" gives 1, not 3. No match gives -1.
INSTANTIATE_TEST_SUITE_P(Cases, coreStringyFind,
                         ::testing::Values(FindCase{"de_DE.UTF-8", '.', 5},
                                           FindCase{"de_DE.UTF-8", '_', 2}, FindCase{"de", '_', -1},
                                           FindCase{nullptr, 'a', -1}, FindCase{"", 'a', -1},
                                           FindCase{"abc", '\0', -1}, FindCase{"aXbX", 'X', 1},
                                           FindCase{"abc", 'a', 0}));

TEST(coreStringy, LocaleNameIsCutAtItsSeparators) {
    Stringy name("de_DE.UTF-8");
    int32 dot = name.Find('.');
    // A missing separator gives -1, and Left would then return a null text; stopping here keeps
    // the later steps meaningful.
    ASSERT_GT(dot, 0);
    // The dot is at 5, leaving "de_DE"; the underscore is at 2, leaving "de". Both cuts assign the
    // object a piece of its own text.
    name = name.Left(dot);
    int32 underscore = name.Find('_');
    ASSERT_GT(underscore, 0);
    name = name.Left(underscore);
    name += ".xlat";
    EXPECT_STREQ(name, "de.xlat");
}

} // namespace
