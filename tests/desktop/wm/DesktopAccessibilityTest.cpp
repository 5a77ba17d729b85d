// The dialogs read and answered through the real AT-SPI registry under the
// big desktops' window managers, with assistive technology on.
#include "tests/accessibility/AtSpi.h"
#include "tests/dialogs/DialogTest.h"

namespace {

const A11yNode *FocusedIn(const A11yNode &n) {
    if (n.Has("focused"))
        return &n;
    for (const A11yNode &c : n.children)
        if (const A11yNode *f = FocusedIn(c))
            return f;
    return nullptr;
}

class DesktopAccessibility : public ::testing::TestWithParam<std::string> {};

// The whole tree with the keyboard where the window manager put it, and a
// button pressed through AT-SPI answering as a click does.
TEST_P(DesktopAccessibility, TreeAndAButtonPressedThroughIt) {
    Session s(GetParam(), 1280, 800);
    RemindRequest r;
    s.Start(r.Bytes(), {{"DBUS_SESSION_BUS_ADDRESS", ProcessAccessibilityBus().SessionAddress()}});
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto app = AwaitApplication(s.program->Pid());
    ASSERT_TRUE(app) << "the program never registered";
    A11yNode tree;
    ASSERT_TRUE(AwaitTree(
        app,
        [&](const A11yNode &t) {
            const A11yNode *w = WindowNamed(t, r.title);
            const A11yNode *f = w ? FocusedIn(*w) : nullptr;
            return w && w->Has("active") && f && f->name == "Remind Again";
        },
        tree))
        << "the window never became active with the focus on Remind Again";
    const A11yNode *w = WindowNamed(tree, r.title);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->role, "dialog");
    EXPECT_EQ(w->description, r.message);
    const A11yNode *run = w->Find("push button", r.button);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(DoAction(*run));
    ExpectAnswer(s.Finish(), "RUNALL");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, DesktopAccessibility,
                         ::testing::Values("kwin_x11", "gnome_shell"),
                         [](const auto &info) { return info.param; });

} // namespace
