// The message and the preview text are read-only: they draw no insertion cursor.
#include "DialogTest.h"
#include "TextView.h"

namespace {

// Blanks only: with no insertion cursor the text shows no ink at all, where a
// cursor would draw its box over the first character cell.
const char kBlanks[] = "          ";

TEST(ReadOnlyText, TheRemindMessageDrawsNoInsertionCursor) {
    Session s(false);
    RemindRequest r;
    r.message = kBlanks;
    RemindWidgets p;
    ASSERT_NO_FATAL_FAILURE(OpenRemind(s, r, p));
    TextArea message(s.x, p.textmain);
    EXPECT_TRUE(message.Settled().Empty()) << "the message draws an insertion cursor";
    CloseExpectClosed(s, p.shell);
}

TEST(ReadOnlyText, TheActionMessageAndThePreviewDrawNoInsertionCursor) {
    Session s(false);
    ActionRequest r;
    r.modifiers = ":PREVIEW";
    r.message = kBlanks;
    r.preview = kBlanks;
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell); // textmain, ok, preview
    ASSERT_EQ(w.size(), 3u);
    TextArea message(s.x, w[0]);
    EXPECT_TRUE(message.Settled().Empty()) << "the message draws an insertion cursor";
    s.x.Click(w[2]);
    Window popup = s.Preview();
    ASSERT_NE(popup, 0u) << s.Finish();
    auto pw = s.x.Widgets(popup); // textpopup, okx
    ASSERT_EQ(pw.size(), 2u);
    s.x.ParkPointer();
    TextArea preview(s.x, pw[0]);
    EXPECT_TRUE(preview.Settled().Empty()) << "the preview text draws an insertion cursor";
    CloseExpectClosed(s, shell);
}

} // namespace
