// High-density screens: a server whose session set Xft.dpi to 192 gets
// dialogs twice the size, with fonts to match; at 96 dpi nothing changes.
#include "DialogTest.h"

namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

const int cWide = 3840, cHigh = 2160;

// The packaged resources, or the toolkit's defaults.
Vars Resources(bool appDefaults) {
    if (!appDefaults)
        return {};
    return {{"XFILESEARCHPATH", std::string(ORV_APPDEFAULTS_DIR) + "/%N"}};
}

std::unique_ptr<Session> Screen(const std::string &resources) {
    auto s = std::make_unique<Session>(false, cWide, cHigh);
    if (!resources.empty())
        s->server.LoadResources(resources);
    return s;
}

const char cHighDensity[] = "Xft.dpi: 192\n";

enum class Dialog { Remind, Action, Progress };

struct Case {
    Dialog dialog;
    bool appDefaults;
};

void PrintTo(const Case &c, std::ostream *os) {
    const char *names[] = {"REMIND", "ACTIONUI", "PROGRESS"};
    *os << names[static_cast<int>(c.dialog)] << (c.appDefaults ? " app-defaults" : " defaults");
}

struct Shown {
    Geometry main, preview;
};

// Shows the dialog, checks that it is centred, opens the preview of ACTIONUI
// and answers with a button pressed through the server.
Shown Show(const Case &c, bool highDensity) {
    SCOPED_TRACE(highDensity ? "Xft.dpi 192" : "no Xft.dpi");
    auto s = Screen(highDensity ? cHighDensity : "");
    Shown shown;
    std::string request, answer;
    const char *cls = "OrvUI";
    size_t widgets = 0, press = 0;
    switch (c.dialog) {
    case Dialog::Remind: {
        RemindRequest r;
        r.modifiers = ":AUTO";
        r.autoTime = 60;
        request = r.Bytes();
        widgets = 5, press = 2, answer = "RUNALL"; // textmain text3 ok remind viewport
        break;
    }
    case Dialog::Action: {
        ActionRequest r;
        r.modifiers = ":PREVIEW:CANCEL:REMIND";
        request = r.Bytes();
        widgets = 6, press = 4, answer = "REMIND:7200"; // textmain ok preview cancel remind ..
        break;
    }
    case Dialog::Progress:
        request = ProgressRequest{}.Bytes();
        cls = "ORVProgress";
        widgets = 2, press = 1, answer = "OK";
        break;
    }
    s->Start(request, Resources(c.appDefaults));
    Window shell = s->Main(cls);
    EXPECT_NE(shell, 0u);
    if (!shell)
        return shown;
    shown.main = s->x.Geom(shell);
    EXPECT_EQ(shown.main.x, (cWide - shown.main.width) / 2);
    EXPECT_EQ(shown.main.y, (cHigh - shown.main.height) / 2);
    auto w = s->x.Widgets(shell);
    EXPECT_EQ(w.size(), widgets);
    if (w.size() != widgets)
        return shown;
    if (c.dialog == Dialog::Action) {
        s->x.Click(w[2]);
        Window preview = s->Preview();
        EXPECT_NE(preview, 0u);
        if (preview)
            shown.preview = s->x.Geom(preview);
    }
    s->x.Click(w[press]);
    ExpectAnswer(s->Finish(), answer);
    return shown;
}

// Twice, give or take the font: 14-pixel Helvetica becomes the 25-pixel one,
// the nearest the server has to 28; and a pixel or two of glyph rounding.
void ExpectAboutTwice(int high, int low, const char *what) {
    EXPECT_GE(high, low * 17 / 10 - 2) << what << " at 192 dpi: " << high << ", at 96 dpi: " << low;
    EXPECT_LE(high, low * 9 / 4 + 2) << what << " at 192 dpi: " << high << ", at 96 dpi: " << low;
}

class HighDensity : public ::testing::TestWithParam<Case> {};

TEST_P(HighDensity, WindowsAreTwiceTheSizeCentredAndButtonsAnswer) {
    Shown low = Show(GetParam(), false), high = Show(GetParam(), true);
    ASSERT_GT(low.main.width, 0);
    ASSERT_GT(high.main.width, 0);
    ExpectAboutTwice(high.main.width, low.main.width, "width");
    ExpectAboutTwice(high.main.height, low.main.height, "height");
    if (GetParam().dialog != Dialog::Progress) {
        // The message text sets the width; it, its border and the margins all double.
        EXPECT_EQ(high.main.width, 2 * low.main.width);
    }
    if (GetParam().dialog == Dialog::Action) {
        EXPECT_EQ(high.preview.width, 2 * low.preview.width);
        ExpectAboutTwice(high.preview.height, low.preview.height, "preview height");
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, HighDensity,
                         ::testing::Values(Case{Dialog::Remind, false}, Case{Dialog::Remind, true},
                                           Case{Dialog::Action, false}, Case{Dialog::Action, true},
                                           Case{Dialog::Progress, false},
                                           Case{Dialog::Progress, true}));

// The keyboard focus frame grows with the dialog, and Return still presses the
// focused button.
TEST(HighDensityKeyboard, FocusFrameIsTwiceAsWideAndReturnAnswers) {
    auto s = Screen(cHighDensity);
    s->Start(RemindRequest{}.Bytes());
    Window shell = s->Main();
    ASSERT_NE(shell, 0u) << s->Finish();
    auto w = s->x.Widgets(shell); // textmain ok remind viewport
    ASSERT_EQ(w.size(), 4u);
    ASSERT_TRUE(s->x.Focus(shell));
    EXPECT_TRUE(s->x.WaitFor([&] { return s->x.FocusFramed(w[2], 2); }, kEventBound));
    EXPECT_FALSE(s->x.FocusFramed(w[2])) << "the frame has the width of scale 1";
    std::this_thread::sleep_for(1200ms); // keys in the first second do not count
    s->x.PressKey("Return");
    ExpectAnswer(s->Finish(), "REMIND:7200");
}

struct Text {
    int linePitch = 0; // rows from one line of the message to the next: the font's height
    Geometry label;    // the countdown label
    Ink countdown;     // what it draws
};

// The distance between the tops of the last two of several lines of "H": the
// first line also holds the insert cursor.
int LinePitch(const Ink &ink) {
    std::vector<int> tops;
    bool inLine = false;
    for (int y = 0; y < ink.height; ++y) {
        bool any = false;
        for (int x = 0; x < ink.width && !any; ++x)
            any = ink.bits[static_cast<size_t>(y * ink.width + x)];
        if (any && !inLine)
            tops.push_back(y);
        inLine = any;
    }
    EXPECT_GE(tops.size(), 3u) << "the lines of the message are not told apart";
    return tops.size() < 3 ? 0 : tops[tops.size() - 1] - tops[tops.size() - 2];
}

Text ShowText(bool appDefaults, bool highDensity) {
    SCOPED_TRACE(highDensity ? "Xft.dpi 192" : "no Xft.dpi");
    auto s = Screen(highDensity ? cHighDensity : "");
    RemindRequest r;
    r.modifiers = ":AUTO";
    r.autoTime = 600;
    r.message = "H\nH\nH\nH";
    s->Start(r.Bytes(), Resources(appDefaults));
    Text t;
    Window shell = s->Main();
    EXPECT_NE(shell, 0u);
    auto w = shell ? s->x.Widgets(shell) : std::vector<Window>{};
    EXPECT_EQ(w.size(), 5u);
    if (w.size() == 5) {
        Geometry text = s->x.Geom(w[0]);
        auto bars = s->x.Children(w[0]);
        EXPECT_EQ(bars.size(), 1u);
        if (bars.size() == 1) {
            Geometry bar = s->x.Geom(bars[0]);
            int left = bar.x + bar.width + 2 * bar.border + 1;
            t.linePitch = LinePitch(s->x.InkOf(w[0], left, 0, text.width - left, text.height));
        }
        t.label = s->x.Geom(w[1]);
        // As it ticks on: each second's text is laid out anew.
        Ink first = s->x.InkOf(w[1]);
        EXPECT_TRUE(s->x.WaitFor([&] { return !(s->x.InkOf(w[1]) == first); }, 5s))
            << "the countdown did not tick";
        t.countdown = s->x.InkOf(w[1]);
    }
    if (shell)
        s->x.SendProtocol(shell, "WM_DELETE_WINDOW");
    ExpectAnswer(s->Finish(), "CLOSED");
    return t;
}

class HighDensityText : public ::testing::TestWithParam<bool> {};

TEST_P(HighDensityText, MessageFontIsAtLeast26PixelsAndTheCountdownFitsItsLabel) {
    Text low = ShowText(GetParam(), false), high = ShowText(GetParam(), true);
    EXPECT_LT(low.linePitch, 26);
    EXPECT_GE(high.linePitch, 26);
    ExpectAboutTwice(high.linePitch, low.linePitch, "line height");
    for (const Text *t : {&low, &high}) {
        ASSERT_FALSE(t->countdown.Empty());
        // A label too narrow for its text cuts it off at both edges.
        EXPECT_GT(t->countdown.x, 0);
        EXPECT_LT(t->countdown.x + t->countdown.width, t->label.width);
        EXPECT_GT(t->countdown.y, 0);
        EXPECT_LT(t->countdown.y + t->countdown.height, t->label.height);
        // Centred in the label, as the label centres its text.
        int leftGap = t->countdown.x,
            rightGap = t->label.width - t->countdown.x - t->countdown.width;
        EXPECT_LE(std::abs(leftGap - rightGap), 6) << leftGap << " left, " << rightGap << " right";
    }
    ExpectAboutTwice(high.countdown.width, low.countdown.width, "countdown text width");
    ExpectAboutTwice(high.countdown.height, low.countdown.height, "countdown text height");
}

INSTANTIATE_TEST_SUITE_P(Resources, HighDensityText, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return i.param ? "AppDefaults" : "ToolkitDefaults";
                         });

struct Source {
    const char *name;
    Vars environment;
    std::string resources;
    int messageWidth; // 800 at the factor chosen
};

void PrintTo(const Source &s, std::ostream *os) {
    *os << s.name;
}

class ScaleSource : public ::testing::TestWithParam<Source> {};

TEST_P(ScaleSource, ChoosesTheFactor) {
    auto s = Screen(GetParam().resources);
    s->Start(RemindRequest{}.Bytes(), GetParam().environment);
    Window shell = s->Main();
    ASSERT_NE(shell, 0u) << s->Finish();
    auto w = s->x.Widgets(shell);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(s->x.Geom(w[0]).width, GetParam().messageWidth);
    s->x.SendProtocol(shell, "WM_DELETE_WINDOW");
    ExpectAnswer(s->Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ScaleSource,
    ::testing::Values(
        Source{"Nothing", {}, "", 800}, Source{"XftDpi192", {}, "Xft.dpi: 192\n", 1600},
        Source{"XftDpi144", {}, "Xft.dpi: 144\n", 1200},
        Source{"XftDpi120RoundsToHalves", {}, "Xft.dpi: 120\n", 1200},
        Source{"XftDpi72NeverBelowOne", {}, "Xft.dpi: 72\n", 800},
        Source{"EnvironmentBeatsXftDpi", {{"ORVUI_SCALE", "1"}}, "Xft.dpi: 192\n", 800},
        Source{"EnvironmentAlone", {{"ORVUI_SCALE", "2"}}, "", 1600},
        Source{"BadEnvironmentIgnored", {{"ORVUI_SCALE", "huge"}}, "Xft.dpi: 192\n", 1600},
        Source{"ResourceBeatsXftDpi", {}, "Xft.dpi: 192\n*scale: 1.5\n", 1200},
        Source{"EnvironmentBeatsResource", {{"ORVUI_SCALE", "1"}}, "*scale: 2\n", 800},
        Source{"BadResourceIgnored", {}, "Xft.dpi: 192\nOrvUI.scale: -3\n", 1600}),
    [](const ::testing::TestParamInfo<Source> &i) { return std::string(i.param.name); });

} // namespace
