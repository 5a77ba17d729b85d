// Orca 43, end to end: what it says when the dialogs appear and the keyboard
// moves through them, read from its own log of what it speaks.

#include "tests/accessibility/AtSpi.h"
#include "tests/dialogs/DialogTest.h"

namespace {

std::string Said(Orca &orca) {
    std::string all;
    for (const std::string &s : orca.Speech())
        all += "  '" + s + "'\n";
    return all;
}

class OrcaTest : public ::testing::Test {
protected:
    Session s{true};
    AccessibilityBus bus{true, s.server.Name()};
    Orca orca{s.server.Name(), bus};

    void SetUp() override {
        ASSERT_TRUE(orca.AwaitSpeech("Screen reader on", 0, std::chrono::seconds(60)))
            << "Orca did not start:\n"
            << orca.Log().substr(0, 4000);
    }
    // ORCA_LOG names a file for Orca's whole log.
    void TearDown() override {
        if (getenv("ORCA_LOG"))
            if (FILE *f = fopen(getenv("ORCA_LOG"), "w")) {
                fputs(orca.Log().c_str(), f);
                fclose(f);
            }
    }
    Program &Start(const std::string &request) {
        return s.Start(request, {{"DBUS_SESSION_BUS_ADDRESS", bus.SessionAddress()}});
    }
};

// When REMIND appears Orca names the window, its message and the focused
// button; the keyboard then moves what it names.
TEST_F(OrcaTest, RemindAppears) {
    RemindRequest r;
    r.modifiers = ":AUTO";
    r.autoTime = 600;
    Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u);
    EXPECT_TRUE(orca.AwaitSpeech(r.title + " dialog " + r.message)) << Said(orca);
    EXPECT_TRUE(orca.AwaitSpeech("Remind Again push button")) << Said(orca);
    // The countdown ticks on without a word.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    for (const std::string &said : orca.Speech())
        EXPECT_EQ(said.find("automatically activate"), std::string::npos) << said;
    // Tab names the list's chosen delay, Down the next one, Tab the next button.
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    std::size_t before = orca.Speech().size();
    s.x.PressKey("Tab");
    EXPECT_TRUE(orca.AwaitSpeech(" in 2 hours", before)) << Said(orca);
    before = orca.Speech().size();
    s.x.PressKey("Down");
    EXPECT_TRUE(orca.AwaitSpeech(" in 4 hours", before)) << Said(orca);
    before = orca.Speech().size();
    s.x.PressKey("Tab");
    EXPECT_TRUE(orca.AwaitSpeech(r.button + " push button", before)) << Said(orca);
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

// A right-to-left message is read as sent, in its own locale: Hebrew and Arabic.
struct RightToLeft {
    const char *name, *locale;
    std::string title, message, button;
};

class OrcaRightToLeft : public OrcaTest, public ::testing::WithParamInterface<RightToLeft> {};

TEST_P(OrcaRightToLeft, TheMessageAndTheButtonAreRead) {
    const RightToLeft &c = GetParam();
    RemindRequest r;
    r.title = c.title;
    r.message = c.message;
    r.button = c.button;
    s.Start(r.Bytes(), {{"DBUS_SESSION_BUS_ADDRESS", bus.SessionAddress()},
                        {"LC_ALL", c.locale},
                        {"LANG", c.locale}});
    Window shell = s.Main();
    ASSERT_NE(shell, 0u);
    EXPECT_TRUE(orca.AwaitSpeech(r.title + " dialog " + r.message)) << Said(orca);
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    // Mirrored, the order is the same: the list, then the accepting button.
    s.x.PressKey("Tab");
    std::size_t before = orca.Speech().size();
    s.x.PressKey("Tab");
    EXPECT_TRUE(orca.AwaitSpeech(r.button + " push button", before)) << Said(orca);
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, OrcaRightToLeft,
    ::testing::Values(RightToLeft{"Hebrew", "he_IL.UTF-8", "עדכוני תוכנה",
                                  "מנהל המערכת תזמן עדכונים למחשב זה.", "הפעל עכשיו"},
                      RightToLeft{"Arabic", "ar_EG.UTF-8", "تحديثات البرامج",
                                  "قام المسؤول بجدولة تحديثات لهذا الكمبيوتر.", "تشغيل الآن"}),
    [](const auto &info) { return std::string(info.param.name); });

// The preview window, opened with a click, is read with its text and its button.
TEST_F(OrcaTest, PreviewWindowIsRead) {
    ActionRequest r;
    r.modifiers = ":PREVIEW:CANCEL";
    Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u);
    EXPECT_TRUE(orca.AwaitSpeech(r.title + " dialog " + r.message)) << Said(orca);
    EXPECT_TRUE(orca.AwaitSpeech("Cancel push button")) << Said(orca);
    auto widgets = s.x.Widgets(shell); // text, accept, preview, cancel
    ASSERT_EQ(widgets.size(), 4u);
    std::size_t before = orca.Speech().size();
    s.x.Click(widgets[2]);
    ASSERT_NE(s.Preview(), 0u) << "the preview did not open";
    EXPECT_TRUE(orca.AwaitSpeech(r.title + " dialog Package firefox-esr 128.3", before))
        << Said(orca);
    EXPECT_TRUE(orca.AwaitSpeech("Hide push button", before)) << Said(orca);
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

// A person who starts the screen reader while a dialog waits: the dialog joins
// once accessibility is switched on, and Orca, started then, names what Tab
// moves the keyboard to.
TEST(OrcaLate, StartedWhileTheDialogWaits) {
    Session s(true);
    AccessibilityBus bus(true, s.server.Name());
    ASSERT_TRUE(bus.SetEnabled(false));
    RemindRequest r;
    s.Start(r.Bytes(), {{"DBUS_SESSION_BUS_ADDRESS", bus.SessionAddress()}});
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    ASSERT_TRUE(bus.SetEnabled(true));
    Orca orca(s.server.Name(), bus);
    ASSERT_TRUE(orca.AwaitSpeech("Screen reader on", 0, std::chrono::seconds(60)))
        << "Orca did not start:\n"
        << orca.Log().substr(0, 4000);
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard(s, shell));
    std::size_t before = orca.Speech().size();
    s.x.PressKey("Tab");
    EXPECT_TRUE(orca.AwaitSpeech(" in 2 hours", before)) << Said(orca);
    before = orca.Speech().size();
    s.x.PressKey("Tab");
    EXPECT_TRUE(orca.AwaitSpeech(r.button + " push button", before)) << Said(orca);
    if (getenv("ORCA_LOG"))
        if (FILE *f = fopen(getenv("ORCA_LOG"), "w")) {
            fputs(orca.Log().c_str(), f);
            fclose(f);
        }
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

} // namespace
