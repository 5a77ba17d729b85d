// The ACTIONUI dialog: accept, cancel, remind, countdown and the preview window.
#include "DialogTest.h"

#include <algorithm>

namespace {

// The luminance of the darkest pixel inside a button, clear of the frame its
// highlight draws: that of its text.
double DarkestInside(XClient &x, Window button) {
    // Skipping 5 pixels on each side means a 60 by 25 button is read over 50 by 15. The search
    // starts at 1, the luminance of white, so any darker colour lowers it, however few pixels have
    // it.
    Geometry g = x.Geom(button);
    const int inset = 5;
    double darkest = 1;
    for (const auto &[rgb, count] :
         x.Colours(button, inset, inset, g.width - 2 * inset, g.height - 2 * inset))
        darkest = std::min(darkest, RelativeLuminance(rgb));
    return darkest;
}

// A handle of 0 means that the request did not ask for the widget, or that Parts found the wrong
// number of them.
struct ActionWidgets {
    Window textmain = 0, text3 = 0, ok = 0, preview = 0, cancel = 0, remind = 0, viewport = 0;
};

// Tells the widgets apart by position alone. The order is fixed, whatever the order of the
// modifiers in the request: ":REMIND:CANCEL" still yields Cancel before Remind.
ActionWidgets Parts(Session &s, Window shell, const ActionRequest &r) {
    auto w = s.x.Widgets(shell);
    // The text and OK are always there, and :REMIND brings two widgets, its button and the
    // viewport. ":PREVIEW:CANCEL:REMIND" thus makes 2 + 1 + 1 + 2 = 6.
    size_t expected =
        2 + r.Has(":AUTO") + r.Has(":PREVIEW") + r.Has(":CANCEL") + 2 * r.Has(":REMIND");
    ActionWidgets a;
    EXPECT_EQ(w.size(), expected);
    // EXPECT_EQ records the failure but goes on, so this return keeps the indexing below from
    // running past the end. Callers get all zeros and must assert a handle before they use it.
    if (w.size() != expected)
        return a;
    size_t i = 0;
    a.textmain = w[i++];
    if (r.Has(":AUTO"))
        a.text3 = w[i++];
    a.ok = w[i++];
    if (r.Has(":PREVIEW"))
        a.preview = w[i++];
    if (r.Has(":CANCEL"))
        a.cancel = w[i++];
    if (r.Has(":REMIND")) {
        a.remind = w[i++];
        a.viewport = w[i++];
    }
    return a;
}

struct Press {
    const char *name;
    const char *modifiers;
    // A member pointer, because window handles exist only once the dialog runs; the test applies
    // it to what Parts returns.
    Window ActionWidgets::*button;
    const char *answer;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const Press &p, std::ostream *os) {
    *os << p.name;
}

class ActionAnswers : public ::testing::TestWithParam<Press> {};

TEST_P(ActionAnswers, ButtonGivesItsAnswer) {
    Session s(true);
    ActionRequest r;
    r.modifiers = GetParam().modifiers;
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    EXPECT_EQ(s.x.Title(shell), r.title);
    auto a = Parts(s, shell, r);
    Window button = a.*(GetParam().button);
    // Catches both a failed Parts and a case whose modifiers do not create the button it names.
    ASSERT_NE(button, 0u);
    s.x.Click(button);
    ExpectAnswer(s.Finish(), GetParam().answer);
}

// The last three cases give the modifiers in different orders, so an answer that depended on their
// order would show. The names become part of the test names and must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ActionAnswers,
    ::testing::Values(Press{"Accept", "", &ActionWidgets::ok, "OK"},
                      Press{"Cancel", ":CANCEL", &ActionWidgets::cancel, "CANCEL"},
                      Press{"Remind", ":REMIND", &ActionWidgets::remind, "REMIND:7200"},
                      Press{"AcceptWithEverything", ":PREVIEW:CANCEL:REMIND", &ActionWidgets::ok,
                            "OK"},
                      Press{"CancelWithEverything", ":REMIND:CANCEL:PREVIEW:AUTO",
                            &ActionWidgets::cancel, "CANCEL"},
                      Press{"RemindWithEverything", ":AUTO:PREVIEW:CANCEL:REMIND",
                            &ActionWidgets::remind, "REMIND:7200"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ActionDialog, LayoutOfTheButtonRow) {
    Session s(false);
    ActionRequest r;
    r.modifiers = ":PREVIEW:CANCEL";
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto a = Parts(s, shell, r);
    // Cancel is set only after Parts has matched the whole count, so this one check vouches for
    // the other handles too.
    ASSERT_NE(a.cancel, 0u);
    Geometry text = s.x.Geom(a.textmain), ok = s.x.Geom(a.ok), preview = s.x.Geom(a.preview),
             cancel = s.x.Geom(a.cancel);
    EXPECT_EQ(text.width, 700);
    EXPECT_EQ(text.height, 100);
    // OK ends flush with the text's outer edge, while Cancel's place leaves the border out. With a
    // border of 1, OK 60 wide and Cancel 70 wide, OK starts at 702 - 60 = 642 and Cancel at 700 -
    // 60 - 70 - 10 = 560.
    EXPECT_EQ(ok.x, text.width + 2 * text.border - ok.width);
    EXPECT_EQ(cancel.x, text.width - ok.width - cancel.width - 10);
    EXPECT_EQ(preview.x, text.x) << "the preview button keeps the form's default place";
    EXPECT_EQ(preview.y, ok.y);
    EXPECT_EQ(cancel.y, ok.y);
    EXPECT_LT(preview.x + preview.width, cancel.x);
    s.x.SendProtocol(shell, "WM_DELETE_WINDOW");
    ExpectAnswer(s.Finish(), "CLOSED");
}

struct RowCase {
    const char *modifiers;
    bool secondRow;
};

void PrintTo(const RowCase &c, std::ostream *os) {
    *os << c.modifiers;
}

class ActionRemindRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(ActionRemindRow, SitsBesideOkOrUnderIt) {
    Session s(false);
    ActionRequest r;
    r.modifiers = GetParam().modifiers;
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto a = Parts(s, shell, r);
    // The viewport is the last handle Parts fills in, so the others read below are set as well.
    ASSERT_NE(a.viewport, 0u);
    Geometry ok = s.x.Geom(a.ok), remind = s.x.Geom(a.remind), view = s.x.Geom(a.viewport);
    if (GetParam().secondRow)
        EXPECT_GT(remind.y, ok.y + ok.height);
    else
        EXPECT_EQ(remind.y, ok.y);
    EXPECT_EQ(view.y, remind.y);
    EXPECT_GT(view.x, remind.x + remind.width);
    s.x.SendProtocol(shell, "WM_DELETE_WINDOW");
    ExpectAnswer(s.Finish(), "CLOSED");
}

// Preview or Cancel beside OK pushes the remind button and its list to a second row. :AUTO does
// not, as its text stands above OK and takes no room in the row.
INSTANTIATE_TEST_SUITE_P(Modifiers, ActionRemindRow,
                         ::testing::Values(RowCase{":REMIND", false},
                                           RowCase{":AUTO:REMIND", false},
                                           RowCase{":PREVIEW:REMIND", true},
                                           RowCase{":CANCEL:REMIND", true}));

TEST(ActionDialog, CountdownAcceptsByItself) {
    Session s(false);
    ActionRequest r;
    r.modifiers = ":AUTO:CANCEL";
    r.autoTime = 3;
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto a = Parts(s, shell, r);
    // Without the handle only the layout checks are skipped; the answer and its timing are still
    // tested.
    if (a.text3) {
        EXPECT_EQ(s.x.Geom(a.text3).width, s.x.Geom(a.textmain).width);
        EXPECT_GT(s.x.Geom(a.ok).y, s.x.Geom(a.text3).y);
    }
    // Nothing is clicked, so the OK has to come from the countdown running out.
    Outcome o = s.Finish();
    ExpectAnswer(o, "OK");
    ExpectCountdownPace(o, 3);
}

// A countdown text too long for the label buffer still counts down.
TEST(ActionDialog, CountdownWithAVeryLongAutoMessage) {
    Session s(false);
    ActionRequest r;
    r.modifiers = ":AUTO";
    r.autoTime = 2;
    r.autoMessage = std::string(15990, 'x');
    s.Start(r.Bytes());
    ExpectAnswer(s.Finish(), "OK");
}

// Without a window manager the preview window stands where the main window stands.
TEST(ActionDialog, PreviewOpensAtTheMainWindowsPosition) {
    Session s(false);
    ActionRequest r;
    r.modifiers = ":PREVIEW";
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto a = Parts(s, shell, r);
    ASSERT_NE(a.preview, 0u);
    s.x.Click(a.preview);
    Window popup = s.Preview();
    ASSERT_NE(popup, 0u) << s.Finish();
    Geometry main = s.x.Geom(shell), preview = s.x.Geom(popup);
    EXPECT_EQ(preview.x, main.x);
    EXPECT_EQ(preview.y, main.y);
    // The delete request on the preview closes it alone.
    s.x.SendProtocol(popup, "WM_DELETE_WINDOW");
    // The preview must be gone before OK is clicked; otherwise the single answer would say nothing
    // about closing it.
    EXPECT_TRUE(s.x.AwaitGone(XClient::ByName("ORVagentPreview")));
    // OK, pressed after it, answers alone only if closing the preview answered nothing.
    s.x.Click(a.ok);
    ExpectAnswer(s.Finish(), "OK");
}

class PreviewWindow : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this function, so tests wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    void Open() {
        r.modifiers = ":PREVIEW:CANCEL";
        s.Start(r.Bytes());
        shell = s.Main();
        ASSERT_NE(shell, 0u) << s.Finish();
        a = Parts(s, shell, r);
        ASSERT_NE(a.preview, 0u);
        // The starting state: without it, a button that was insensitive from the outset would pass
        // the later check for locking.
        ASSERT_FALSE(s.x.DrawnInsensitive(a.preview));
        s.x.Click(a.preview);
        popup = Away(s.Preview());
        ASSERT_NE(popup, 0u) << "no preview window\n" << s.Finish();
    }
    // The preview opens over the main window; move it aside as a user would, so that
    // clicks and looks reach the main window's buttons.
    Window Away(Window w) {
        // A 0 is passed through unmoved, so the caller's own assertion reports the missing
        // preview.
        if (w) {
            EXPECT_TRUE(s.x.MoveTo(w, 0, 0));
        }
        return w;
    }
    // Each case ends with an answer after the close: that it is the only line shows
    // that closing the preview answered nothing.
    void ExpectClosedAndUsable() {
        EXPECT_TRUE(s.x.AwaitGone(XClient::ByName("ORVagentPreview")));
        // Polled, since the button may be redrawn only some time after the preview has gone.
        EXPECT_TRUE(s.x.WaitFor([&] { return !s.x.DrawnInsensitive(a.preview); }))
            << "the preview button stayed insensitive";
    }
    Session s{true};
    ActionRequest r;
    Window shell = 0, popup = 0;
    ActionWidgets a;
};

TEST_F(PreviewWindow, OpensWithTheActionTextAndLocksItsButton) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(s.x.Title(popup), r.title);
    EXPECT_TRUE(s.x.IsTransientFor(popup, shell));
    auto w = s.x.Widgets(popup);
    ASSERT_EQ(w.size(), 2u);
    Geometry text = s.x.Geom(w[0]), hide = s.x.Geom(w[1]);
    EXPECT_EQ(text.width, 500);
    EXPECT_EQ(text.height, 100);
    // Centred with integer division: a button 61 wide under the 500 wide text starts at 439 / 2 =
    // 219.
    EXPECT_EQ(hide.x, (text.width - hide.width) / 2);
    EXPECT_GT(hide.y, text.y + text.height);
    EXPECT_TRUE(s.x.DrawnInsensitive(a.preview));
    // Its text is dimmed, half way to the background; a usable button's is black.
    EXPECT_GT(DarkestInside(s.x, a.preview), 0.1);
    // Cancel is the control: it shows that the measurement reaches down to black text where a
    // button is usable.
    EXPECT_LT(DarkestInside(s.x, a.cancel), 0.02);
    // Pressing the insensitive button opens nothing and answers nothing.
    s.x.Click(a.preview);
    EXPECT_TRUE(StaysSilent(*s.program, 1000ms));
    // Looked at after the silent second, so that a second preview would have had time to appear
    // and make the count 2.
    EXPECT_EQ(s.x.FindClients(XClient::ByName("ORVagentPreview")).size(), 1u);
    // The main window stays usable while the preview is open.
    s.x.Click(a.cancel);
    ExpectAnswer(s.Finish(), "CANCEL");
}

// Closing the preview, by its own button or as a window manager does.
struct PreviewClose : NamedCase {
    void (*close)(Session &, Window popup);
};

// PreviewWindow already derives from Test, so WithParamInterface adds just the parameter;
// TestWithParam would bring in a second Test base.
class PreviewClosing : public PreviewWindow, public ::testing::WithParamInterface<PreviewClose> {};

TEST_P(PreviewClosing, UnlocksItsButtonAndOpensAgain) {
    ASSERT_NO_FATAL_FAILURE(Open());
    GetParam().close(s, popup);
    ExpectClosedAndUsable();
    s.x.Click(a.preview);
    Window again = Away(s.Preview());
    ASSERT_NE(again, 0u) << "the preview did not open a second time\n" << s.Finish();
    // The lock must work on every opening, so it is checked again after the button has been
    // released once.
    EXPECT_TRUE(s.x.DrawnInsensitive(a.preview));
    s.x.Click(a.ok);
    ExpectAnswer(s.Finish(), "OK");
}

INSTANTIATE_TEST_SUITE_P(PreviewWindow, PreviewClosing,
                         ::testing::Values(PreviewClose{{"ByItsButton"},
                                                        [](Session &s, Window popup) {
                                                            auto w = s.x.Widgets(popup);
                                                            // This assertion leaves just the lambda. The test
                                                            // goes on, and ExpectClosedAndUsable then fails too
                                                            // because the preview is still open.
                                                            ASSERT_EQ(w.size(), 2u);
                                                            s.x.Click(w[1]);
                                                        }},
                                           PreviewClose{{"ByTheWindowManager"},
                                                        [](Session &s, Window popup) {
                                                            s.x.CloseByWindowManager(popup);
                                                        }}),
                         CaseName());

// The preview is left open on purpose: it must neither hold up the end of the program nor add an
// answer of its own.
TEST_F(PreviewWindow, ClosingTheMainWindowWhileItIsOpenAnswersClosed) {
    ASSERT_NO_FATAL_FAILURE(Open());
    s.x.CloseByWindowManager(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

} // namespace
