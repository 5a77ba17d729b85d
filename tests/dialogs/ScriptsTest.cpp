// Every script as its readers read it: what REMIND draws, read back by an
// independent reader (tesseract with the script's trained data), right-to-left
// paragraphs starting at the right, and the mirrored window of a right-to-left
// language.
#include "DialogTest.h"

#include "tests/support/Ocr.h"

#include <algorithm>
#include <cstdio>

namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

struct Script : NamedCase {
    const char *locale;
    const char *ocr; // tesseract's language
    std::string message, button;
    bool rightToLeft;
};

std::vector<Script> Scripts() {
    return {
        {"English", "en_US.UTF-8", "eng",
         "Your administrator has scheduled three updates for this computer.", "Run now", false},
        {"Hebrew", "he_IL.UTF-8", "heb", "מנהל המערכת תזמן שלושה עדכונים למחשב זה.", "הפעל עכשיו",
         true},
        {"Arabic", "ar_EG.UTF-8", "ara", "قام المسؤول بجدولة ثلاثة تحديثات لهذا الكمبيوتر.",
         "تشغيل الآن", true},
        {"Hindi", "hi_IN.UTF-8", "hin", "आपके व्यवस्थापक ने इस कंप्यूटर के लिए तीन अपडेट निर्धारित किए हैं।",
         "अभी चलाएँ", false},
        {"Thai", "th_TH.UTF-8", "tha", "ผู้ดูแลระบบได้กำหนดการอัปเดตสามรายการสำหรับคอมพิวเตอร์เครื่องนี้",
         "เรียกใช้ทันที", false},
    };
}

Vars LocaleAndLook(const char *locale) {
    return {{"LC_ALL", locale}, {"LANG", locale}, InstalledAppDefaults()};
}

// The message's text area: the window less its scroll bar, on whichever side that is.
struct Area {
    int x = 0, width = 0, height = 0;
    bool barOnTheRight = false;
};

Area TextAreaOf(XClient &x, Window text) {
    Geometry g = x.Geom(text);
    Area a{0, g.width, g.height, false};
    for (Window c : x.Children(text)) {
        Geometry b = x.Geom(c);
        if (b.x > g.width / 2) {
            a.barOnTheRight = true;
            a.width = b.x;
        } else {
            a.x = b.x + b.width + 2 * b.border;
            a.width = g.width - a.x;
        }
    }
    return a;
}

class Drawn : public ::testing::TestWithParam<Script> {};

TEST_P(Drawn, TheMessageAndTheButtonReadBack) {
    const Script &c = GetParam();
    Session s(false);
    RemindRequest r;
    r.message = c.message;
    r.button = c.button;
    s.Start(r.Bytes(), LocaleAndLook(c.locale));
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell); // textmain, ok, remind, viewport
    ASSERT_EQ(w.size(), 4u);
    Area a = TextAreaOf(s.x, w[0]);
    // Read as the one line it is, around its ink: marks above and below a
    // line would otherwise pass for lines of their own.
    Ink line = s.x.InkOf(w[0], a.x, 0, a.width, a.height);
    ASSERT_FALSE(line.Empty());
    const int margin = 6;
    std::string error;
    std::string message = ReadWindowText(
        s.x.Dpy(), w[0], std::max(a.x, a.x + line.x - margin), std::max(0, line.y - margin),
        std::min(a.width, line.width + 2 * margin), line.height + 2 * margin, c.ocr, 7, 3, &error);
    double messageRead = LetterAgreement(message, c.message);
    EXPECT_GE(messageRead, 0.9) << "read \"" << message << "\"" << error;
    Geometry ok = s.x.Geom(w[1]);
    std::string button =
        ReadWindowText(s.x.Dpy(), w[1], 0, 0, ok.width, ok.height, c.ocr, 7, 3, &error);
    double buttonRead = LetterAgreement(button, c.button);
    EXPECT_GE(buttonRead, 0.75) << "read \"" << button << "\"" << error;
    printf("%s: message read back %.2f, button %.2f\n", c.name, messageRead, buttonRead);

    // A right-to-left paragraph starts at the right edge of the text, a
    // left-to-right one at the left.
    Ink ink = s.x.InkOf(w[0], a.x, 0, a.width, a.height);
    ASSERT_FALSE(ink.Empty());
    int leftGap = ink.x, rightGap = a.width - (ink.x + ink.width);
    if (c.rightToLeft) {
        EXPECT_LT(rightGap, 12) << "the text does not start at the right";
        EXPECT_GT(leftGap, a.width / 4);
    } else {
        EXPECT_LT(leftGap, 12) << "the text does not start at the left";
    }
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(Scripts, Drawn, ::testing::ValuesIn(Scripts()), CaseName());

// In a right-to-left language the window mirrors as GTK's do: the remind row and
// "Remind Again" on the right, the accepting button on the left, the scroll bars on
// the right; Tab still goes from "Remind Again" to the list to the accepting button.
struct Direction : NamedCase {
    const char *locale;
    bool mirrored;
};

class Mirror : public ::testing::TestWithParam<Direction> {};

TEST_P(Mirror, RemindRowAndButtonsTakeTheirSides) {
    const Direction &c = GetParam();
    Session s(false);
    s.Start(RemindRequest{}.Bytes(), LocaleAndLook(c.locale));
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto p = RemindParts(s, shell);
    Geometry text = s.x.Geom(p.textmain), ok = s.x.Geom(p.ok), remind = s.x.Geom(p.remind),
             view = s.x.Geom(p.viewport);
    Area a = TextAreaOf(s.x, p.textmain);
    EXPECT_EQ(a.barOnTheRight, c.mirrored);
    if (c.mirrored) {
        // Within the buttons' borders, which the alignment rule does not count.
        EXPECT_NEAR(ok.x, text.x, 2 * ok.border) << "the accepting button is not at the left edge";
        EXPECT_NEAR(remind.x + remind.width + 2 * remind.border,
                    text.x + text.width + 2 * text.border, 2 * remind.border)
            << "Remind Again is not at the right edge";
        EXPECT_LT(view.x + view.width, remind.x) << "the list is not left of its button";
    } else {
        EXPECT_NEAR(remind.x, text.x, 2 * remind.border);
        EXPECT_NEAR(ok.x + ok.width + 2 * ok.border, text.x + text.width + 2 * text.border,
                    2 * ok.border);
        EXPECT_GT(view.x, remind.x + remind.width);
    }
    // The list's scroll bar: its own child on the side of the message's.
    Window bar = 0;
    for (Window child : s.x.Children(p.viewport))
        if (s.x.Children(child).empty())
            bar = child;
    ASSERT_NE(bar, 0u);
    EXPECT_EQ(s.x.Geom(bar).x > view.width / 2, c.mirrored);

    // The keyboard goes the same way through the mirrored window.
    TakeKeyboard(s, shell);
    ASSERT_TRUE(s.x.WaitFor([&] { return s.x.FocusFramed(p.remind); }, 3s))
        << "the focus does not start on Remind Again";
    s.x.PressKey("Tab");
    ASSERT_TRUE(s.x.WaitFor([&] { return s.x.FocusFramed(p.viewport); }, 3s))
        << "Tab did not go on to the list";
    s.x.PressKey("Tab");
    ASSERT_TRUE(s.x.WaitFor([&] { return s.x.FocusFramed(p.ok); }, 3s))
        << "Tab did not go on to the accepting button";
    s.x.PressKey("Return");
    ExpectAnswer(s.Finish(), "RUNALL");
}

INSTANTIATE_TEST_SUITE_P(Locales, Mirror,
                         ::testing::Values(Direction{{"English"}, "en_US.UTF-8", false},
                                           Direction{{"Hebrew"}, "he_IL.UTF-8", true},
                                           Direction{{"Arabic"}, "ar_EG.UTF-8", true}),
                         CaseName());

} // namespace
