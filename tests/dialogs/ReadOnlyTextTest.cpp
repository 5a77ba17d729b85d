// The message and the preview text are read-only: they draw no insertion cursor.
#include "DialogTest.h"
#include "TextView.h"

namespace {

// Blanks only: with no insertion cursor the text shows no ink at all, where a
// cursor would draw its box over the first character cell.
const char kBlanks[] = "          ";

// The text of each kind opened on blanks, its window, and the dialog's main window.
struct BlankText {
    Window shell = 0, text = 0;
};

void RemindMessage(Session &s, BlankText &t) {
    RemindRequest r;
    r.message = kBlanks;
    RemindWidgets p;
    ASSERT_NO_FATAL_FAILURE(OpenRemind(s, r, p));
    t.shell = p.shell, t.text = p.textmain;
}

// An ACTIONUI dialog on blanks, with its preview open when asked.
void ActionText(Session &s, BlankText &t, bool preview) {
    ActionRequest r;
    r.modifiers = ":PREVIEW";
    r.message = kBlanks;
    r.preview = kBlanks;
    s.Start(r.Bytes());
    t.shell = s.Main();
    ASSERT_NE(t.shell, 0u) << s.Finish();
    auto w = s.x.Widgets(t.shell); // textmain, ok, preview
    ASSERT_EQ(w.size(), 3u);
    t.text = w[0];
    if (!preview)
        return;
    s.x.Click(w[2]);
    Window popup = s.Preview();
    ASSERT_NE(popup, 0u) << s.Finish();
    auto pw = s.x.Widgets(popup); // textpopup, okx
    ASSERT_EQ(pw.size(), 2u);
    s.x.ParkPointer();
    t.text = pw[0];
}

void ActionMessage(Session &s, BlankText &t) {
    ActionText(s, t, false);
}

void PreviewText(Session &s, BlankText &t) {
    ActionText(s, t, true);
}

struct ReadOnlyCase : NamedCase {
    void (*open)(Session &, BlankText &);
};

class ReadOnlyText : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyText, DrawsNoInsertionCursor) {
    Session s(false);
    BlankText t;
    ASSERT_NO_FATAL_FAILURE(GetParam().open(s, t));
    TextArea text(s.x, t.text);
    EXPECT_TRUE(text.Settled().Empty()) << "the text draws an insertion cursor";
    CloseExpectClosed(s, t.shell);
}

INSTANTIATE_TEST_SUITE_P(EachText, ReadOnlyText,
                         ::testing::Values(ReadOnlyCase{{"RemindMessage"}, RemindMessage},
                                           ReadOnlyCase{{"ActionMessage"}, ActionMessage},
                                           ReadOnlyCase{{"PreviewText"}, PreviewText}),
                         CaseName());

} // namespace
