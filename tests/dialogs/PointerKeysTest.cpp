// Every key does the same wherever the pointer rests: over each widget of each
// window, on the window manager's frame, outside the window, and at the centre
// of the screen, where it rests when a dialog opens under it. A key pressed
// over a text must never reach the text's own bindings.
#include "DialogTest.h"
#include "TextView.h"

#include <algorithm>
#include <ostream>
#include <string>

namespace {

enum class Kind { Remind, Action, Preview, Progress };

// Where the pointer rests while the keys are typed.
enum class Spot {
    Widget,    // the middle of a widget
    ScrollBar, // the scroll bar of a text or of the list's viewport
    List,      // the part of the list its viewport shows
    TitleBar,  // the window manager's frame above the window
    Outside,   // the screen's corner, away from the window
    Centre,    // the screen's centre, before the dialog opens under it
};

struct Place {
    Kind kind;
    const char *name;
    Spot spot;
    size_t widget;   // for Widget, ScrollBar and List: index in creation order
    const char *key; // the key that ends the case: Return, space, KP_Enter, Escape, or
                     // ctrl+h on PROGRESS
};

const char *KindName(Kind k) {
    switch (k) {
    case Kind::Remind:
        return "Remind";
    case Kind::Action:
        return "Action";
    case Kind::Preview:
        return "Preview";
    case Kind::Progress:
        return "Progress";
    }
    return "";
}

void PrintTo(const Place &p, std::ostream *os) {
    *os << KindName(p.kind) << " " << p.name << " " << p.key;
}

bool Escape(const Place &p) {
    return std::string(p.key) == "Escape";
}

// Widgets in creation order:
//   REMIND with a countdown: textmain, text3, ok, remind, viewport;
//   ACTIONUI with everything: textmain, text3, ok, preview, cancel, remind, viewport;
//   the preview window: textpopup, okx;
//   PROGRESS: text, button.
// The key that ends each case changes from place to place, so that every one of
// them is tried at several places of each window.
const Place kPlaces[] = {
    {Kind::Remind, "Message", Spot::Widget, 0, "Return"},
    {Kind::Remind, "MessageScrollBar", Spot::ScrollBar, 0, "space"},
    {Kind::Remind, "Countdown", Spot::Widget, 1, "KP_Enter"},
    {Kind::Remind, "RunNow", Spot::Widget, 2, "Escape"},
    {Kind::Remind, "RemindButton", Spot::Widget, 3, "space"},
    {Kind::Remind, "List", Spot::List, 4, "Return"},
    {Kind::Remind, "ListScrollBar", Spot::ScrollBar, 4, "KP_Enter"},
    {Kind::Remind, "TitleBar", Spot::TitleBar, 0, "Escape"},
    {Kind::Remind, "Outside", Spot::Outside, 0, "Return"},
    {Kind::Remind, "ScreenCentre", Spot::Centre, 0, "Escape"},
    {Kind::Action, "Message", Spot::Widget, 0, "Escape"},
    {Kind::Action, "MessageScrollBar", Spot::ScrollBar, 0, "Return"},
    {Kind::Action, "Countdown", Spot::Widget, 1, "space"},
    {Kind::Action, "Accept", Spot::Widget, 2, "KP_Enter"},
    {Kind::Action, "PreviewButton", Spot::Widget, 3, "Escape"},
    {Kind::Action, "Cancel", Spot::Widget, 4, "Return"},
    {Kind::Action, "RemindButton", Spot::Widget, 5, "space"},
    {Kind::Action, "List", Spot::List, 6, "KP_Enter"},
    {Kind::Action, "ListScrollBar", Spot::ScrollBar, 6, "Escape"},
    {Kind::Action, "TitleBar", Spot::TitleBar, 0, "space"},
    {Kind::Action, "Outside", Spot::Outside, 0, "KP_Enter"},
    {Kind::Action, "ScreenCentre", Spot::Centre, 0, "Return"},
    {Kind::Preview, "Text", Spot::Widget, 0, "Escape"},
    {Kind::Preview, "TextScrollBar", Spot::ScrollBar, 0, "Return"},
    {Kind::Preview, "Hide", Spot::Widget, 1, "space"},
    {Kind::Preview, "TitleBar", Spot::TitleBar, 0, "KP_Enter"},
    {Kind::Preview, "Outside", Spot::Outside, 0, "Escape"},
    {Kind::Progress, "Message", Spot::Widget, 0, "ctrl+h"},
    {Kind::Progress, "Hide", Spot::Widget, 1, "Escape"},
    {Kind::Progress, "TitleBar", Spot::TitleBar, 0, "Return"},
    {Kind::Progress, "Outside", Spot::Outside, 0, "space"},
    {Kind::Progress, "ScreenCentre", Spot::Centre, 0, "KP_Enter"},
};

// The child of a text or a viewport that has no children of its own: its
// scroll bar; the other child of a viewport holds the list.
Window ScrollBarOf(XClient &x, Window w) {
    for (Window c : x.Children(w))
        if (x.Children(c).empty())
            return c;
    return 0;
}

Window ShownListOf(XClient &x, Window viewport) {
    for (Window c : x.Children(viewport))
        if (!x.Children(c).empty())
            return c;
    return 0;
}

// Puts the pointer at the place in the window; false when the window has no such part.
bool PointAt(Session &s, Window shell, const Place &p) {
    auto w = s.x.Widgets(shell);
    if ((p.spot == Spot::Widget || p.spot == Spot::ScrollBar || p.spot == Spot::List) &&
        p.widget >= w.size())
        return false;
    Window target = 0;
    switch (p.spot) {
    case Spot::Widget:
        target = w[p.widget];
        break;
    case Spot::ScrollBar:
        target = ScrollBarOf(s.x, w[p.widget]);
        break;
    case Spot::List:
        target = ShownListOf(s.x, w[p.widget]);
        break;
    case Spot::TitleBar: {
        Geometry frame = s.x.Geom(s.x.Frame(shell)), inside = s.x.Geom(shell);
        if (inside.rootY - frame.rootY < 4)
            return false;
        s.x.MovePointer(inside.rootX + inside.width / 2, (frame.rootY + inside.rootY) / 2);
        return true;
    }
    case Spot::Outside:
        s.x.ParkPointer();
        return true;
    case Spot::Centre:
        return true; // put there before the dialog opened
    }
    if (!target)
        return false;
    s.x.MovePointerTo(target);
    return true;
}

void PressEndKey(Session &s, const Place &p) {
    if (std::string(p.key) == "ctrl+h")
        s.x.CtrlH();
    else
        s.x.PressKey(p.key);
}

// Page Down, Page Up, End and Home page the text, with the focus on a button.
void PagingKeysPage(Session &s, TextArea &area, const Ink &first) {
    s.x.PressKey("Next");
    const Ink page = area.Changed(first);
    EXPECT_FALSE(page == first) << "Page Down paged nothing";
    s.x.PressKey("Prior");
    EXPECT_EQ(area.Changed(page), first) << "Page Up did not page back";
    s.x.PressKey("End");
    const Ink end = area.Changed(first);
    EXPECT_FALSE(end == first) << "End moved nothing";
    s.x.PressKey("Home");
    EXPECT_EQ(area.Changed(end), first) << "Home did not go back to the start";
}

// The bindings of a text: Ctrl+S and Ctrl+R would open its search window.
void TextBindingsUnreached(Session &s, size_t windows) {
    s.x.PressKey("s", false, true);
    s.x.PressKey("r", false, true);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(s.x.FindClients(XClient::ByClass("OrvUI")).size(), windows)
        << "a key opened a window of the text's own";
}

// A main window with the remind list: the focus starts on the remind button.
struct MainLayout {
    size_t widgets, remind, list, afterList;
};

void MainWindowKeys(Session &s, const Place &p, const std::string &request, const MainLayout &m) {
    s.Start(request);
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    ASSERT_EQ(s.x.Widgets(shell).size(), m.widgets);
    ASSERT_TRUE(PointAt(s, shell, p)) << "no such place";
    TextArea area(s.x, s.x.Widgets(shell)[0]);
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    const Ink first = area.Settled();

    EXPECT_TRUE(FramedAlone(s, shell, m.remind)) << "the first focus";
    s.x.PressKey("Tab");
    EXPECT_TRUE(FramedAlone(s, shell, m.list)) << "Tab";
    s.x.PressKey("Tab");
    EXPECT_TRUE(FramedAlone(s, shell, m.afterList)) << "Tab from the list";
    s.x.PressKey("Tab", true);
    EXPECT_TRUE(FramedAlone(s, shell, m.list)) << "Shift+Tab";
    s.x.PressKey("Tab", true);
    EXPECT_TRUE(FramedAlone(s, shell, m.remind)) << "Shift+Tab to the remind button";
    PagingKeysPage(s, area, first);
    TextBindingsUnreached(s, 1);

    // On the list: End, Up, Home, Down, Down select the third delay.
    s.x.PressKey("Tab");
    EXPECT_TRUE(FramedAlone(s, shell, m.list));
    for (const char *key : {"End", "Up", "Home", "Down", "Down"})
        s.x.PressKey(key);
    EXPECT_TRUE(s.program->OutputSoFar().empty()) << "a key answered";
    PressEndKey(s, p);
    ExpectAnswer(s.Finish(), Escape(p) ? "CLOSED" : "REMIND:600");
}

void PreviewKeys(Session &s, const Place &p) {
    ActionRequest r;
    r.modifiers = ":PREVIEW";
    r.preview = NumberedLines();
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell); // textmain, ok, preview
    ASSERT_EQ(w.size(), 3u);
    s.x.Click(w[2]);
    Window popup = s.Preview();
    ASSERT_NE(popup, 0u) << s.Finish();
    ASSERT_EQ(s.x.Widgets(popup).size(), 2u);
    ASSERT_TRUE(PointAt(s, popup, p)) << "no such place";
    TextArea area(s.x, s.x.Widgets(popup)[0]);
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, popup));
    const Ink first = area.Settled();

    EXPECT_TRUE(FramedAlone(s, popup, 1)) << "the first focus";
    s.x.PressKey("Tab");
    EXPECT_TRUE(FramedAlone(s, popup, 1)) << "Tab";
    s.x.PressKey("Tab", true);
    EXPECT_TRUE(FramedAlone(s, popup, 1)) << "Shift+Tab";
    PagingKeysPage(s, area, first);
    TextBindingsUnreached(s, 2);
    for (const char *key : {"Up", "Down"})
        s.x.PressKey(key);

    // Each of the keys closes the preview alone.
    PressEndKey(s, p);
    EXPECT_TRUE(s.x.AwaitGone(XClient::ByName("ORVagentPreview"), kEventBound))
        << "the preview stayed";
    EXPECT_TRUE(StaysSilent(*s.program, 300ms)) << "closing the preview answered";
    // The main window gets the keyboard anew, and with it the first second's guard.
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    s.x.PressKey("Escape");
    ExpectAnswer(s.Finish(), "CLOSED");
}

void ProgressKeys(Session &s, const Place &p) {
    s.Start(ProgressRequest{}.Bytes());
    Window shell = s.Main("ORVProgress");
    ASSERT_NE(shell, 0u) << s.Finish();
    ASSERT_EQ(s.x.Widgets(shell).size(), 2u);
    ASSERT_TRUE(PointAt(s, shell, p)) << "no such place";
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));

    EXPECT_TRUE(FramedAlone(s, shell, 1)) << "the first focus";
    s.x.PressKey("Tab");
    EXPECT_TRUE(FramedAlone(s, shell, 1)) << "Tab";
    s.x.PressKey("Tab", true);
    EXPECT_TRUE(FramedAlone(s, shell, 1)) << "Shift+Tab";
    // Nothing here to move or page.
    for (const char *key : {"Up", "Down", "Home", "End", "Prior", "Next"})
        s.x.PressKey(key);
    EXPECT_TRUE(StaysSilent(*s.program, 200ms)) << "a key answered";
    PressEndKey(s, p);
    ExpectAnswer(s.Finish(), Escape(p) ? "CLOSED" : "OK");
}

class KeysWherever : public ::testing::TestWithParam<Place> {};

TEST_P(KeysWherever, DoWhatTheyDoWithThePointerElsewhere) {
    const Place &p = GetParam();
    Session s(true);
    if (p.spot == Spot::Centre)
        s.x.MovePointer(s.server.Width() / 2, s.server.Height() / 2);

    RemindRequest remind = RemindWithEveryDelay();
    remind.modifiers = ":AUTO";
    remind.autoTime = 600; // a countdown must not answer before the keys do
    remind.message = NumberedLines();

    ActionRequest action;
    action.modifiers = ":PREVIEW:CANCEL:REMIND:AUTO";
    action.autoTime = 600;
    action.remindTime = 60;
    action.maxRemindTime = 500000;
    action.message = NumberedLines();

    switch (p.kind) {
    case Kind::Remind:
        // Reading order: remind, list, ok.
        MainWindowKeys(s, p, remind.Bytes(), {5, 3, 4, 2});
        break;
    case Kind::Action:
        // Reading order: preview, cancel, ok, then remind, list.
        MainWindowKeys(s, p, action.Bytes(), {7, 5, 6, 3});
        break;
    case Kind::Preview:
        PreviewKeys(s, p);
        break;
    case Kind::Progress:
        ProgressKeys(s, p);
        break;
    }
}

// Test names: the window, the place and the key, e.g. RemindMessageReturn.
std::string KeyName(const char *key) {
    std::string k = key;
    if (k == "ctrl+h")
        return "CtrlH";
    if (k == "space")
        return "Space";
    k.erase(std::remove(k.begin(), k.end(), '_'), k.end());
    return k;
}

INSTANTIATE_TEST_SUITE_P(Places, KeysWherever, ::testing::ValuesIn(kPlaces), [](const auto &info) {
    return std::string(KindName(info.param.kind)) + info.param.name + KeyName(info.param.key);
});

} // namespace
