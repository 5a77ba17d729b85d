// The dialogs as a screen reader reads and answers them: the tree served to
// the real AT-SPI registry, buttons and the remind list worked through it,
// and the cases where assistive technology is off or the bus hangs.

#include "tests/accessibility/AtSpi.h"
#include "tests/dialogs/DialogTest.h"

#include <atspi/atspi.h>

#include <memory>

namespace {

// Shared fixture: each test gets its own Session, while the bus is one for the whole process. A
// test calls Start and then Tree, which also sets app; later reads through AwaitTree or Read need
// app to be set.
class AccessibilityTest : public ::testing::Test {
protected:
    // Only the address is kept, so there is nothing to tear down: ProcessAccessibilityBus builds
    // the bus on first use and owns it until exit.
    static void SetUpTestSuite() { bus = &ProcessAccessibilityBus(); }
    static AccessibilityBus *bus;

    // The dialog on a display with a window manager, assistive technology on.
    Program &Start(const std::string &request,
                   std::vector<std::pair<std::string, std::string>> vars = {}) {
        // Added for every test that starts through this helper. A test that needs another session
        // bus calls s.Start directly, as HungSessionBusForcedOn does.
        vars.push_back({"DBUS_SESSION_BUS_ADDRESS", bus->SessionAddress()});
        return s.Start(request, vars);
    }
    // The application's tree once the predicate holds of it.
    A11yNode Tree(const std::function<bool(const A11yNode &)> &pred) {
        // The checks are EXPECT, not ASSERT, because a function that returns a value cannot use
        // the fatal form. After a failure the caller gets an empty tree or the last one read, and
        // goes on with it.
        A11yNode tree;
        // Found by process id, so another application on the shared bus cannot be taken for this
        // one.
        app = AwaitApplication(s.program->Pid());
        EXPECT_TRUE(app) << "the program never registered";
        if (app) {
            EXPECT_TRUE(AwaitTree(app, pred, tree)) << "the tree never became as expected";
        }
        return tree;
    }

    // Room for a dialog at scale 2.
    Session s{true, 2560, 1600};
    // Empty until Tree has found the program; afterwards it is the root from which the tree is
    // read again.
    std::shared_ptr<_AtspiAccessible> app;
};

AccessibilityBus *AccessibilityTest::bus = nullptr;

// Direct children only, in their order, so comparing the result checks both which parts there are
// and how they follow each other.
std::vector<std::string> Roles(const A11yNode &n) {
    std::vector<std::string> roles;
    for (const A11yNode &c : n.children)
        roles.push_back(c.role);
    return roles;
}

// Depth first, with the node itself tested before its children; null when nothing has the focus.
// The result points into the tree of n and must not outlive it.
const A11yNode *Focused(const A11yNode &n) {
    if (n.Has("focused"))
        return &n;
    for (const A11yNode &c : n.children)
        if (const A11yNode *f = Focused(c))
            return f;
    return nullptr;
}

// An empty string means that nothing has the focus, or that the focused node has no name.
std::string FocusedName(const A11yNode &n) {
    const A11yNode *f = Focused(n);
    return f ? f->name : "";
}

TEST_F(AccessibilityTest, RemindShowsItsWholeTree) {
    RemindRequest r;
    r.modifiers = ":AUTO";
    r.autoTime = 600;
    Start(r.Bytes());
    // Once the list has dropped the delays beyond the day the agent allows.
    A11yNode tree = Tree([&](const A11yNode &t) {
        // The window, its active state, the focus and the 12 rows are awaited together, so the
        // checks below do not read a dialog that is still settling.
        const A11yNode *w = WindowNamed(t, r.title);
        const A11yNode *list = t.Find("list");
        return w && w->Has("active") && FocusedName(*w) == "Remind Again" && list &&
               list->children.size() == 12;
    });
    EXPECT_EQ(tree.role, "application");
    EXPECT_EQ(tree.name, "orvui");
    // A11yNode does not hold the toolkit's name, so it is asked of the live object, if there is
    // one.
    if (app) {
        gchar *toolkit = atspi_accessible_get_toolkit_name(app.get(), nullptr);
        EXPECT_STREQ(toolkit, "Xaw");
        g_free(toolkit);
    }
    // Fatal, because the reference to children[0] is taken next.
    ASSERT_EQ(tree.children.size(), 1u);
    const A11yNode &w = tree.children[0];
    EXPECT_EQ(w.role, "dialog");
    EXPECT_EQ(w.name, r.title);
    EXPECT_EQ(w.description, r.message);
    for (const char *state : {"showing", "visible", "active", "enabled"})
        EXPECT_TRUE(w.Has(state)) << state;
    // This order gives the indexes used below: 0 is the message, 1 the countdown, 2 and 3 the
    // buttons, 4 the list.
    EXPECT_EQ(Roles(w), (std::vector<std::string>{"text", "status bar", "push button",
                                                  "push button", "list"}));
    const A11yNode &message = w.children[0];
    EXPECT_TRUE(message.hasText);
    EXPECT_EQ(message.text, r.message);
    EXPECT_TRUE(message.Has("read-only") && message.Has("multi-line") && !message.Has("focusable"));
    const A11yNode &countdown = w.children[1];
    // rfind with position 0 matches only at the very start, so this tests a prefix. The rest of
    // the time changes while the test runs and is left out; 600 seconds are less than an hour, so
    // the leading 00 holds.
    EXPECT_EQ(
        countdown.text.rfind("The 'Remind again' button will automatically activate in 00:", 0), 0u)
        << countdown.text;
    for (int i : {2, 3}) {
        const A11yNode &b = w.children[static_cast<std::size_t>(i)];
        EXPECT_EQ(b.actions, std::vector<std::string>{"click"}) << b.name;
        EXPECT_TRUE(b.Has("focusable") && b.Has("sensitive")) << b.name;
    }
    EXPECT_EQ(w.children[2].name, r.button);
    EXPECT_FALSE(w.children[2].Has("focused"));
    EXPECT_EQ(w.children[3].name, "Remind Again");
    EXPECT_TRUE(w.children[3].Has("focused"));
    const A11yNode &list = w.children[4];
    // The name comes from the target of the label relation, not from the list itself: the list
    // says that the second button labels it.
    EXPECT_EQ(list.labelledBy, std::vector<std::string>{"Remind Again"});
    ASSERT_EQ(list.children.size(), 12u);
    EXPECT_EQ(list.children.front().name, " in 1 minute");
    EXPECT_EQ(list.children.back().name, " in 16 hours");
    // Counted from 0, so this is the eighth delay. It is chosen without anyone touching the list,
    // which is why the RemindAgain click case expects 2 * 3600 = 7200 seconds.
    EXPECT_EQ(SelectedChildIndex(list), 7);
    EXPECT_EQ(list.children[7].name, " in 2 hours");
    EXPECT_TRUE(list.children[7].Has("selected"));
    // What makes it work is loaded: the module and what it needs.
    auto mapped = AccessibilityLibrariesMapped(s.program->Pid());
    // AccessibilityLibrariesMapped returns the fragments of its own table, not file names, so
    // these must be spelled exactly as they are there.
    for (const char *lib : {"orvui-a11y", "libatk-1.0", "libatk-bridge"})
        EXPECT_NE(std::find(mapped.begin(), mapped.end(), lib), mapped.end()) << lib;
    s.x.SendDeleteWindow(s.Main());
    ExpectAnswer(s.Finish(), "CLOSED");
}

// One button to press: request holds the bytes sent to the program, title and button find the node
// in the tree, and answer is what the program must reply.
struct ClickCase : NamedCase {
    std::string request;
    std::string title, button, answer;
};

class ClickThroughAtSpi : public AccessibilityTest,
                          public ::testing::WithParamInterface<ClickCase> {};

// Titles and button names are taken from the same objects as the request bytes, so what is looked
// for always fits what was sent.
std::vector<ClickCase> ClickCases() {
    RemindRequest remind;
    ActionRequest action;
    // The Cancel button is there only on request, and the ActionCancel case needs it.
    action.modifiers = ":CANCEL:REMIND";
    ProgressRequest progress;
    return {
        {{"RemindRunNow"}, remind.Bytes(), remind.title, remind.button, "RUNALL"},
        {{"RemindAgain"}, remind.Bytes(), remind.title, "Remind Again", "REMIND:7200"},
        {{"ActionAccept"}, action.Bytes(), action.title, action.button, "OK"},
        {{"ActionCancel"}, action.Bytes(), action.title, "Cancel", "CANCEL"},
        {{"ProgressHide"}, progress.Bytes(), progress.title, "Hide", "OK"},
    };
}

// The "click" action gives the answer a click gives.
TEST_P(ClickThroughAtSpi, AnswersAsAClick) {
    const ClickCase &c = GetParam();
    Start(c.request);
    // The window's title alone is not enough to wait for: the button is pressed next, so it has to
    // be in the tree as well.
    A11yNode tree = Tree([&](const A11yNode &t) {
        const A11yNode *w = WindowNamed(t, c.title);
        return w && w->Find("push button", c.button);
    });
    const A11yNode *button = tree.Find("push button", c.button);
    ASSERT_TRUE(button);
    EXPECT_TRUE(DoAction(*button));
    ExpectAnswer(s.Finish(), c.answer);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ClickThroughAtSpi, ::testing::ValuesIn(ClickCases()), CaseName());

// A delay chosen through AtkSelection is the one the remind answer gives.
TEST_F(AccessibilityTest, ListSelectionIsAnswered) {
    RemindRequest r;
    Start(r.Bytes());
    // One list item is enough as a sign that the list has been filled and its rows can be read.
    A11yNode tree = Tree([](const A11yNode &t) { return t.Find("list item") != nullptr; });
    const A11yNode *list = tree.Find("list");
    ASSERT_TRUE(list);
    // Ties the row to its delay: 5 minutes are 5 * 60 = 300 seconds, the number in the final
    // answer.
    ASSERT_EQ(list->children[1].name, " in 5 minutes");
    EXPECT_TRUE(SelectChild(*list, 1));
    EXPECT_EQ(SelectedChildIndex(*list), 1);
    // A node keeps the states it had when it was read, so a new tree is needed to see the changed
    // selection. The assignment replaces the nodes that list pointed to, hence the second lookup.
    tree = Read(app);
    list = tree.Find("list");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->children[1].Has("selected"));
    EXPECT_FALSE(list->children[7].Has("selected"));
    // A row that is not there is refused, and the choice stays.
    EXPECT_FALSE(SelectChild(*list, 40));
    // SelectedChildIndex asks the live object, so the refused call can be checked without reading
    // the tree again.
    EXPECT_EQ(SelectedChildIndex(*list), 1);
    ASSERT_TRUE(tree.Find("push button", "Remind Again"));
    EXPECT_TRUE(DoAction(*tree.Find("push button", "Remind Again")));
    ExpectAnswer(s.Finish(), "REMIND:300");
}

// The preview opens as a second window; its button is refused while it is open.
TEST_F(AccessibilityTest, PreviewWindowAndInsensitiveButton) {
    ActionRequest r;
    r.modifiers = ":PREVIEW:CANCEL";
    Start(r.Bytes());
    A11yNode tree = Tree(
        [](const A11yNode &t) { return t.Find("push button", "Preview Action...") != nullptr; });
    ASSERT_TRUE(tree.Find("push button", "Preview Action..."));
    EXPECT_TRUE(DoAction(*tree.Find("push button", "Preview Action...")));
    // Each round overwrites tree, so pointers found in it before this call are no longer good and
    // every node is looked up anew afterwards.
    ASSERT_TRUE(AwaitTree(
        app,
        [](const A11yNode &t) { return t.children.size() == 2 && t.Find("push button", "Hide"); },
        tree));
    // The main dialog stays at index 0, and the window opened later follows it.
    const A11yNode &preview = tree.children[1];
    EXPECT_EQ(preview.role, "dialog");
    EXPECT_EQ(preview.name, r.title);
    EXPECT_EQ(preview.description, r.preview);
    EXPECT_EQ(Roles(preview), (std::vector<std::string>{"text", "push button"}));
    EXPECT_EQ(preview.children[0].text, r.preview);
    const A11yNode *previewButton = tree.children[0].Find("push button", "Preview Action...");
    ASSERT_TRUE(previewButton);
    EXPECT_FALSE(previewButton->Has("sensitive"));
    EXPECT_TRUE(DoAction(*preview.Find("push button", "Hide")));
    // Hiding has two effects, the window leaving the tree and the button becoming sensitive again.
    // They are awaited as one condition, so a tree that shows only the first does not end the
    // wait.
    ASSERT_TRUE(AwaitTree(
        app,
        [](const A11yNode &t) {
            const A11yNode *b = t.Find("push button", "Preview Action...");
            return t.children.size() == 1 && b && b->Has("sensitive");
        },
        tree));
    // The main dialog must still take an action and answer after the preview has come and gone.
    EXPECT_TRUE(DoAction(*tree.Find("push button", "Cancel")));
    ExpectAnswer(s.Finish(), "CANCEL");
}

// The title goes in as titleBytes and must come back as titleUtf8. In the Latin-1 case the ü is
// the single byte fc in the request and the two bytes c3 bc in the tree; in a UTF-8 locale both
// are the same.
struct LocaleCase : NamedCase {
    std::string locale;
    std::string titleBytes; // as the agent writes it in that locale
    std::string titleUtf8;
    bool xlate;
    // In tree order. The remind button has to be last, since the test takes the last entry as the
    // label of the list.
    std::vector<std::string> buttons;
};

class LocaleThroughAtSpi : public AccessibilityTest,
                           public ::testing::WithParamInterface<LocaleCase> {};

// Names and texts reach the screen reader in UTF-8 as the dialog draws them.
TEST_P(LocaleThroughAtSpi, NamesAreTheDrawnTexts) {
    const LocaleCase &c = GetParam();
    ActionRequest r;
    r.modifiers = ":PREVIEW:CANCEL:REMIND";
    r.title = c.titleBytes;
    // This label is part of the request, so it is expected unchanged whether or not the other
    // labels are translated.
    r.button = "Installieren";
    // The locale alone does not translate the labels: Latin1Title runs in a German locale without
    // ":XLATE" and expects the English ones.
    if (c.xlate) {
        r.modifiers += ":XLATE";
        r.xlatePath = std::string(ORV_SOURCE_DIR) + "/xlat";
    }
    Start(r.Bytes(), {{"LC_ALL", c.locale}});
    // The number of buttons is awaited along with the title, so the labels are not collected while
    // some are still to come.
    A11yNode tree = Tree([&](const A11yNode &t) {
        return WindowNamed(t, c.titleUtf8) && t.FindAll("push button").size() == c.buttons.size();
    });
    const A11yNode *w = WindowNamed(tree, c.titleUtf8);
    ASSERT_TRUE(w);
    std::vector<std::string> buttons;
    for (const A11yNode *b : w->FindAll("push button"))
        buttons.push_back(b->name);
    EXPECT_EQ(buttons, c.buttons);
    const A11yNode *list = w->Find("list");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->labelledBy, std::vector<std::string>{c.buttons.back()});
    s.x.SendDeleteWindow(s.Main());
    ExpectAnswer(s.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleThroughAtSpi,
    ::testing::Values(LocaleCase{{"GermanXlate"},
                                 "de_DE.UTF-8",
                                 "Sicherheitsupdates f\xc3\xbcr Ihren Computer",
                                 "Sicherheitsupdates f\xc3\xbcr Ihren Computer",
                                 true,
                                 {"Installieren", "Aktionsvorschau...", "Abbrechen",
                                  "Erneut erinnern"}},
                      LocaleCase{{"Latin1Title"},
                                 "de_DE.ISO-8859-1",
                                 "Sicherheitsupdates f\xfcr Ihren Computer",
                                 "Sicherheitsupdates f\xc3\xbcr Ihren Computer",
                                 false,
                                 {"Installieren", "Preview Action...", "Cancel", "Remind Again"}}),
    CaseName());

// The focus that Tab and the arrows move is the focus assistive technology sees.
TEST_F(AccessibilityTest, FocusFollowsTheKeyboard) {
    RemindRequest r;
    Start(r.Bytes());
    A11yNode tree = Tree([](const A11yNode &t) { return FocusedName(t) == "Remind Again"; });
    EXPECT_EQ(FocusedName(tree), "Remind Again");
    Window shell = s.Main();
    // The window needs the input focus before the first key is sent, so that the keys below go to
    // this dialog.
    ASSERT_TRUE(s.x.Focus(shell));
    // Past the first second, when keys start to count.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // A key press shows in the tree only after a while, so each step waits up to 5 seconds for the
    // name. The next key is sent only after this wait, so one step cannot run into the next. A
    // miss is reported with both names and the test goes on.
    auto focusBecomes = [&](const std::string &name) {
        A11yNode t;
        bool ok = AwaitTree(
            app, [&](const A11yNode &n) { return FocusedName(n) == name; }, t,
            std::chrono::seconds(5));
        EXPECT_TRUE(ok) << "focus on '" << FocusedName(t) << "', wanted '" << name << "'";
    };
    s.x.PressKey("Tab");
    focusBecomes(" in 2 hours"); // the list: its chosen row
    s.x.PressKey("Down");
    focusBecomes(" in 4 hours");
    s.x.PressKey("Tab");
    focusBecomes(r.button);
    // With true as second argument the Tab goes backwards, from the first button to the list,
    // which must still have the row chosen before it was left.
    s.x.PressKey("Tab", true);
    focusBecomes(" in 4 hours");
    // Return on the list answers with the chosen row: 4 * 3600 = 14400 seconds.
    s.x.PressKey("Return");
    ExpectAnswer(s.Finish(), "REMIND:14400");
}

// Switched on while the dialog waits (a screen reader or a magnifier started
// then): until then nothing of assistive technology is loaded; then the
// dialog joins the tree with the focus where the keyboard left it, and
// answers through it.
TEST_F(AccessibilityTest, SwitchedOnWhileTheDialogWaits) {
    // Comes before Start, so that the program finds accessibility off when it comes up. The bus
    // outlives this test and so does its setting: the SetEnabled(true) below is also the state
    // that later tests start from.
    ASSERT_TRUE(bus->SetEnabled(false));
    RemindRequest r;
    Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    // A fatal failure inside a helper only leaves the helper; the wrapper makes it end the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    s.x.PressKey("Tab");
    // There is no accessible tree yet to ask for the focus, so it is checked with FramedAlone on
    // the window itself.
    ASSERT_TRUE(FramedAlone(s, shell, 3)) << "the list did not take the focus";
    // Read after the keyboard has been used and before the switch, so the empty list covers both
    // the start and the Tab.
    EXPECT_EQ(AccessibilityLibrariesMapped(s.program->Pid()), std::vector<std::string>{});
    ASSERT_TRUE(bus->SetEnabled(true));
    // At the start the focus is on the "Remind Again" button. Finding it on the list's row shows
    // that the new tree took over the present focus and not the initial one.
    A11yNode tree = Tree([&](const A11yNode &t) {
        const A11yNode *w = WindowNamed(t, r.title);
        return w && FocusedName(*w) == " in 2 hours";
    });
    const A11yNode *window = WindowNamed(tree, r.title);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->description, r.message);
    const A11yNode *run = window->Find("push button", r.button);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(DoAction(*run));
    ExpectAnswer(s.Finish(), "RUNALL");
}

// One message to be laid out. The defaults stand for scale 1, a window left where it is and text
// running left to right, so a case gives only what differs.
struct DrawnLines : NamedCase {
    const char *locale;
    std::string message; // long enough to wrap, with no line break of its own
    const char *scale = "1";
    bool moved = false; // the person moves the window before it is read
    bool rightToLeft = false;
};

class LinesAsDrawn : public AccessibilityTest, public ::testing::WithParamInterface<DrawnLines> {};

// Read line by line, the message gives the lines as the widget wraps them,
// and each line's extents are where its ink is drawn.
TEST_P(LinesAsDrawn, LineByLineReadingFollowsTheWrapping) {
    RemindRequest r;
    r.message = GetParam().message;
    Start(r.Bytes(), {{"LC_ALL", GetParam().locale}, {"ORVUI_SCALE", GetParam().scale}});
    A11yNode tree = Tree([&](const A11yNode &t) { return WindowNamed(t, r.title) != nullptr; });

    const A11yNode *w = WindowNamed(tree, r.title);
    ASSERT_NE(w, nullptr);
    const A11yNode *message = w->Find("text");
    ASSERT_NE(message, nullptr);
    AtspiText *text = atspi_accessible_get_text_iface(message->object.get());
    ASSERT_NE(text, nullptr);
    // AT-SPI counts characters, not bytes, so the offsets below must not be used as indexes into
    // the UTF-8 message.
    gint count = atspi_text_get_character_count(text, nullptr);
    if (GetParam().moved) {
        // Read where it stood, then moved: what is read next is where it stands.
        g_free(atspi_text_get_character_extents(text, 0, ATSPI_COORD_TYPE_SCREEN, nullptr));
        ASSERT_TRUE(s.x.MoveTo(s.Main(), 40, 700));
    }
    // top is counted from the upper edge of the text window, not of the screen, so that it can be
    // compared with rows of the ink. A box at y 250 in a window at rootY 200 gives 50.
    struct Line {
        gint start, end;
        std::string content;
        int top, height;
    };
    std::vector<Line> lines;
    Window shell = s.Main();
    Window textWindow = s.x.Widgets(shell).at(0);
    // Taken after the move: with the earlier position, each top would be off by the distance the
    // window was moved.
    Geometry g = s.x.Geom(textWindow);
    for (gint at = 0; at < count;) {
        AtspiTextRange *range =
            atspi_text_get_text_at_offset(text, at, ATSPI_TEXT_BOUNDARY_LINE_START, nullptr);
        ASSERT_NE(range, nullptr);
        // The box of the first character stands for the whole line: its y and height give the rows
        // the line takes up.
        AtspiRect *box = atspi_text_get_character_extents(text, range->start_offset,
                                                          ATSPI_COORD_TYPE_SCREEN, nullptr);
        ASSERT_NE(box, nullptr);
        // The content is copied into a std::string here, so the range can be freed below.
        lines.push_back({range->start_offset, range->end_offset, range->content, box->y - g.rootY,
                         box->height});
        g_free(box);
        gint next = range->end_offset;
        g_free(range->content);
        g_free(range);
        // A range that ends where it was asked for would keep this loop running forever.
        ASSERT_GT(next, at) << "no progress at " << at;
        at = next;
    }
    g_object_unref(text);
    ASSERT_GE(lines.size(), 3u) << "the message should wrap";
    // Joined again, the pieces must give exactly the message, with nothing lost, doubled or added
    // where the lines break.
    std::string joined;
    for (const Line &l : lines)
        joined += l.content;
    EXPECT_EQ(joined, r.message);
    // The last line is left out: it ends with the text, not at a wrap, and has no line below it.
    // The bound is written as i + 1 so that it cannot wrap around for an empty vector.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].content.back(), ' ') << "line " << i << " breaks inside a word";
        EXPECT_GT(lines[i + 1].top, lines[i].top);
    }
    // Right of the scroll bar, each line's rows hold ink and no ink lies outside them.
    // Beside the scroll bar, on whichever side it is.
    int left = 0, right = g.width;
    // A bar that starts past the middle limits the text on the right; any other limits it on the
    // left, where its width and both borders count. A bar at x 0 that is 14 wide with a border of
    // 1 gives left = 0 + 14 + 2 = 16.
    for (Window child : s.x.Children(textWindow)) {
        Geometry bar = s.x.Geom(child);
        if (bar.x > g.width / 2)
            right = bar.x;
        else
            left = std::max(left, bar.x + bar.width + 2 * bar.border);
    }
    // The strip leaves the scroll bar out, because its pixels would count as ink in rows that hold
    // no text.
    Ink ink = s.x.InkOf(textWindow, left, 0, right - left, g.height);
    if (GetParam().rightToLeft) {
        // The first character is drawn at the right, the next one left of it.
        AtspiRect *first =
            atspi_text_get_character_extents(text, 0, ATSPI_COORD_TYPE_SCREEN, nullptr);
        AtspiRect *second =
            atspi_text_get_character_extents(text, 1, ATSPI_COORD_TYPE_SCREEN, nullptr);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_GT(first->x, second->x);
        EXPECT_GT(first->x - g.rootX, (left + right) / 2) << "the first line starts at the left";
        g_free(first);
        g_free(second);
    }
    ASSERT_FALSE(ink.Empty());
    // The ink picture starts at row ink.y of the window, so the row is shifted first: with ink.y
    // 6, window row 10 is ink row 4. Rows above or below the picture hold no ink. The bits lie row
    // after row, ink.width to each.
    auto inkInRow = [&](int row) {
        int r0 = row - ink.y;
        if (r0 < 0 || r0 >= ink.height)
            return false;
        for (int x = 0; x < ink.width; ++x)
            if (ink.bits[static_cast<std::size_t>(r0 * ink.width + x)])
                return true;
        return false;
    };
    // One entry for each window row, set when some line claims that row, so the last loop can find
    // ink that no line accounts for.
    std::vector<bool> covered(static_cast<std::size_t>(g.height), false);
    for (const Line &l : lines) {
        bool any = false;
        // Rows below the window are not visited. Rows above its top have no entry in covered and
        // are not marked there.
        for (int y = l.top; y < l.top + l.height && y < g.height; ++y) {
            if (y >= 0)
                covered[static_cast<std::size_t>(y)] = true;
            any = any || inkInRow(y);
        }
        // A line the window cuts off at its bottom may show only its blank top.
        if (l.top + l.height <= g.height) {
            EXPECT_TRUE(any) << "no ink where line '" << l.content << "' is said to be, " << l.top
                             << "+" << l.height << " of " << g.height;
        }
    }
    // The check the other way round: an extent that is too short, or in the wrong place, leaves
    // ink in a row that nobody claimed.
    for (int y = 0; y < g.height; ++y)
        EXPECT_FALSE(inkInRow(y) && !covered[static_cast<std::size_t>(y)])
            << "ink in row " << y << " belongs to no line";
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

const std::string kWrappedMessage =
    "Your administrator has scheduled several updates for this computer, among them a new "
    "version of the web browser and of the office suite. Run them now, or choose when to be "
    "reminded: the list beside the button offers delays from one minute to five days.";

// The Utf8 text has characters of two bytes (ü) and three (–), so offsets counted in bytes would
// give wrong lines. The Hebrew text holds "72 MB", which runs left to right inside text that runs
// the other way.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinesAsDrawn,
    ::testing::Values(
        DrawnLines{{"C"}, "C", kWrappedMessage},
        DrawnLines{{"Utf8"},
                   "de_DE.UTF-8",
                   "Ihr Administrator hat mehrere Aktualisierungen für diesen Computer geplant, "
                   "darunter eine neue Version des Browsers – Größe 72 MB – und des Büropakets. "
                   "Führen Sie sie jetzt aus, oder wählen Sie, wann Sie erinnert werden möchten: "
                   "die Liste bietet Fristen von einer Minute bis zu fünf Tagen."},
        DrawnLines{{"Scale2"}, "C", kWrappedMessage, "2"},
        DrawnLines{{"Moved"}, "C", kWrappedMessage, "1", true},
        DrawnLines{{"Hebrew"},
                   "he_IL.UTF-8",
                   "מנהל המערכת תזמן כמה עדכונים למחשב זה, ביניהם גרסה חדשה של הדפדפן ושל "
                   "חבילת המשרד בגודל 72 MB. הפעל אותם עכשיו, או בחר מתי להזכיר לך: הרשימה שליד "
                   "הכפתור מציעה המתנה של דקה אחת עד חמישה ימים, ואפשר לבחור כל אחת מהן. אם לא "
                   "תבחר דבר, העדכונים יופעלו מעצמם בסוף הזמן שנקבע, והמחשב יופעל מחדש בלילה.",
                   "1",
                   false,
                   true}),
    CaseName());

// A function instead of ready values: the parameters are built when the tests are registered, even
// if a filter leaves these cases out, and the buses are to be started only when a case runs.
struct OffCase : NamedCase {
    std::function<std::vector<std::pair<std::string, std::string>>()> vars;
};

// Not derived from AccessibilityTest, so these cases do not start the process-wide bus and each
// brings its own environment.
class AccessibilityOff : public ::testing::TestWithParam<OffCase> {};

// Off: the dialog works as ever and no library of assistive technology is loaded.
TEST_P(AccessibilityOff, MapsNoLibrary) {
    Session s(true);
    RemindRequest r;
    // D-Bus clients may look for a session bus in the runtime directory. An empty one keeps the
    // program away from the bus of the person running the tests.
    TempDir runtime;
    auto vars = GetParam().vars();
    vars.push_back({"XDG_RUNTIME_DIR", runtime.Path()});
    Program &p = s.Start(r.Bytes(), vars);
    Window shell = s.Main();
    ASSERT_NE(shell, 0u);
    // Read only once the window is there; before that, an empty list would say little.
    EXPECT_EQ(AccessibilityLibrariesMapped(p.Pid()), std::vector<std::string>{});
    auto widgets = s.x.Widgets(shell);
    ASSERT_GE(widgets.size(), 2u);
    s.x.Click(widgets[1]); // "Run now"
    ExpectAnswer(s.Finish(), "RUNALL");
}

// One bus of each kind, started when first asked for and then shared, since each one costs a
// daemon and the enabled kind a launcher too. The statics keep them until exit. They are not
// passed to UseAccessibilityBus, because these cases read no tree.
std::shared_ptr<AccessibilityBus> SharedBus(bool accessibility) {
    static std::shared_ptr<AccessibilityBus> with, without;
    auto &b = accessibility ? with : without;
    if (!b)
        b = std::make_shared<AccessibilityBus>(accessibility);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccessibilityOff,
    ::testing::Values(
        OffCase{{"NoSessionBus"},
                [] {
                    // Nothing listens at this path, so connecting fails instead of hanging.
                    return std::vector<std::pair<std::string, std::string>>{
                        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}};
                }},
        OffCase{{"AccessibilityNotEnabled"},
                [] {
                    // The session bus works, but its constructor returned before starting the
                    // accessibility launcher.
                    return std::vector<std::pair<std::string, std::string>>{
                        {"DBUS_SESSION_BUS_ADDRESS", SharedBus(false)->SessionAddress()}};
                }},
        OffCase{{"NoAtBridge"},
                [] {
                    // NO_AT_BRIDGE has to win over both the enabled bus and GNOME_ACCESSIBILITY,
                    // which ask for the opposite.
                    return std::vector<std::pair<std::string, std::string>>{
                        {"DBUS_SESSION_BUS_ADDRESS", SharedBus(true)->SessionAddress()},
                        {"NO_AT_BRIDGE", "1"},
                        {"GNOME_ACCESSIBILITY", "1"}};
                }},
        OffCase{{"HungAccessibilityBus"},
                [] {
                    // Static because the lambda hands out only the address: the socket has to go
                    // on listening after it returns, while the program runs.
                    static HungBus hung;
                    return std::vector<std::pair<std::string, std::string>>{
                        {"DBUS_SESSION_BUS_ADDRESS", SharedBus(false)->SessionAddress()},
                        {"GNOME_ACCESSIBILITY", "1"},
                        {"AT_SPI_BUS_ADDRESS", hung.Address()}};
                }},
        OffCase{{"HungSessionBus"},
                [] {
                    // Here the session bus itself takes the connection and stays silent, and no
                    // variable forces accessibility on.
                    static HungBus hung;
                    return std::vector<std::pair<std::string, std::string>>{
                        {"DBUS_SESSION_BUS_ADDRESS", hung.Address()}};
                }}),
    CaseName());

// A session bus that takes the connection and never answers: with
// GNOME_ACCESSIBILITY=1 and the accessibility bus named, the tree is still
// served and answered, and nothing waits for the hung bus.
TEST_F(AccessibilityTest, HungSessionBusForcedOn) {
    HungBus hung;
    RemindRequest r;
    auto started = Clock::now();
    // Goes to the session directly, because the fixture's Start would add the address of the
    // working session bus.
    s.Start(r.Bytes(), {{"DBUS_SESSION_BUS_ADDRESS", hung.Address()},
                        {"GNOME_ACCESSIBILITY", "1"},
                        {"AT_SPI_BUS_ADDRESS", bus->AccessibilityAddress()}});
    ASSERT_NE(s.Main(), 0u);
    // Below the 25 s a D-Bus call waits by default, far above a loaded start.
    EXPECT_LT(SecondsSince(started), 15.0);
    A11yNode tree = Tree([&](const A11yNode &t) { return t.Find("push button", r.button); });
    ASSERT_TRUE(tree.Find("push button", r.button));
    EXPECT_TRUE(DoAction(*tree.Find("push button", r.button)));
    ExpectAnswer(s.Finish(), "RUNALL");
}

} // namespace
