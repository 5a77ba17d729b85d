// Reading long texts: the mouse wheel and the paging keys over the message, the preview
// text and the remind list; wheel events elsewhere change nothing.
#include "DialogTest.h"
#include "TextView.h"

#include <iostream>

namespace {

// Turns the wheel down over a text of numbered lines until its end, checking that every
// step moves three lines and the last one no further than the end, then back up.
void WheelThroughText(Session &s, Window text) {
    s.x.MovePointerTo(text);
    TextArea area(s.x, text);
    const Ink first = area.Settled();
    const size_t shown = Lines(first).size();
    ASSERT_GE(shown, 4u);
    ASSERT_LT(shown, 15u) << "the text must not fit";
    const int hidden = cNumberedLines - static_cast<int>(shown);
    const int steps = (hidden + 2) / 3;
    ASSERT_GE(steps, 5);

    Ink before = first;
    for (int i = 1; i <= steps; ++i) {
        SCOPED_TRACE(::testing::Message() << "wheel step " << i << " of " << steps);
        s.x.Wheel(text, 5);
        Ink now = area.Changed(before);
        auto was = Lines(before), is = Lines(now);
        ASSERT_EQ(is.size(), shown) << "every step leaves the area full";
        size_t moved = i < steps ? 3 : static_cast<size_t>(hidden - 3 * (steps - 1));
        EXPECT_EQ(is[0], was[moved])
            << "the first line shown is the one " << moved << " lines further down";
        before = now;
    }
    // A step past the end, then one back up: had the first gone further, the
    // second would not show the end's first line three lines down.
    const Ink end = before;
    s.x.Wheel(text, 5);
    s.x.Wheel(text, 4);
    before = area.Changed(end);
    ASSERT_EQ(Lines(before).size(), shown);
    EXPECT_EQ(Lines(before)[3], Lines(end)[0]) << "a step at the end goes no further";

    for (int i = 2; i <= steps; ++i) {
        SCOPED_TRACE(::testing::Message() << "wheel up " << i);
        s.x.Wheel(text, 4);
        before = area.Changed(before);
    }
    EXPECT_EQ(before, first) << "wheel up returns to the top";
    // The same at the top.
    s.x.Wheel(text, 4);
    s.x.Wheel(text, 5);
    const Ink down = area.Changed(first);
    ASSERT_EQ(Lines(down).size(), shown);
    EXPECT_EQ(Lines(down)[0], Lines(first)[3]) << "a step at the top goes no further";
    EXPECT_TRUE(s.program->OutputSoFar().empty()) << "scrolling answers nothing";
}

// A REMIND request whose message does not fit; with the whole list when asked.
RemindRequest LongMessage(bool everyDelay = false) {
    RemindRequest r = everyDelay ? RemindWithEveryDelay() : RemindRequest{};
    r.message = NumberedLines();
    return r;
}

// A dialog open on a long text: the text, the window that takes the keyboard for it,
// a widget of that window away from the text, the dialog's main window and, for the
// preview text, the preview window.
struct LongText {
    Window shell = 0, keyboard = 0, text = 0, elsewhere = 0, preview = 0;
};

void OpenRemindMessage(Session &s, LongText &t) {
    RemindWidgets p;
    ASSERT_NO_FATAL_FAILURE(OpenRemind(s, LongMessage(), p));
    t.shell = t.keyboard = p.shell, t.text = p.textmain, t.elsewhere = p.ok;
}

void OpenActionMessage(Session &s, LongText &t) {
    ActionRequest r;
    r.message = NumberedLines();
    s.Start(r.Bytes());
    t.shell = t.keyboard = s.Main();
    ASSERT_NE(t.shell, 0u) << s.Finish();
    auto w = s.x.Widgets(t.shell); // textmain, ok
    ASSERT_EQ(w.size(), 2u);
    t.text = w[0], t.elsewhere = w[1];
}

// An ACTIONUI dialog with its preview window open on a text of numbered lines.
void OpenPreviewText(Session &s, LongText &t) {
    ActionRequest r;
    r.modifiers = ":PREVIEW";
    r.preview = NumberedLines();
    s.Start(r.Bytes());
    t.shell = s.Main();
    ASSERT_NE(t.shell, 0u) << s.Finish();
    auto w = s.x.Widgets(t.shell); // textmain, ok, preview
    ASSERT_EQ(w.size(), 3u);
    s.x.Click(w[2]);
    t.preview = t.keyboard = s.Preview();
    ASSERT_NE(t.preview, 0u) << s.Finish();
    auto pw = s.x.Widgets(t.preview); // textpopup, okx
    ASSERT_EQ(pw.size(), 2u);
    t.text = pw[0], t.elsewhere = pw[1];
}

struct TextCase : NamedCase {
    bool windowManager;
    void (*open)(Session &, LongText &);
};

class EachLongText : public ::testing::TestWithParam<TextCase> {};

TEST_P(EachLongText, WheelScrollsThreeLinesAStepWithinItsEnds) {
    Session s(GetParam().windowManager);
    LongText t;
    ASSERT_NO_FATAL_FAILURE(GetParam().open(s, t));
    WheelThroughText(s, t.text);
    CloseExpectClosed(s, t.shell);
}

INSTANTIATE_TEST_SUITE_P(Scrolling, EachLongText,
                         ::testing::Values(TextCase{{"RemindMessage"}, false, OpenRemindMessage},
                                           TextCase{{"ActionMessage"}, false, OpenActionMessage},
                                           TextCase{{"PreviewText"}, true, OpenPreviewText}),
                         CaseName());

TEST(Scrolling, WheelMovesTheRemindListOneEntryAndKeepsItsSelection) {
    Session s(false);
    RemindWidgets p;
    ASSERT_NO_FATAL_FAILURE(OpenRemind(s, RemindWithEveryDelay(), p));
    Window clip = 0;
    for (Window c : s.x.Children(p.viewport))
        if (!s.x.Children(c).empty())
            clip = c;
    ASSERT_NE(clip, 0u);
    const int listHeight = s.x.Geom(p.list).height, clipHeight = s.x.Geom(clip).height;
    ASSERT_GT(listHeight, 3 * clipHeight);
    auto top = [&] { return s.x.Geom(p.list).y; };
    ASSERT_EQ(top(), 0);

    auto turn = [&](int button) {
        int before = top();
        s.x.Wheel(clip, button);
        s.x.WaitFor([&] { return top() != before; }, 2s);
        return before - top();
    };
    const int entry = turn(5);
    ASSERT_GT(entry, 0);
    EXPECT_LE(17 * entry, listHeight) << "one entry per step";
    EXPECT_GT(18 * entry, listHeight) << "one entry per step";
    const int end = clipHeight - listHeight;
    int steps = 1;
    while (top() > end && steps < 20) {
        int moved = turn(5);
        ++steps;
        ASSERT_GT(moved, 0) << "step " << steps;
        EXPECT_TRUE(moved == entry || top() == end) << "step " << steps << " moved " << moved;
    }
    EXPECT_EQ(top(), end) << "the last entry ends at the bottom";
    // A step past the end, then one back: only one entry back from the end if the
    // first moved nothing.
    s.x.Wheel(clip, 5);
    EXPECT_EQ(turn(4), -entry) << "a step at the end goes no further";
    while (top() < 0 && steps-- > -5)
        turn(4);
    EXPECT_EQ(top(), 0);
    EXPECT_TRUE(s.program->OutputSoFar().empty()) << "scrolling answers nothing";
    s.x.Click(p.remind);
    ExpectAnswer(s.Finish(), "REMIND:60");
}

TEST(Scrolling, WheelOverTheButtonsAndShiftWheelOverTheTextDoNothing) {
    Session s(false);
    RemindWidgets p;
    ASSERT_NO_FATAL_FAILURE(OpenRemind(s, LongMessage(true), p));
    TextArea area(s.x, p.textmain);
    s.x.MovePointerTo(p.textmain);
    const Ink first = area.Settled();
    const int listTop = s.x.Geom(p.list).y;
    for (Window button : {p.ok, p.remind})
        for (int wheel : {4, 5, 6, 7})
            for (bool shift : {false, true})
                s.x.Wheel(button, wheel, shift);
    // The message wraps, so it has no sideways scroll for a shifted wheel to move.
    s.x.Wheel(p.textmain, 5, true);
    s.x.Wheel(p.textmain, 7);
    // Then a step that scrolls: it shows the text three lines down from the top
    // only if nothing before it had moved the text.
    s.x.Wheel(p.textmain, 5);
    const Ink down = area.Changed(first);
    ASSERT_EQ(Lines(down).size(), Lines(first).size());
    EXPECT_EQ(Lines(down)[0], Lines(first)[3]);
    EXPECT_EQ(s.x.Geom(p.list).y, listTop);
    // The click comes after them all: its answer, alone, shows they answered nothing.
    s.x.Click(p.remind);
    ExpectAnswer(s.Finish(), "REMIND:60");
}

// Page Down, Page Up, End and Home through a text of numbered lines; returns the view
// at the end.
Ink PageThrough(Session &s, TextArea &area, const Ink &first) {
    const size_t shown = Lines(first).size();
    EXPECT_GE(shown, 4u);
    s.x.PressKey("Next");
    Ink page = area.Changed(first);
    EXPECT_EQ(Lines(page).size(), shown);
    if (Lines(page).size() == shown) {
        EXPECT_EQ(Lines(page)[0], Lines(first)[shown - 1])
            << "a page keeps the last line shown as the first";
    }
    s.x.PressKey("Prior");
    EXPECT_EQ(area.Changed(page), first);

    s.x.PressKey("End");
    Ink end = area.Changed(first);
    EXPECT_EQ(Lines(end).size(), shown) << "the end fills the area";
    EXPECT_FALSE(end == first) << "End moved nothing";
    s.x.PressKey("Next");
    EXPECT_EQ(area.Still(), end) << "no page past the end";
    s.x.PressKey("Home");
    EXPECT_EQ(area.Changed(end), first);
    return end;
}

class PagingKeys : public ::testing::TestWithParam<TextCase> {};

// The window takes every key for itself, so the keys page the text wherever the
// pointer is; with the focus on a button, Home and End page it too. The close that
// ends each case comes after the keys, so its answer alone shows that they
// answered nothing.
TEST_P(PagingKeys, PageTheTextWhereverThePointerIs) {
    Session s(GetParam().windowManager);
    LongText t;
    ASSERT_NO_FATAL_FAILURE(GetParam().open(s, t));
    s.x.MovePointerTo(t.elsewhere);
    TextArea area(s.x, t.text);
    const Ink first = area.Settled();
    ASSERT_GE(Lines(first).size(), 4u);
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, t.keyboard));
    const Ink end = PageThrough(s, area, first);

    // The end that End shows is the one the wheel stops at.
    for (int i = 0; i < 12; ++i)
        s.x.Wheel(t.text, 5);
    area.Changed(first);
    EXPECT_EQ(area.Still(), end);
    if (t.preview) {
        EXPECT_EQ(s.x.FindClients(XClient::ByName("ORVagentPreview")).size(), 1u)
            << "the preview went away";
    }
    CloseExpectClosed(s, t.shell);
}

INSTANTIATE_TEST_SUITE_P(
    Scrolling, PagingKeys,
    ::testing::Values(TextCase{{"MessageWithoutWindowManager"}, false, OpenRemindMessage},
                      TextCase{{"MessageUnderOpenbox"}, true, OpenRemindMessage},
                      TextCase{{"PreviewText"}, true, OpenPreviewText}),
    CaseName());

// While the remind list has the focus, Home and End move its selection and leave the
// message; the page keys still page the message. Back on a button, Home and End page
// the message again.
TEST(Scrolling, HomeAndEndBelongToTheFocusedList) {
    Session s(true);
    RemindWidgets p;
    ASSERT_NO_FATAL_FAILURE(OpenRemind(s, LongMessage(true), p));
    s.x.MovePointerTo(p.ok);
    TextArea area(s.x, p.textmain);
    const Ink first = area.Settled();
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, p.shell));

    s.x.PressKey("Tab"); // from the remind button to the list
    ASSERT_TRUE(s.x.WaitFor([&] { return s.x.FocusFramed(p.viewport); }, kEventBound));
    s.x.PressKey("End");
    s.x.PressKey("Up");
    // Page Down pages from the top only if End left the message there.
    s.x.PressKey("Next");
    Ink page = area.Changed(first);
    ASSERT_FALSE(page == first) << "Page Down with the list focused paged nothing";
    EXPECT_EQ(Lines(page)[0], Lines(first).back()) << "End on the list scrolled the message";
    s.x.PressKey("Home");
    s.x.PressKey("Down");

    s.x.PressKey("Tab", true); // back to the remind button
    ASSERT_TRUE(s.x.WaitFor([&] { return s.x.FocusFramed(p.remind); }, kEventBound));
    // The focus moved after Home and Down were handled: what they drew is drawn.
    EXPECT_EQ(area.Settled(), page) << "Home on the list scrolled the message";
    s.x.PressKey("Home");
    EXPECT_EQ(area.Changed(page), first) << "Home on the remind button";
    s.x.PressKey("End");
    EXPECT_FALSE(area.Changed(first) == first) << "End on the remind button";
    EXPECT_TRUE(s.program->OutputSoFar().empty()) << "the keys answered";
    // End, Up, Home, Down on the list: the second delay.
    s.x.PressKey("Return");
    ExpectAnswer(s.Finish(), "REMIND:300");
}

// A paging key in the first second after the map is dropped like any other key. A
// stalled harness may press it later, when it tells nothing about the guard: that
// attempt is dropped and made again.
TEST(Scrolling, PagingKeyRightAfterTheMapIsDropped) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Session s(true);
        s.Start(LongMessage().Bytes());
        Window shell = s.x.AwaitViewable(XClient::ByClass("OrvUI", "ORVagentPreview"));
        ASSERT_NE(shell, 0u) << s.Finish();
        auto mapped = Clock::now();
        ASSERT_TRUE(s.x.Focus(shell));
        s.x.PressKey("End");
        const double late = SecondsSince(mapped);
        if (late >= 0.5) {
            std::cout << "attempt " << attempt << ": the key came " << late
                      << " s after the map, too late to judge the guard\n";
            continue;
        }
        shell = s.Main();
        ASSERT_NE(shell, 0u) << s.Finish();
        auto p = RemindParts(s, shell);
        ASSERT_NE(p.textmain, 0u);
        TextArea area(s.x, p.textmain);
        std::this_thread::sleep_for(kPastTheGuard);
        const Ink shown = area.Settled();
        // Still at the top: Page Down shows the last line as the first; at the end
        // it would move nothing.
        ASSERT_TRUE(s.x.Focus(shell));
        s.x.PressKey("Next");
        const Ink page = area.Changed(shown);
        ASSERT_FALSE(page == shown) << "End in the first second scrolled the message";
        ASSERT_EQ(Lines(page).size(), Lines(shown).size());
        EXPECT_EQ(Lines(page)[0], Lines(shown).back());
        CloseExpectClosed(s, shell);
        return;
    }
    GTEST_SKIP() << "the harness never pressed the key within half a second of the map";
}

// The scroll bar keeps its own bindings: button 1 low on it drags the thumb there, far
// beyond the page that a plain Athena scroll bar would move.
TEST(Scrolling, MessageScrollBarStillMovesTheThumbToThePointer) {
    Session s(false);
    RemindWidgets p;
    ASSERT_NO_FATAL_FAILURE(OpenRemind(s, LongMessage(), p));
    auto bars = s.x.Children(p.textmain);
    ASSERT_EQ(bars.size(), 1u) << "the vertical scroll bar";
    s.x.MovePointerTo(p.textmain);
    TextArea area(s.x, p.textmain);
    const Ink first = area.Settled();
    Geometry bar = s.x.Geom(bars[0]);
    s.x.ClickAt(bars[0], bar.width / 2, bar.height - 4);
    Ink now = area.Changed(first);
    int steps = 0;
    while (!(now == first) && steps < 15) {
        s.x.Wheel(p.textmain, 4);
        now = area.Changed(now);
        ++steps;
    }
    EXPECT_EQ(now, first);
    EXPECT_GE(steps, 5) << "the view went far down, not a page";
    CloseExpectClosed(s, p.shell);
}

} // namespace
