// The score that says how much of a sent text a reading found.

#include "tests/support/Ocr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: name becomes part of the test name, and score is what LetterAgreement must
// return for read against sent.
struct Case {
    char const *name;
    std::string read, sent;
    double score;
};

// GoogleTest finds this overload by argument type and prints the name in place of the raw bytes of
// the struct.
void PrintTo(Case const &c, std::ostream *os) {
    *os << c.name;
}

// The scores follow 1 - edits / letters sent, with blanks left out and 0 as the floor.
// "Ausbllenden" is one edit over ten letters, 0.9, although eleven were read; sixteen x against
// four letters would fall below zero and give 0.
std::vector<Case> const cCases = {
    {"Same", "Remind Again", "Remind Again", 1.0},
    {"BlanksAndLineBreaksDoNotCount", " Remind\n\tAgain \n\n", "RemindAgain", 1.0},
    {"UnicodeBlanksDoNotCount",
     "Remind\xC2\xA0"
     "Again\xE3\x80\x80",
     "Remind Again", 1.0},
    {"OneLetterWrongInTen", "Ausblenben", "Ausblenden", 0.9},
    {"OneLetterMissing", "Ausblnden", "Ausblenden", 0.9},
    {"OneLetterTooMany", "Ausbllenden", "Ausblenden", 0.9},
    // A letter of two bytes is one letter.
    {"CodePointsNotBytes", "Ausbl\xC3\xA4nden", "Ausblenden", 0.9},
    {"ArabicOneOfFive", "\xD8\xA5\xD8\xAE\xD9\x81\xD8\xA7\xD8\xA8",
     "\xD8\xA5\xD8\xAE\xD9\x81\xD8\xA7\xD8\xA1", 0.8},
    // An exchange of neighbours is two edits.
    {"SwappedNeighbours", "ba", "ab", 0.0},
    {"CaseCounts", "hide", "Hide", 0.75},
    {"NothingRead", "", "Hide", 0.0},
    {"GarbageLongerThanTheText", "xxxxxxxxxxxxxxxx", "Hide", 0.0},
    {"NothingSentNothingRead", " \n", "", 1.0},
    {"NothingSentSomethingRead", "a", "", 0.0},
    {"MalformedByteIsOneLetter",
     "Hi\xFF"
     "e",
     "Hide", 0.75},
};

class LetterAgreementCases : public ::testing::TestWithParam<Case> {};

TEST_P(LetterAgreementCases, Score) {
    Case const &c = GetParam();
    EXPECT_NEAR(LetterAgreement(c.read, c.sent), c.score, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, LetterAgreementCases, ::testing::ValuesIn(cCases),
                         [](::testing::TestParamInfo<Case> const &info) {
                             // GoogleTest accepts just letters, digits and underscores here, and
                             // each name must be unique.
                             return info.param.name;
                         });

} // namespace
