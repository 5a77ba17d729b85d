/*
 * Checks text layout and font choice. A test hands text, a face from FaceFor and sometimes a width
 * to a TextBlock, then reads back its lines, boxes, sizes or count of unknown glyphs. Font and
 * scale come from settings shared by the whole process through Configure, so the fixture resets
 * them around each test and a test that needs others configures them before it asks for a face.
 * Pixel sizes depend on the installed fonts, so sizes are mostly compared with each other or with
 * a given width.
 */
#include "typeset/TextBlock.h"
#include "typeset/TextEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using typeset::FaceFor;
using typeset::TextBlock;

// Builds settings that differ from the defaults in font and scale alone; an empty font keeps the
// default one.
typeset::FontSettings Desktop(const char *font, double scale = 1) {
    typeset::FontSettings s;
    s.desktopFont = font;
    s.scale = scale;
    return s;
}

class Engine : public ::testing::Test {
protected:
    // Default settings replace whatever an earlier test in the same process configured.
    void SetUp() override { typeset::Configure({}); }
    void TearDown() override { typeset::Configure({}); }
};

struct Sample {
    // Also becomes the test's name suffix, so it must be unique and hold just letters and digits.
    const char *script;
    const char *text;
    bool rightToLeft;
};

// A sentence of each script the dialogs are read in.
const Sample cSamples[] = {
    {"Latin", "Your administrator has scheduled 3 updates.", false},
    {"Greek", "Ο διαχειριστής σας προγραμμάτισε 3 ενημερώσεις.", false},
    {"Cyrillic", "Администратор запланировал 3 обновления.", false},
    {"Hebrew", "מנהל המערכת תזמן 3 עדכונים למחשב זה.", true},
    {"Arabic", "قام المسؤول بجدولة 3 تحديثات لهذا الكمبيوتر.", true},
    {"Devanagari", "आपके व्यवस्थापक ने इस कंप्यूटर के लिए 3 अपडेट निर्धारित किए हैं।", false},
    {"Thai", "ผู้ดูแลระบบได้กำหนดการอัปเดต 3 รายการสำหรับคอมพิวเตอร์เครื่องนี้", false},
    {"Japanese", "管理者がこのコンピューターに 3 件の更新を予定しました。", false},
    {"Korean", "관리자가 이 컴퓨터에 3개의 업데이트를 예약했습니다.", false},
};

class Scripts : public Engine, public ::testing::WithParamInterface<Sample> {};

TEST_P(Scripts, EveryCharacterHasAGlyphAndTheParagraphItsDirection) {
    TextBlock b;
    b.Set(GetParam().text, FaceFor(""));
    // Passes only where installed fonts cover the script.
    EXPECT_EQ(b.UnknownGlyphs(), 0) << GetParam().script;
    EXPECT_EQ(b.RightToLeft(), GetParam().rightToLeft) << GetParam().script;
    EXPECT_GT(b.Width(), 0);
    // No width was given, so nothing wraps and one paragraph is one line.
    EXPECT_EQ(b.Lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Installed, Scripts, ::testing::ValuesIn(cSamples),
                         [](const auto &info) { return std::string(info.param.script); });

TEST_F(Engine, ACharacterNoFontHasIsCountedAsUnknown) {
    TextBlock b;
    // The three bytes EE 80 80 encode one character, U+E000 from the private use area, so the
    // count is 1 and not 3.
    b.Set("private \xEE\x80\x80 use", FaceFor(""));
    EXPECT_EQ(b.UnknownGlyphs(), 1);
}

TEST_F(Engine, EachParagraphTakesTheDirectionOfItsFirstStrongCharacter) {
    TextBlock b;
    // Digits and blanks are weak: the Hebrew after them decides.
    b.Set("123 שלום עולם\nFirefox שלום\n\xD7\xA9 and more", FaceFor(""), 400);
    // Fatal on a wrong count, since the checks below index the lines.
    ASSERT_EQ(b.Lines().size(), 3u);
    EXPECT_TRUE(b.Lines()[0].rightToLeft);
    EXPECT_FALSE(b.Lines()[1].rightToLeft);
    // One Hebrew letter, U+05E9, decides against the longer Latin text after it.
    EXPECT_TRUE(b.Lines()[2].rightToLeft);
}

TEST_F(Engine, ARightToLeftParagraphStartsAtTheRightEdgeOfItsWidth) {
    TextBlock b;
    b.Set("Left to right\nמימין לשמאל", FaceFor(""), 400);
    ASSERT_EQ(b.Lines().size(), 2u);
    const typeset::Line &latin = b.Lines()[0], &hebrew = b.Lines()[1];
    EXPECT_EQ(latin.x, 0);
    EXPECT_LT(latin.width, 200);
    // The line's x is measured from the left edge, so x plus width must reach 400, give or take
    // rounding.
    EXPECT_NEAR(hebrew.x + hebrew.width, 400, 1);
    EXPECT_GT(hebrew.x, 200);
    // The block is as wide as the width it was given, though both lines are shorter.
    EXPECT_EQ(b.Width(), 400);
}

TEST_F(Engine, RightToLeftCharactersRunFromTheRight) {
    TextBlock b;
    b.Set("שלום", FaceFor(""));
    // Indexes follow reading order: character 0 is the first letter read, which lies furthest
    // right.
    typeset::Box first = b.CharacterBox(0), second = b.CharacterBox(1);
    EXPECT_GT(first.width, 0);
    EXPECT_GT(first.x, second.x);
    EXPECT_EQ(first.y, second.y);
}

TEST_F(Engine, WrappedLinesStayInsideTheWidthAndCoverTheTextInOrder) {
    std::string text;
    for (int i = 0; i < 20; i++)
        text += "word" + std::to_string(i) + " ";
    // Must fit on one line of 150: the last check expects "second" to stand on the final line.
    text += "\nsecond paragraph";
    TextBlock b;
    b.Set(text, FaceFor(""), 150);
    const auto &lines = b.Lines();
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines.front().first, 0);
    for (size_t i = 0; i < lines.size(); i++) {
        EXPECT_LE(lines[i].x + lines[i].width, 150) << i;
        if (i + 1 < lines.size()) {
            // Ranges are half-open and leave no gap, so blanks at a wrap and the line break also
            // belong to a line. With the checks of the first start and the last end, they cover
            // the whole text.
            EXPECT_EQ(lines[i].end, lines[i + 1].first) << i;
            EXPECT_LT(lines[i].y, lines[i + 1].y) << i;
        }
    }
    EXPECT_EQ(lines.back().end, b.CharacterCount());
    // The paragraph's break starts a line of its own.
    EXPECT_EQ(b.LineOf(static_cast<int>(text.find("second"))), static_cast<int>(lines.size()) - 1);
}

TEST_F(Engine, ThaiBreaksBetweenItsWordsWithoutBlanks) {
    // "hello" and a polite particle: สวัสดี|ครับ, no blank between them.
    TextBlock whole;
    // The first word's own width plus 2 leaves no room for the second word, so the break has to
    // fall between them.
    whole.Set("สวัสดี", FaceFor(""));
    TextBlock b;
    b.Set("สวัสดีครับ", FaceFor(""), whole.Width() + 2);
    ASSERT_EQ(b.Lines().size(), 2u);
    // Counted in characters: the first word has 6, vowel signs included, but 18 bytes.
    EXPECT_EQ(b.Lines()[1].first, 6);
}

TEST_F(Engine, AdministratorsFacesMergeOverTheDesktopFont) {
    typeset::Configure(Desktop("DejaVu Serif 12"));
    EXPECT_EQ(typeset::FaceDescription(FaceFor("")), "DejaVu Serif 12");
    // What the override leaves out comes from the desktop font: "Bold" keeps the family and size
    // 12.
    EXPECT_EQ(typeset::FaceDescription(FaceFor("Bold")), "DejaVu Serif Bold 12");
    EXPECT_EQ(typeset::FaceDescription(FaceFor("Sans 9")), "Sans 9");
    // A size passed as the second argument replaces the desktop's 12.
    EXPECT_EQ(typeset::FaceDescription(FaceFor("Bold", 20)), "DejaVu Serif Bold 20");
    // A button's face: bold unless a weight is named; a family alone keeps it bold.
    EXPECT_EQ(typeset::FaceDescription(FaceFor("", 0, true)), "DejaVu Serif Bold 12");
    EXPECT_EQ(typeset::FaceDescription(FaceFor("Noto Sans", 0, true)), "Noto Sans Bold 12");
    EXPECT_EQ(typeset::FaceDescription(FaceFor("Noto Sans Light 9", 0, true)), "Noto Sans Light 9");
    // The same face twice is one face.
    EXPECT_EQ(FaceFor("Bold"), FaceFor("Bold"));
}

TEST_F(Engine, WithoutADesktopFontGtksSansAtTenPoints) {
    EXPECT_EQ(typeset::FaceDescription(FaceFor("")), "Sans 10");
}

TEST_F(Engine, TheScaleGrowsTheTextExactly) {
    TextBlock one;
    one.Set("Remind Again", FaceFor(""));
    // Measured at the default scale, as the reference for the larger ones.
    int width = one.Width(), height = one.Height();
    for (double scale : {1.5, 2.0, 3.0}) {
        typeset::Configure(Desktop("", scale));
        TextBlock b;
        b.Set("Remind Again", FaceFor(""));
        // The reference is itself rounded and that error grows with the scale, so the tolerance
        // does too: a height of 20 at scale 1.5 must give 30, within 3.
        EXPECT_NEAR(b.Height(), height * scale, 2 * scale) << scale;
        EXPECT_NEAR(b.Width(), width * scale, 4 * scale) << scale;
    }
}

TEST_F(Engine, AHugeTextIsCutAtACharacterAndEndsInAnEllipsis) {
    // One byte short of the bound, so the two-byte character after it straddles the bound. It must
    // be dropped whole, which leaves cMaxTextBytes - 1 bytes plus the 3 of the ellipsis.
    std::string text(typeset::cMaxTextBytes - 1, 'a');
    text += "\xC3\xA9 and much more that is not shown";
    TextBlock b;
    b.Set(text, FaceFor(""), 400);
    const std::string &shown = b.Text();
    EXPECT_EQ(shown.size(), typeset::cMaxTextBytes - 1 + 3);
    EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(shown.find("more"), std::string::npos);
    // A text just at the bound is laid out whole.
    std::string whole(typeset::cMaxTextBytes, 'b');
    b.Set(whole, FaceFor(""), 400);
    EXPECT_EQ(b.Text(), whole);
}

TEST(Utf8, BytesThatAreNoUtf8ShowAsReplacementCharacters) {
    EXPECT_EQ(typeset::ValidUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
    // E9 announces a three-byte character, but "!" cannot continue it: the lone byte turns into
    // U+FFFD and the "!" stays.
    EXPECT_EQ(typeset::ValidUtf8("caf\xE9!"), "caf\xEF\xBF\xBD!");
    // The explicit length keeps the NUL in the string; it comes out as a blank.
    EXPECT_EQ(typeset::ValidUtf8(std::string("a\0b", 3)), "a b");
    EXPECT_EQ(typeset::ValidUtf8("\xC3"), "\xEF\xBF\xBD");
}

} // namespace
