// The dialogs as an installed package shows them: the package's app-defaults move the
// widgets further in from the form's edge, and each button keeps its place relative to the
// widget it is aligned with, the place it has under the toolkit's own form distance.
#include "DialogTest.h"

#include <cstdlib>

namespace {

// The Form widget's default distance. The expected offsets below subtract it: a button's place
// relative to the text is reckoned with this value, while the package's distance of 8 or 10 moves
// both alike.
const int cToolkitDistance = 4;

std::vector<std::pair<std::string, std::string>> Installed() {
    return {InstalledAppDefaults()};
}

// X places a window by the outer edge of its border but gives its width without the border, so
// both borders are added.
int Right(const Geometry &g) {
    return g.x + g.width + 2 * g.border;
}

// Twice the centre, so that half pixels count.
int Centre2(const Geometry &g) {
    // With x 10, width 101 and border 1 this gives 123, a centre at 61.5.
    return 2 * g.x + g.width + 2 * g.border;
}

TEST(InstalledLook, ProgressButtonIsCentredUnderTheMessageAndTheMarginsAreEven) {
    for (const char *message :
         {"Installing updates, please wait.",
          "Installing updates, please wait.\nThe agent is installing the updates for this "
          "computer now; this takes a while and the window closes by itself."}) {
        SCOPED_TRACE(message);
        Session s(false);
        ProgressRequest r;
        r.message = message;
        s.Start(r.Bytes(), Installed());
        Window shell = s.Main("ORVProgress");
        ASSERT_NE(shell, 0u) << s.Finish();
        auto w = s.x.Widgets(shell);
        ASSERT_EQ(w.size(), 2u);
        Geometry form = s.x.Geom(s.x.Children(shell)[0]), text = s.x.Geom(w[0]),
                 button = s.x.Geom(w[1]);
        EXPECT_EQ(text.x, 10) << "the package's form distance";
        // A text 200 wide over a button 60 wide gives 70 - 4 = 66.
        EXPECT_EQ(button.x - text.x, (text.width - button.width) / 2 - cToolkitDistance);
        // With the offset above, the doubled centres differ by -8, or -9 when the halving drops a
        // pixel, plus twice the amount by which the button's border exceeds the text's. A limit of
        // 7 therefore needs a button border at least one pixel wider.
        EXPECT_LE(std::abs(Centre2(button) - Centre2(text)), 2 * 3 + 1) << "centred under the text";
        EXPECT_EQ(button.y, text.y + text.height + 2 * text.border + 10);
        EXPECT_EQ(form.width - Right(text), text.x) << "as much room right of the text as left";
        s.x.Click(w[1]);
        ExpectAnswer(s.Finish(), "OK");
    }
}

TEST(InstalledLook, RemindButtonsStandUnderTheTextAndBesideTheList) {
    Session s(false);
    s.Start(RemindRequest{}.Bytes(), Installed());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell); // textmain, ok, remind, viewport
    ASSERT_EQ(w.size(), 4u);
    Geometry text = s.x.Geom(w[0]), ok = s.x.Geom(w[1]), remind = s.x.Geom(w[2]),
             view = s.x.Geom(w[3]);
    EXPECT_EQ(text.x, 8) << "the package's form distance";
    // The right edges then differ by twice the button's border less 4: a border of 1 gives -2,
    // just within the limit below.
    EXPECT_EQ(ok.x - text.x, text.width + 2 * text.border - ok.width - cToolkitDistance);
    EXPECT_LE(std::abs(Right(ok) - Right(text)), 2) << "right-aligned under the text";
    EXPECT_GT(ok.y, text.y + text.height);
    EXPECT_EQ(remind.x, text.x);
    EXPECT_EQ(remind.y, ok.y);
    EXPECT_EQ(view.y, ok.y);
    // Measured from the button's width without its borders. A text border of 1 leaves 4 pixels,
    // and the button's own borders take their share of them, so the overlap is checked separately
    // below.
    EXPECT_EQ(view.x - (remind.x + remind.width), 8 * text.border - cToolkitDistance);
    EXPECT_GT(view.x, Right(remind)) << "the list must not cover the button";
    s.x.SendProtocol(shell, "WM_DELETE_WINDOW");
    ExpectAnswer(s.Finish(), "CLOSED");
}

TEST(InstalledLook, ActionButtonsAndThePreviewButton) {
    Session s(false);
    ActionRequest r;
    r.modifiers = ":PREVIEW:CANCEL";
    s.Start(r.Bytes(), Installed());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell); // textmain, ok, preview, cancel
    ASSERT_EQ(w.size(), 4u);
    Geometry text = s.x.Geom(w[0]), ok = s.x.Geom(w[1]), cancel = s.x.Geom(w[3]);
    EXPECT_EQ(text.x, 8);
    EXPECT_LE(std::abs(Right(ok) - Right(text)), 2) << "right-aligned under the text";
    EXPECT_EQ(ok.x - Right(cancel), 10) << "the gap the toolkit's distance gives";

    s.x.Click(w[2]);
    Window preview = s.Preview();
    ASSERT_NE(preview, 0u) << s.Finish();
    auto pw = s.x.Widgets(preview); // textpopup, okx
    ASSERT_EQ(pw.size(), 2u);
    Geometry popupText = s.x.Geom(pw[0]), hide = s.x.Geom(pw[1]);
    EXPECT_EQ(popupText.x, 8);
    EXPECT_EQ(hide.x - popupText.x, (popupText.width - hide.width) / 2 - cToolkitDistance);
    // Equal borders give a difference of 8 or 9, which this limit admits and the progress window's
    // does not.
    EXPECT_LE(std::abs(Centre2(hide) - Centre2(popupText)), 2 * 4 + 1) << "centred under the text";
    // The preview is still open here; closing the main window must end the dialog all the same.
    s.x.SendProtocol(shell, "WM_DELETE_WINDOW");
    ExpectAnswer(s.Finish(), "CLOSED");
}

} // namespace
