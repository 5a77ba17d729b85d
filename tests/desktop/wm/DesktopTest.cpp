// The dialogs as users meet them: a window manager runs, a large window with
// the keyboard is already open, and the screen is two 1920x1080 monitors side
// by side. Each window manager gets one server for all its cases.
//
// ORV_DESKTOP_SHOTS=<dir> also saves a picture of the left monitor per
// window manager, and every run prints one row of the desktop table.
#include "DialogTest.h"

#include "tests/support/BusSupport.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>

namespace {

const int kMonitorWidth = 1920, kMonitorHeight = 1080;
// Where a person would still be working: on the busy window, away from the dialog.
const int kPointerOffset = 300;
// A key guard may ignore keys for a moment after the dialog maps.
const auto kKeyGuard = 1200ms;

// mutter, and GNOME Shell on it, take their monitors from the RandR outputs
// alone, and Xvfb has one: to them the split screen is one monitor, and they
// centre every dialog on it whatever position the dialog asks for.
bool SeesSplitMonitors(const std::string &wm) {
    return wm != "mutter" && wm != "gnome_shell";
}

struct Placed {
    int dx = 0, dy = 0;  // frame centre minus the expected centre
    bool inside = false; // within the monitor
};

// The frame, with the window manager's decoration, against the monitor.
Placed PlacementOn(XClient &x, Window shell, int monitor, bool splitSeen) {
    Geometry f = x.Geom(x.Frame(shell));
    int width = f.width + 2 * f.border, height = f.height + 2 * f.border;
    int left = monitor * kMonitorWidth;
    int centreX = splitSeen ? left + kMonitorWidth / 2 : kMonitorWidth;
    Placed p;
    p.dx = f.x + width / 2 - centreX;
    p.dy = f.y + height / 2 - kMonitorHeight / 2;
    p.inside = f.x >= left && f.x + width <= left + kMonitorWidth;
    return p;
}

// Where ORV_DESKTOP_SHOTS asks pictures to go, or empty.
std::string ShotFile(const std::string &name) {
    const char *dir = getenv("ORV_DESKTOP_SHOTS");
    return dir && *dir ? std::string(dir) + "/desktop-" + name + ".png" : "";
}

// One monitor's worth around the dialog: the left monitor, or the middle of
// the screen where the window manager sees one monitor only.
void Screenshot(const XServer &server, const std::string &wm) {
    std::string file = ShotFile(wm);
    if (file.empty())
        return;
    std::string left = SeesSplitMonitors(wm) ? "0" : std::to_string(kMonitorWidth / 2);
    RunTool({"import", "-window", "root", "-crop", "1920x1080+" + left + "+0", "+repage", file},
            server.Name());
}

class Desktop : public ::testing::TestWithParam<std::string> {};

// A quiet dialog may stand above other windows only on a monitor the
// full-screen window leaves free (the left one here).
bool PlacedBesideFullScreen(Session &s, Window shell) {
    Geometry f = s.x.Geom(s.x.Frame(shell));
    return f.x >= kMonitorWidth;
}

TEST_P(Desktop, ProgressOpensOnTopFocusedAndOnThePointersMonitor) {
    const std::string wm = GetParam();
    const bool ewmh = WindowManager::Ewmh(wm);
    const bool split = SeesSplitMonitors(wm);
    Session s(wm, 2 * kMonitorWidth, kMonitorHeight, 2);
    Window busy = s.x.OpenBusyWindow(40, 40, kMonitorWidth - 80, kMonitorHeight - 80);
    ASSERT_NE(busy, 0u);
    // Without EWMH the keyboard follows the pointer.
    s.x.MovePointer(kPointerOffset, kPointerOffset);
    if (ewmh)
        s.x.Activate(busy);
    ASSERT_TRUE(s.x.WaitFor([&] { return s.x.HasFocus(busy); }))
        << wm << " never gave the keyboard to the busy window";
    const int busyWidth = s.x.Geom(busy).width;

    // Left monitor, where the pointer and the user's work are.
    s.Start(ProgressRequest{}.Bytes());
    Window shell = s.Main("ORVProgress");
    ASSERT_NE(shell, 0u) << s.Finish();
    const Geometry asked = s.x.Geom(shell);
    bool onTop = s.x.IsAbove(shell, busy);
    EXPECT_TRUE(onTop) << "the dialog opened beneath the busy window";
    bool focused =
        s.x.WaitFor([&] { return s.x.HasFocus(shell); }, ewmh ? kEventBound : 3s, s.program.get());
    if (ewmh) {
        EXPECT_TRUE(focused) << wm << " did not act on the activation request";
    } else {
        EXPECT_FALSE(focused);
        EXPECT_TRUE(s.x.WaitFor([&] { return s.x.Urgent(shell); }, kEventBound, s.program.get()))
            << "a dialog without the keyboard must ask for attention";
        Geometry g = s.x.Geom(shell);
        s.x.MovePointer(g.rootX + g.width / 2, g.rootY + 5);
        ASSERT_TRUE(s.x.WaitFor([&] { return s.x.HasFocus(shell); }, kEventBound, s.program.get()));
        EXPECT_TRUE(s.x.WaitFor([&] { return !s.x.Urgent(shell); }, kEventBound, s.program.get()))
            << "the flag stays after the user came to the dialog";
    }
    // The guard counts from the keyboard's arrival.
    auto keyboard = Clock::now();
    Placed left = PlacementOn(s.x, shell, 0, split);
    EXPECT_LE(std::abs(left.dx), 40);
    EXPECT_LE(std::abs(left.dy), 40);
    EXPECT_TRUE(left.inside || !split) << "the frame straddles the seam";
    // Tiled, the dialog would be stretched and the busy window halved.
    EXPECT_EQ(s.x.Geom(shell).width, asked.width);
    EXPECT_EQ(s.x.Geom(busy).width, busyWidth);
    Screenshot(s.server, wm);
    std::this_thread::sleep_until(keyboard + kKeyGuard);
    s.x.CtrlH();
    Outcome first = s.Finish();
    ExpectAnswer(first, "OK");

    // Right monitor: the pointer moves there, and so does the dialog.
    s.x.MovePointer(kMonitorWidth + kPointerOffset, kPointerOffset);
    s.Start(ProgressRequest{}.Bytes());
    shell = s.Main("ORVProgress");
    ASSERT_NE(shell, 0u) << s.Finish();
    Placed right = PlacementOn(s.x, shell, 1, split);
    EXPECT_LE(std::abs(right.dx), 40);
    EXPECT_LE(std::abs(right.dy), 40);
    EXPECT_TRUE(right.inside || !split) << "the frame straddles the seam";
    auto widgets = s.x.Widgets(shell);
    ASSERT_EQ(widgets.size(), 2u);
    s.x.Click(widgets[1]);
    ExpectAnswer(s.Finish(), "OK");

    std::ostringstream row;
    row << "| " << wm << " | " << WindowManager::Version(wm) << " | " << (onTop ? "yes" : "no")
        << " | " << (focused ? "yes (activation)" : "no: urgency hint; pointer focus") << " | "
        << (first.out == "OK\n" ? "yes" : "no") << " | " << (split ? "monitor" : "screen")
        << " centre " << left.dx << ", " << left.dy << " | "
        << (left.inside && right.inside ? "yes" : "no: one monitor to it") << " (" << right.dx
        << ", " << right.dy << ") |";
    std::cout << "DESKTOP-ROW " << row.str() << std::endl;
}

// What a person types while a dialog opens: letters, blanks and line breaks,
// any of which would press the dialog's focused button.
const char kSentence[] = "the quick brown fox jumps over the lazy dog\nand types on while a "
                         "dialog opens\n";
const auto kKeyInterval = 40ms;
// Once the person stops (or leaves full screen): a second of rest, then the
// window manager's answer to the activation, 2 s unloaded; twice that leaves
// a loaded machine room and still tells a dialog that waits for something else.
const auto kComesForward = 4s;

// The person's window, with the keyboard, under the pointer in the middle of
// the left monitor, where a dialog opens.
std::unique_ptr<KeyRecorder> OpenPersonsWindow(Session &s, const std::string &wm) {
    auto person = std::make_unique<KeyRecorder>(s.server.Name(), 40, 40, kMonitorWidth - 80,
                                                kMonitorHeight - 80);
    s.x.MovePointer(kMonitorWidth / 2, kMonitorHeight / 2);
    if (WindowManager::Ewmh(wm))
        s.x.Activate(person->Id());
    EXPECT_TRUE(s.x.WaitFor([&] { return s.x.HasFocus(person->Id()); }))
        << wm << " never gave the keyboard to the person's window";
    return person;
}

// Every key typed reached the person's window, in order.
void ExpectEveryKeyTyped(KeyRecorder &person, const std::string &text) {
    auto typed = Typist::Keysyms(text);
    EXPECT_TRUE(person.AwaitPresses(typed.size()));
    EXPECT_EQ(person.Presses(), typed) << "keys were lost from the person's window";
}

// Once the person is free, the dialog holds the keyboard soon after its second of rest,
// on top, and Escape (past the guard) closes it.
void ExpectComesForwardAndCloses(Session &s, Window shell, Window person, Clock::time_point free,
                                 const std::string &wm) {
    bool focused = s.x.WaitFor([&] { return s.x.HasFocus(shell); }, 10s, s.program.get());
    auto took = Clock::now() - free;
    if (!focused) {
        ADD_FAILURE() << wm << ": the dialog never got the keyboard";
        s.x.SendDeleteWindow(shell);
        ExpectAnswer(s.Finish(), "CLOSED");
        return;
    }
    EXPECT_LE(took, kComesForward) << wm << ": the dialog came forward late";
    EXPECT_TRUE(
        s.x.WaitFor([&] { return s.x.IsAbove(shell, person); }, kEventBound, s.program.get()))
        << wm << ": the dialog stayed beneath the person's window";
    EXPECT_TRUE(s.x.WaitFor([&] { return !s.x.Urgent(shell); }, kEventBound, s.program.get()));
    std::this_thread::sleep_for(kKeyGuard);
    s.x.PressKey("Escape");
    ExpectAnswer(s.Finish(), "CLOSED");
}

// Window managers that give the keyboard to the window under the pointer:
// a dialog opening there gets the keys whatever it asks.
bool PointerFocus(const std::string &wm) {
    return wm == "twm";
}

// The person types on while a REMIND opens: nothing goes into the dialog,
// nothing is lost, and once they stop it comes forward.
TEST_P(Desktop, TypingGoesOnIntoThePersonsWindowWhileADialogOpens) {
    const std::string wm = GetParam();
    if (PointerFocus(wm))
        GTEST_SKIP() << wm << " gives the keyboard to the window under the pointer";
    Session s(wm, 2 * kMonitorWidth, kMonitorHeight, 2);
    auto person = OpenPersonsWindow(s, wm);
    ASSERT_FALSE(HasFailure());

    Typist typist(s.server.Name(), kSentence, kKeyInterval);
    // Typing is under way when the agent asks.
    ASSERT_TRUE(person->AwaitPresses(3));
    s.Start(RemindRequest{}.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    EXPECT_TRUE(s.x.WaitFor([&] { return s.x.Urgent(shell); }, kEventBound, s.program.get()))
        << wm << ": the dialog does not ask for attention while the person types";
    EXPECT_EQ(s.x.Cardinal(shell, "_NET_WM_USER_TIME"), 0);
    EXPECT_FALSE(s.x.HasFocus(shell)) << wm << ": the dialog took the keyboard mid-typing";
    Clock::time_point stopped = typist.Finish();
    ExpectEveryKeyTyped(*person, kSentence);
    EXPECT_TRUE(s.program->Running() && s.program->OutputSoFar().empty())
        << "the dialog answered for the person: " << s.program->OutputSoFar();
    ExpectComesForwardAndCloses(s, shell, person->Id(), stopped, wm);
}

// The person presents: their window is full screen with the keyboard when a
// dialog opens. It stays full screen and keeps the keys; the dialog waits
// beneath or beside it, asking for attention, on a free monitor when there
// is one, and comes forward once the window leaves full screen.
TEST_P(Desktop, AFullScreenWindowKeepsTheScreenUntilItLeavesFullScreen) {
    const std::string wm = GetParam();
    if (!WindowManager::Ewmh(wm))
        GTEST_SKIP() << wm << " has no full screen";
    Session s(wm, 2 * kMonitorWidth, kMonitorHeight, 2);
    auto person = OpenPersonsWindow(s, wm);
    ASSERT_FALSE(HasFailure());
    const Window presenting = person->Id();
    s.x.SetFullScreen(presenting);
    ASSERT_TRUE(s.x.WaitFor([&] {
        Geometry g = s.x.Geom(s.x.Frame(presenting));
        return s.x.FullScreen(presenting) && g.width >= kMonitorWidth && g.height >= kMonitorHeight;
    })) << wm
        << " did not make the window full-screen";
    ASSERT_TRUE(s.x.WaitFor([&] { return s.x.HasFocus(presenting); }));

    const std::string slides = "next slide\n";
    Clock::time_point lastKey;
    Window shell = 0;
    {
        Typist presenter(s.server.Name(), slides, 150ms);
        s.Start(ProgressRequest{}.Bytes());
        // i3 holds a window back unmapped behind a full-screen one.
        shell = s.x.AwaitCreated(XClient::ByClass("ORVProgress"), s.program.get());
        ASSERT_NE(shell, 0u) << s.Finish();
        EXPECT_TRUE(s.x.WaitFor([&] { return s.x.Urgent(shell); }, kEventBound, s.program.get()))
            << wm << ": the dialog does not ask for attention";
        lastKey = presenter.Finish();
    }
    ExpectEveryKeyTyped(*person, slides);
    auto state = s.x.Atoms(shell, "_NET_WM_STATE");
    EXPECT_EQ(std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE"), state.end())
        << wm << ": a quiet dialog asks to be above the full-screen window";
    EXPECT_EQ(s.x.Cardinal(shell, "_NET_WM_USER_TIME"), 0);
    // Long past the second of rest: still nothing interrupts the person.
    bool interrupted = s.x.WaitFor(
        [&] {
            return s.x.HasFocus(shell) || !s.x.FullScreen(presenting) ||
                   (s.x.Viewable(shell) && s.x.IsAbove(shell, presenting) &&
                    !PlacedBesideFullScreen(s, shell));
        },
        2s, s.program.get());
    EXPECT_FALSE(interrupted) << wm << ": the dialog interrupted the full-screen window";
    EXPECT_TRUE(s.x.FullScreen(presenting)) << wm << " took the window out of full screen";
    EXPECT_TRUE(s.x.HasFocus(presenting)) << wm << ": the full-screen window lost the keyboard";
    const bool beside = s.x.Viewable(shell) && PlacementOn(s.x, shell, 1, true).inside;
    if (wm == "openbox") {
        Geometry f = s.x.Geom(s.x.Frame(shell)), p = s.x.Geom(s.x.Frame(presenting));
        EXPECT_TRUE(beside) << "the dialog is not wholly on the monitor without the full-screen "
                               "window: its frame at "
                            << f.x << "," << f.y << " " << f.width << "x" << f.height
                            << ", the full-screen one at " << p.x << "," << p.y << " " << p.width
                            << "x" << p.height;
    }
    std::string file = ShotFile(wm + "-busy");
    if (!file.empty())
        RunTool({"import", "-window", "root", file}, s.server.Name());

    Geometry frame = s.x.Geom(s.x.Frame(shell)), full = s.x.Geom(s.x.Frame(presenting));
    s.x.LeaveFullScreen(presenting);
    ASSERT_TRUE(s.x.WaitFor([&] { return !s.x.FullScreen(presenting); }, kEventBound));
    Clock::time_point left = std::max(Clock::now(), lastKey + 1s);
    std::cout << "BUSY-ROW | " << wm << " | "
              << (s.x.Viewable(shell) ? (beside ? "beside it, on the free monitor" : "beneath it")
                                      : "held back unmapped")
              << ", asking for attention | dialog frame at " << frame.x << "," << frame.y
              << ", full screen " << full.x << "," << full.y << " " << full.width << "x"
              << full.height << " |" << std::endl;
    ExpectComesForwardAndCloses(s, shell, presenting, left, wm);
}

// Opened quietly: it asks for attention, is not kept above and carries no
// user time, so the window manager leaves the keyboard where it is.
void ExpectOpenedQuietly(XClient &x, Window dialog, Program *p) {
    EXPECT_TRUE(x.WaitFor([&] { return x.Urgent(dialog); }, kEventBound, p))
        << "the dialog does not ask for attention";
    auto states = x.Atoms(dialog, "_NET_WM_STATE");
    EXPECT_EQ(std::count(states.begin(), states.end(), "_NET_WM_STATE_ABOVE"), 0)
        << "the dialog asked to be kept above";
    EXPECT_EQ(x.Cardinal(dialog, "_NET_WM_USER_TIME"), 0);
}

// With do-not-disturb on (setQuiet(true) said before), a REMIND opens quietly
// and waits; said again while it waits, nothing changes; once it goes off
// the dialog comes forward and closes.
void WaitsThroughDoNotDisturb(Session &s, const std::string &wm,
                              const std::vector<std::pair<std::string, std::string>> &env,
                              const std::function<int(bool on)> &setQuiet) {
    auto person = OpenPersonsWindow(s, wm);
    ASSERT_FALSE(::testing::Test::HasFailure());
    s.Start(RemindRequest{}.Bytes(), env);
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    ExpectOpenedQuietly(s.x, shell, s.program.get());
    ASSERT_EQ(setQuiet(true), 0);
    EXPECT_FALSE(s.x.WaitFor([&] { return s.x.HasFocus(shell); }, 2s, s.program.get()))
        << wm << ": the dialog took the keyboard during do-not-disturb";
    EXPECT_TRUE(s.x.HasFocus(person->Id()));
    ASSERT_EQ(setQuiet(false), 0);
    ExpectComesForwardAndCloses(s, shell, person->Id(), Clock::now(), wm);
}

// Plasma's do-not-disturb (the notification service's Inhibited, on a session
// bus of the test's own) is on when a REMIND opens: it opens quietly and
// waits, and comes forward once do-not-disturb goes off.
TEST(DoNotDisturb, ADialogWaitsUntilItGoesOff) {
    PrivateSessionBus bus;
    MockService notifications(bus, std::string(ORV_BUS_TEST_DIR) + "/notifications.py",
                              "org.freedesktop.Notifications", R"({"inhibited": true})");
    auto setInhibited = [&](bool on) {
        return RunOnBus(bus, {"gdbus", "call", "--session", "-d", "org.freedesktop.Notifications",
                              "-o", "/org/freedesktop/Notifications", "-m",
                              "org.freedesktop.DBus.Mock.UpdateProperties",
                              "org.freedesktop.Notifications",
                              std::string("{'Inhibited': <") + (on ? "true" : "false") + ">}"});
    };
    Session s("openbox", kMonitorWidth, kMonitorHeight);
    WaitsThroughDoNotDisturb(s, "openbox", {{"DBUS_SESSION_BUS_ADDRESS", bus.Address()}},
                             setInhibited);
}

// GNOME's do-not-disturb (banners off) under GNOME Shell, which Debian 12's
// settings portal does not pass: switched off in the shell's own settings
// store before a REMIND opens, it opens quietly and waits, said again while
// it waits changes nothing, and it comes forward once banners are on again.
TEST(DoNotDisturb, GnomeBannersOffKeepADialogWaiting) {
    Session s("gnome_shell", kMonitorWidth, kMonitorHeight);
    auto setBanners = [&](bool shown) {
        return s.wm->RunInSession({"gsettings", "set", "org.gnome.desktop.notifications",
                                   "show-banners", shown ? "true" : "false"});
    };
    ASSERT_EQ(setBanners(false), 0);
    WaitsThroughDoNotDisturb(s, "gnome_shell", s.wm->SessionVars(),
                             [&](bool on) { return setBanners(!on); });
}

// Each way a full-screen window stops keeping the person busy brings the
// waiting dialog forward: it leaves full screen, the person switches to
// another window, or it closes.
enum class Ending { LeavesFullScreen, AnotherWindowActivated, Closes };

struct BusyEnd {
    const char *name;
    Ending ending;
};

class BusyEnds : public ::testing::TestWithParam<BusyEnd> {};

TEST_P(BusyEnds, TheWaitingDialogComesForward) {
    Session s("openbox", kMonitorWidth, kMonitorHeight);
    Window other = s.x.OpenBusyWindow(100, 100, 800, 600);
    ASSERT_NE(other, 0u);
    auto person = OpenPersonsWindow(s, "openbox");
    ASSERT_FALSE(HasFailure());
    const Window presenting = person->Id();
    s.x.SetFullScreen(presenting);
    ASSERT_TRUE(s.x.WaitFor([&] { return s.x.FullScreen(presenting); }));
    s.Start(RemindRequest{}.Bytes());
    Window shell = s.x.AwaitCreated(XClient::ByClass("OrvUI"), s.program.get());
    ASSERT_NE(shell, 0u) << s.Finish();
    ASSERT_TRUE(s.x.WaitFor([&] { return s.x.Urgent(shell); }, kEventBound, s.program.get()));
    EXPECT_FALSE(s.x.WaitFor([&] { return s.x.HasFocus(shell); }, 1500ms, s.program.get()))
        << "the dialog took the keyboard from the full-screen window";
    Window beneath = presenting;
    switch (GetParam().ending) {
    case Ending::LeavesFullScreen:
        s.x.LeaveFullScreen(presenting);
        break;
    case Ending::AnotherWindowActivated:
        s.x.Activate(other);
        beneath = other;
        break;
    case Ending::Closes:
        person.reset();
        beneath = other;
        break;
    }
    ExpectComesForwardAndCloses(s, shell, beneath, Clock::now(), "openbox");
}

INSTANTIATE_TEST_SUITE_P(
    Openbox, BusyEnds,
    ::testing::Values(BusyEnd{"LeavesFullScreen", Ending::LeavesFullScreen},
                      BusyEnd{"AnotherWindowActivated", Ending::AnotherWindowActivated},
                      BusyEnd{"Closes", Ending::Closes}),
    [](const ::testing::TestParamInfo<BusyEnd> &info) { return std::string(info.param.name); });

// A hand rests on Return in the person's window (a game, a terminal) while a
// REMIND opens, and stays there as the person switches to the dialog with the
// window manager: however long the server repeats the key, it presses nothing
// in the dialog until let go; then Escape closes it.
TEST(HeldKey, AcrossTheOpenPressesNothing) {
    Session s("openbox", kMonitorWidth, kMonitorHeight);
    auto person = OpenPersonsWindow(s, "openbox");
    ASSERT_FALSE(HasFailure());
    s.x.KeyDown("Return");
    ASSERT_TRUE(person->AwaitPresses(1));
    s.Start(RemindRequest{}.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    s.x.Activate(shell);
    EXPECT_TRUE(s.x.WaitFor([&] { return s.x.HasFocus(shell); }, kEventBound, s.program.get()));
    // Past the first second: only the key's being held keeps its repeats out.
    EXPECT_TRUE(StaysSilent(*s.program, 2500ms)) << "the held key pressed the dialog";
    s.x.KeyUp("Return");
    ExpectComesForwardAndCloses(s, shell, person->Id(), Clock::now(), "openbox");
}

// The user switches workspace while a REMIND with a countdown and a
// PROGRESS are up: the prompt that will answer by itself comes along.
class Workspaces : public ::testing::TestWithParam<std::string> {};

TEST_P(Workspaces, ACountdownFollowsTheUser) {
    const std::string wm = GetParam();
    Session s(wm, kMonitorWidth, kMonitorHeight);
    ASSERT_EQ(RunTool({"xdotool", "set_num_desktops", "2"}, s.server.Name()), 0);
    // A switch to a workspace the window manager has not made yet is ignored.
    ASSERT_TRUE(s.x.WaitFor(
        [&] { return s.x.Cardinal(s.x.Root(), "_NET_NUMBER_OF_DESKTOPS") == 2; }, kEventBound))
        << wm << " did not make a second workspace";
    Program progress(ProgressRequest{}.Bytes(), {s.server.Name(), {}});
    Window plain = s.x.Await(XClient::ByClass("ORVProgress"), &progress);
    ASSERT_NE(plain, 0u) << progress.Finish();
    RemindRequest r;
    r.modifiers = ":AUTO";
    r.autoTime = 3600;
    s.Start(r.Bytes());
    Window prompt = s.Main();
    ASSERT_NE(prompt, 0u) << s.Finish();

    ASSERT_EQ(RunTool({"xdotool", "set_desktop", "1"}, s.server.Name()), 0);
    EXPECT_TRUE(s.x.WaitFor([&] { return !s.x.Viewable(plain); }, kEventBound))
        << wm << " did not switch workspace";
    EXPECT_TRUE(s.x.Viewable(prompt)) << wm << " left the countdown behind";
    s.x.SendDeleteWindow(prompt);
    ExpectAnswer(s.Finish(), "CLOSED");
    s.x.SendDeleteWindow(plain);
    ExpectAnswer(progress.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, Workspaces, ::testing::Values("openbox", "xfwm4"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

// The right monitor is unplugged while a dialog is up on each monitor.
struct Unplugged {
    bool leftStayed = false;   // the dialog on the left monitor did not move
    bool rightInside = false;  // the one from the right is wholly on the left monitor now
    bool rightFocused = false; // the one from the right had the keyboard before the unplug
    int dx = 0, dy = 0;        // its frame centre minus the monitor's centre
};

// With leftLast the left dialog opens last and holds the keyboard, so that
// the unplugged monitor's workspace is not the one the person works in.
// With countdown the right one is a REMIND with a countdown, which stays on
// every workspace.
Unplugged UnplugUnderDialogs(Session &s, const std::string &wm, bool splitSeen = true,
                             bool leftLast = false, bool countdown = false) {
    Unplugged u;
    std::unique_ptr<Program> left, right;
    RemindRequest request;
    if (countdown) {
        request.modifiers = ":AUTO";
        request.autoTime = 3600;
    }
    Window leftShell = 0, rightShell = 0;
    auto openLeft = [&] {
        s.x.MovePointer(kPointerOffset, kPointerOffset);
        left =
            std::make_unique<Program>(ProgressRequest{}.Bytes(), Program::Env{s.server.Name(), {}});
        leftShell = s.x.Await(XClient::ByClass("ORVProgress"), left.get());
        EXPECT_NE(leftShell, 0u) << left->Finish();
    };
    auto openRight = [&] {
        s.x.MovePointer(kMonitorWidth + kPointerOffset, kPointerOffset);
        right = std::make_unique<Program>(request.Bytes(), Program::Env{s.server.Name(), {}});
        rightShell = s.x.Await(XClient::ByClass("OrvUI"), right.get());
        EXPECT_NE(rightShell, 0u) << right->Finish();
    };
    // A dialog that has waited a while: the pointer's move opened it quietly,
    // and it has the keyboard once the pointer rested (where the window
    // manager gives it; twm's keyboard follows the pointer).
    if (leftLast) {
        openRight();
        if (rightShell)
            s.x.WaitFor([&] { return s.x.HasFocus(rightShell); }, kEventBound, right.get());
        openLeft();
        if (leftShell) {
            EXPECT_TRUE(
                s.x.WaitFor([&] { return s.x.HasFocus(leftShell); }, kEventBound, left.get()))
                << wm << ": the dialog opened last never got the keyboard: the case is not tried";
        }
    } else {
        // Each comes forward once the pointer rests; opened together, the
        // left one's activation could come last and take the keyboard back.
        // Without EWMH (twm, or none) the keyboard follows the pointer instead.
        const bool activated = wm != "none" && WindowManager::Ewmh(wm);
        openLeft();
        if (leftShell && activated)
            s.x.WaitFor([&] { return s.x.HasFocus(leftShell); }, kEventBound, left.get());
        openRight();
        if (rightShell && activated)
            u.rightFocused =
                s.x.WaitFor([&] { return s.x.HasFocus(rightShell); }, kEventBound, right.get());
    }
    if (!leftShell || !rightShell)
        return u;
    const Geometry before = s.x.Geom(s.x.Frame(leftShell));
    if (splitSeen) {
        EXPECT_GE(s.x.Geom(s.x.Frame(rightShell)).x, kMonitorWidth) << wm;
    }

    EXPECT_TRUE(UnplugLastMonitor(s.server, 2));
    auto frameInside = [&] {
        Geometry f = s.x.Geom(s.x.Frame(rightShell));
        return f.x >= 0 && f.y >= 0 && f.x + f.width + 2 * f.border <= kMonitorWidth &&
               f.y + f.height + 2 * f.border <= kMonitorHeight;
    };
    u.rightInside = s.x.WaitFor(frameInside, kEventBound, right.get());
    // Long after the program looked: nothing else moves.
    std::this_thread::sleep_for(1s);
    u.rightInside = u.rightInside && frameInside();
    u.leftStayed = s.x.Geom(s.x.Frame(leftShell)) == before;
    Geometry f = s.x.Geom(s.x.Frame(rightShell));
    u.dx = f.x + (f.width + 2 * f.border) / 2 - kMonitorWidth / 2;
    u.dy = f.y + (f.height + 2 * f.border) / 2 - kMonitorHeight / 2;

    // Both still answer where they are now.
    Window runNow = RemindParts(s, rightShell, countdown).ok;
    if (runNow)
        s.x.Click(runNow);
    ExpectAnswer(right->Finish(), "RUNALL");
    s.x.SendDeleteWindow(leftShell);
    ExpectAnswer(left->Finish(), "CLOSED");
    return u;
}

// Window managers that move their windows back on screen themselves when the
// screen shrinks, whatever the window asks: the dialogs only have to stay in
// view there. mutter and GNOME Shell also see one monitor only (see
// SeesSplitMonitors).
bool RePlacesOnScreenChange(const std::string &wm) {
    // muffin, mutter's fork, does it now and then (with the earlier program too).
    return wm == "icewm" || wm == "mutter" || wm == "gnome_shell" || wm == "muffin";
}

// KWin moves a window that left the screen back to the nearest edge itself:
// it is then wholly visible, and stays there.
bool PullsWindowsToTheEdge(const std::string &wm) {
    return wm == "kwin_x11";
}

TEST_P(Desktop, MonitorUnpluggedUnderTheDialogs) {
    const std::string wm = GetParam();
    Session s(wm, 2 * kMonitorWidth, kMonitorHeight, 2);
    Unplugged u = UnplugUnderDialogs(s, wm, SeesSplitMonitors(wm));
    // Else the case tried is not the one meant: a quiet dialog that came forward.
    if (WindowManager::Ewmh(wm)) {
        EXPECT_TRUE(u.rightFocused) << wm << ": the dialog never got the keyboard";
    }
    EXPECT_TRUE(u.rightInside) << wm << ": the dialog of the unplugged monitor is not in view";
    if (!RePlacesOnScreenChange(wm)) {
        EXPECT_TRUE(u.leftStayed) << wm << ": a dialog still wholly visible moved";
    }
    if (!RePlacesOnScreenChange(wm) && !PullsWindowsToTheEdge(wm)) {
        EXPECT_LE(std::abs(u.dx), 40) << wm;
        EXPECT_LE(std::abs(u.dy), 40) << wm;
    }
    std::cout << "MONITOR-ROW | " << wm << " | " << (u.rightInside ? "in view" : "lost") << " ("
              << u.dx << ", " << u.dy << "); the other " << (u.leftStayed ? "stays" : "moved")
              << " |" << std::endl;
}

// The person works on the other monitor when theirs is unplugged. i3 moves
// the unplugged monitor's workspace behind the one in view; openbox has one
// workspace for both monitors.
struct AwayCase : NamedCase {
    const char *wm;
    bool countdown;
};

class UnpluggedAway : public ::testing::TestWithParam<AwayCase> {};

TEST_P(UnpluggedAway, TheDialogWithoutTheKeyboardStaysInView) {
    const std::string wm = GetParam().wm;
    Session s(wm, 2 * kMonitorWidth, kMonitorHeight, 2);
    Unplugged u = UnplugUnderDialogs(s, wm, true, true, GetParam().countdown);
    EXPECT_TRUE(u.rightInside) << wm << ": the dialog of the unplugged monitor is not in view";
    EXPECT_TRUE(u.leftStayed) << wm << ": a dialog still wholly visible moved";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, UnpluggedAway,
                         ::testing::Values(AwayCase{{"i3"}, "i3", false},
                                           AwayCase{{"i3Countdown"}, "i3", true},
                                           AwayCase{{"openbox"}, "openbox", false}),
                         CaseName());

TEST(NoWindowManager, MonitorUnpluggedUnderTheDialogs) {
    Session s(false, 2 * kMonitorWidth, kMonitorHeight);
    ASSERT_TRUE(SplitIntoMonitors(s.server, 2));
    Unplugged u = UnplugUnderDialogs(s, "none");
    EXPECT_TRUE(u.leftStayed) << "a dialog still wholly visible moved";
    EXPECT_TRUE(u.rightInside) << "the dialog of the unplugged monitor is not in view";
    EXPECT_LE(std::abs(u.dx), 1);
    EXPECT_LE(std::abs(u.dy), 1);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, Desktop, ::testing::ValuesIn(WindowManager::Names()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

// The compositor places and decorates the window; the close button is at the
// right end of the title bar it draws above the window. Each case has a
// compositor of its own: weston 10 under load now and then leaves a window that
// maps right after another one closed inside its own check window, never shown.
struct XwaylandCase : NamedCase {
    const char *answer;
    void (*press)(XClient &x, Window shell);
};

class Xwayland : public ::testing::TestWithParam<XwaylandCase> {};

TEST_P(Xwayland, RemindAnswers) {
    XServer host(1280, 800);
    WestonXwayland weston(host);
    XClient x(weston.Name());
    {
        Program p(RemindRequest{}.Bytes(), {weston.Name(), {}});
        Window shell = x.Await(XClient::ByClass("OrvUI"), &p);
        ASSERT_NE(shell, 0u) << p.Finish();
        ASSERT_NO_FATAL_FAILURE(GetParam().press(x, shell));
        ExpectAnswer(p.Finish(), GetParam().answer);
    }
    x.Close();
}

INSTANTIATE_TEST_SUITE_P(Weston, Xwayland,
                         ::testing::Values(XwaylandCase{{"OnItsButton"},
                                                        "RUNALL",
                                                        [](XClient &x, Window shell) {
                                                            auto w = x.Widgets(shell);
                                                            ASSERT_EQ(w.size(), 4u);
                                                            x.Click(w[1]);
                                                        }},
                                           XwaylandCase{{"OnTheCompositorsClose"},
                                                        "CLOSED",
                                                        [](XClient &x, Window shell) {
                                                            Window frame = x.Frame(shell);
                                                            ASSERT_NE(frame, shell)
                                                                << "weston frames its X windows";
                                                            Geometry g = x.Geom(shell);
                                                            x.ClickAt(frame, g.x + g.width - 10,
                                                                      g.y - 14);
                                                        }}),
                         CaseName());

// GNOME Shell on X11, where the person is in the overview (the Super key, or
// just logged in) when a dialog opens. The shell shows the dialog there among
// the windows, without the keyboard: the dialog asks for attention, and a
// click on it leaves the overview and gives it the keyboard.
TEST(GnomeShellX11, ADialogOpenedInTheOverviewAnswersAfterAClick) {
    Session s("gnome_shell", kMonitorWidth, kMonitorHeight);
    s.x.MovePointer(kPointerOffset, kPointerOffset);
    s.x.PressKey("Super_L");
    // The overview slides in before it takes windows.
    std::this_thread::sleep_for(1s);
    s.Start(ProgressRequest{}.Bytes());
    Window shell = s.Main("ORVProgress");
    ASSERT_NE(shell, 0u) << s.Finish();
    EXPECT_TRUE(s.x.WaitFor([&] { return s.x.Urgent(shell); }, kEventBound, s.program.get()))
        << "the dialog did not ask for attention";
    EXPECT_FALSE(s.x.HasFocus(shell)) << "the overview was not up: the case is not tried";
    s.x.Click(shell);
    EXPECT_TRUE(s.x.WaitFor([&] { return s.x.HasFocus(shell); }, kEventBound, s.program.get()))
        << "a click on the dialog in the overview did not give it the keyboard";
    auto keyboard = Clock::now();
    EXPECT_TRUE(s.x.WaitFor([&] { return !s.x.Urgent(shell); }, kEventBound, s.program.get()));
    std::this_thread::sleep_until(keyboard + kKeyGuard);
    s.x.CtrlH();
    ExpectAnswer(s.Finish(), "OK");
}

// GNOME Shell on Wayland, X programs through XWayland, with a large window
// open that has the keyboard. The X side reads the input focus as PointerRoot
// there, so the keyboard is judged by the shell itself (its introspection),
// and XTest keys reach the window under the X pointer: Ctrl+H is pressed with
// the pointer over the dialog. The shell places the frame where the window
// asks.
class GnomeShellOnWayland : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            shell = std::make_unique<GnomeShellWayland>(kMonitorWidth, kMonitorHeight);
        } catch (const std::exception &e) {
            GTEST_SKIP() << "gnome-shell cannot start here: " << e.what();
        }
    }
    // The large window, with the keyboard as the shell reports it.
    Window OpenBusyWindowWithKeyboard(XClient &x) {
        Window busy = x.OpenBusyWindow(40, 40, kMonitorWidth - 80, kMonitorHeight - 80);
        x.MovePointer(kPointerOffset, kPointerOffset);
        EXPECT_TRUE(busy && x.WaitFor([&] { return shell->FocusedClass() == "OrvTestBusy"; }))
            << "the shell never gave the keyboard to the busy window";
        return busy;
    }
    // Ctrl+H with the pointer over the dialog, as XWayland routes XTest keys:
    // where the X focus follows the pointer, the guard starts as it enters.
    void AnswerCtrlH(XClient &x, Program &p, Window dialog) {
        Geometry g = x.Geom(dialog);
        x.MovePointer(g.rootX + g.width / 2, g.rootY + 5);
        std::this_thread::sleep_for(kKeyGuard);
        x.CtrlH();
        ExpectAnswer(p.Finish(), "OK");
    }
    std::unique_ptr<GnomeShellWayland> shell;
};

TEST_F(GnomeShellOnWayland, ProgressMapsCentredFocusedAndAnswersCtrlH) {
    XClient x(shell->Name());
    Window busy = OpenBusyWindowWithKeyboard(x);
    if (HasFailure())
        return;
    Program p(ProgressRequest{}.Bytes(), {shell->Name(), {}});
    Window dialog = x.Await(XClient::ByClass("ORVProgress"), &p);
    ASSERT_NE(dialog, 0u) << p.Finish();
    ASSERT_NE(x.Frame(dialog), dialog) << "the shell frames its X windows";
    EXPECT_TRUE(x.WaitFor([&] { return shell->FocusedClass() == "ORVProgress"; }, kEventBound, &p))
        << "the shell did not give the dialog the keyboard";
    EXPECT_TRUE(x.WaitFor([&] { return x.IsAbove(dialog, busy); }, kEventBound, &p))
        << "the dialog opened beneath the busy window";
    // Its top bar names it by the package's desktop entry, as on X11.
    EXPECT_EQ(AppOf(shell->ShellWindows(), "ORVProgress"), "orvui-progress.desktop");
    Geometry g = x.Geom(dialog);
    EXPECT_LE(std::abs(g.rootX + g.width / 2 - kMonitorWidth / 2), 40);
    EXPECT_LE(std::abs(g.rootY + g.height / 2 - kMonitorHeight / 2), 40);
    std::cout << "GNOME-WAYLAND window at " << g.rootX << ", " << g.rootY << " size " << g.width
              << "x" << g.height << std::endl;
    std::string file = ShotFile("gnome_shell_wayland");
    if (!file.empty()) {
        EXPECT_TRUE(shell->Screenshot(file));
    }
    AnswerCtrlH(x, p, dialog);
    x.Close();
}

// A full-screen window (a video, a presentation) has the keyboard when the
// dialog appears: the window stays full screen and keeps the keyboard, the
// dialog waits beneath it asking for attention, and comes forward once the
// window leaves full screen.
TEST_F(GnomeShellOnWayland, AFullScreenWindowKeepsTheScreenUntilItLeavesFullScreen) {
    XClient x(shell->Name());
    Window busy = OpenBusyWindowWithKeyboard(x);
    if (HasFailure())
        return;
    x.SetFullScreen(busy);
    ASSERT_TRUE(x.WaitFor([&] {
        Geometry g = x.Geom(busy);
        return g.width >= kMonitorWidth && g.height >= kMonitorHeight;
    })) << "the shell did not make the window full-screen";

    Program p(ProgressRequest{}.Bytes(), {shell->Name(), {}});
    Window dialog = x.AwaitCreated(XClient::ByClass("ORVProgress"), &p);
    ASSERT_NE(dialog, 0u) << p.Finish();
    EXPECT_TRUE(x.WaitFor([&] { return x.Urgent(dialog); }, kEventBound, &p))
        << "the dialog does not ask for attention";
    bool interrupted = x.WaitFor(
        [&] {
            return shell->FocusedClass() == "ORVProgress" || !x.FullScreen(busy) ||
                   (x.Viewable(dialog) && x.IsAbove(dialog, busy));
        },
        2s, &p);
    EXPECT_FALSE(interrupted) << "the dialog interrupted the full-screen window";
    EXPECT_EQ(shell->FocusedClass(), "OrvTestBusy");
    std::string file = ShotFile("gnome_shell_wayland-fullscreen");
    if (!file.empty()) {
        EXPECT_TRUE(shell->Screenshot(file));
    }
    x.LeaveFullScreen(busy);
    auto left = Clock::now();
    bool focused =
        x.WaitFor([&] { return shell->FocusedClass() == "ORVProgress"; }, kEventBound, &p);
    EXPECT_TRUE(focused) << "the dialog did not come forward after full screen";
    EXPECT_LE(Clock::now() - left, kComesForward);
    EXPECT_TRUE(x.WaitFor([&] { return x.IsAbove(dialog, busy); }, kEventBound, &p));
    std::cout << "BUSY-ROW | GNOME Shell (Wayland) | "
              << (interrupted ? "interrupted" : "beneath it, asking for attention") << " |"
              << std::endl;
    AnswerCtrlH(x, p, dialog);
    x.Close();
}

// The person works in a native Wayland program, their keys never passing
// through X, and the dialog runs in their session (its bus and Wayland
// display): GNOME Shell's idle monitor tells when they rest.
struct NativeTyping {
    const char *name;
    std::chrono::milliseconds pause; // after each blank
};

void PrintTo(const NativeTyping &t, std::ostream *os) {
    *os << t.name;
}

// Three lines, as a person writes them.
const char kNativeText[] = "the quick brown fox\njumps over the lazy dog\nand types on\n";
const auto kNativeKeyInterval = 120ms;

class GnomeShellNativeTyping : public GnomeShellOnWayland,
                               public ::testing::WithParamInterface<NativeTyping> {};

TEST_P(GnomeShellNativeTyping, EveryKeyReachesThePersonAndTheDialogWaitsForRest) {
    XClient x(shell->Name());
    NativePerson person(shell->SessionEnvironment());
    ASSERT_TRUE(person.TakeKeyboard()) << "the person's window never got the keyboard";
    ASSERT_TRUE(person.StartTyping(kNativeText, kNativeKeyInterval, GetParam().pause));
    Program p(RemindRequest{}.Bytes(), {shell->Name(), shell->SessionEnvironment()});
    Window dialog = x.AwaitCreated(XClient::ByClass("OrvUI"), &p);
    ASSERT_NE(dialog, 0u) << p.Finish();
    EXPECT_TRUE(x.WaitFor([&] { return x.Urgent(dialog); }, kEventBound, &p))
        << "the dialog does not ask for attention while the person types";
    EXPECT_EQ(x.Cardinal(dialog, "_NET_WM_USER_TIME"), 0);
    ASSERT_TRUE(person.FinishTyping(60s)) << "the typing did not end";
    auto stopped = Clock::now();
    EXPECT_EQ(person.Keys(), NativePerson::KeysOf(kNativeText))
        << "keys were lost from the person's window";
    EXPECT_EQ(person.KeyboardLosses(), 0) << "the person's window lost the keyboard mid-typing";
    EXPECT_TRUE(p.Running() && p.OutputSoFar().empty())
        << "the dialog answered for the person: " << p.OutputSoFar();
    // Rest: the dialog asks for the keyboard, which the shell gives.
    bool focused = person.Follow(10s, [&] { return !person.Active(); }) &&
                   x.WaitFor([&] { return shell->FocusedClass() == "OrvUI"; }, 5s, &p);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stopped);
    std::cout << "NATIVE-TYPING | GNOME Shell (Wayland) | " << GetParam().name << " | keys "
              << person.Keys().size() << " of " << NativePerson::KeysOf(kNativeText).size()
              << " | keyboard to the dialog " << (focused ? std::to_string(took.count()) : "never")
              << " ms after the last key |" << std::endl;
    ASSERT_TRUE(focused) << "the dialog never got the keyboard";
    EXPECT_LE(took, kComesForward) << "the dialog came forward late";
    std::this_thread::sleep_for(kKeyGuard);
    person.Press("Escape");
    ExpectAnswer(p.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(Pace, GnomeShellNativeTyping,
                         ::testing::Values(NativeTyping{"straight", 0ms},
                                           NativeTyping{"pauses", 600ms}),
                         [](const ::testing::TestParamInfo<NativeTyping> &i) {
                             return std::string(i.param.name);
                         });

// The person has rested in their native window when the agent asks: the
// shell's idle time says so at start, and the dialog takes the keyboard.
TEST_F(GnomeShellOnWayland, ANativeWindowAtRestLetsTheDialogTakeTheKeyboard) {
    XClient x(shell->Name());
    NativePerson person(shell->SessionEnvironment());
    ASSERT_TRUE(person.TakeKeyboard()) << "the person's window never got the keyboard";
    // The person sits back: more than a second without input.
    std::this_thread::sleep_for(1500ms);
    Program p(RemindRequest{}.Bytes(), {shell->Name(), shell->SessionEnvironment()});
    Window dialog = x.Await(XClient::ByClass("OrvUI"), &p);
    ASSERT_NE(dialog, 0u) << p.Finish();
    EXPECT_TRUE(x.WaitFor([&] { return shell->FocusedClass() == "OrvUI"; }, kEventBound, &p))
        << "the dialog did not take the keyboard from a person at rest";
    auto keyboard = Clock::now();
    EXPECT_NE(x.Cardinal(dialog, "_NET_WM_USER_TIME"), 0);
    EXPECT_FALSE(x.Urgent(dialog)) << "a dialog for a person at rest asked for attention";
    // Answered as the other tests here do, through X with the pointer over it:
    // a key from the shell's virtual keyboard now gives the keyboard back to
    // the native window (measured; see docs/desktops.md).
    Geometry g = x.Geom(dialog);
    x.MovePointer(g.rootX + g.width / 2, g.rootY + 5);
    std::this_thread::sleep_until(keyboard + kKeyGuard);
    x.PressKey("Escape");
    ExpectAnswer(p.Finish(), "CLOSED");
}

// The person presents from a native full-screen window, a key now and then:
// the shell tells an X client nothing about a native window's full screen,
// so the dialog waits as for typing. While they present, their window stays
// full screen with every key; once they rest, what the shell does is printed.
TEST_F(GnomeShellOnWayland, ANativeFullScreenWindowKeepsTheScreenWhileThePersonPresents) {
    XClient x(shell->Name());
    NativePerson person(shell->SessionEnvironment());
    ASSERT_TRUE(person.TakeKeyboard()) << "the person's window never got the keyboard";
    ASSERT_TRUE(person.SetFullScreen(true)) << "the shell did not make the window full screen";
    const std::string slides = "next slide please next slide please\n";
    ASSERT_TRUE(person.StartTyping(slides, kNativeKeyInterval, 600ms));
    Program p(ProgressRequest{}.Bytes(), {shell->Name(), shell->SessionEnvironment()});
    Window dialog = x.AwaitCreated(XClient::ByClass("ORVProgress"), &p);
    ASSERT_NE(dialog, 0u) << p.Finish();
    // Above, the shell would draw it over the slides (measured).
    ExpectOpenedQuietly(x, dialog, &p);
    ASSERT_TRUE(person.FinishTyping(60s));
    EXPECT_EQ(person.Keys(), NativePerson::KeysOf(slides)) << "keys were lost from the slides";
    EXPECT_EQ(person.KeyboardLosses(), 0) << "the full-screen window lost the keyboard";
    EXPECT_EQ(person.FullScreenLosses(), 0) << "the window left full screen";
    EXPECT_TRUE(p.Running() && p.OutputSoFar().empty()) << p.OutputSoFar();
    // Rest: nothing tells the dialog of the full screen, so it comes forward
    // as after typing; the shell keeps the window full screen beneath it.
    bool forward =
        x.WaitFor([&] { return shell->FocusedClass() == "ORVProgress"; }, kComesForward, &p);
    person.Follow(500ms);
    std::cout << "NATIVE-FULLSCREEN | GNOME Shell (Wayland) | while presenting: kept, "
              << person.Keys().size() << " keys | after a rest: "
              << (person.FullScreen() ? "full screen" : "left full screen") << ", keyboard to "
              << (forward ? "the dialog" : shell->FocusedClass()) << " |" << std::endl;
    EXPECT_TRUE(forward) << "the dialog did not come forward after the rest";
    EXPECT_TRUE(person.FullScreen()) << "the shell took the window out of full screen";
    std::string file = ShotFile("gnome_shell_wayland-native-fullscreen");
    if (!file.empty()) {
        EXPECT_TRUE(shell->Screenshot(file));
    }
    person.SetFullScreen(false);
    x.SendDeleteWindow(dialog);
    ExpectAnswer(p.Finish(), "CLOSED");
}

// KWin on Wayland; with a picture wanted, it draws into a window of an Xvfb
// of its own, not into memory.
struct KWinRun {
    std::unique_ptr<XServer> host;
    std::unique_ptr<KWinWayland> kwin;
    std::string failure;
};

KWinRun StartKWinWayland(bool picture) {
    KWinRun run;
    if (picture)
        run.host = std::make_unique<XServer>(kMonitorWidth, kMonitorHeight);
    try {
        run.kwin = std::make_unique<KWinWayland>(kMonitorWidth, kMonitorHeight, run.host.get());
    } catch (const std::exception &e) {
        run.failure = e.what();
    }
    return run;
}

// KWin on Wayland, X programs through XWayland: the X side sees the focus
// KWin gives, so the dialog is judged as under the X11 window managers, with
// the pointer away from it. KWin places the window where it asks.
TEST(KWinWayland, ProgressMapsCentredFocusedAndAnswersCtrlH) {
    const std::string file = ShotFile("kwin_wayland");
    KWinRun run = StartKWinWayland(!file.empty());
    if (!run.kwin)
        GTEST_SKIP() << "kwin_wayland cannot start here: " << run.failure;
    std::unique_ptr<XServer> &host = run.host;
    std::unique_ptr<KWinWayland> &kwin = run.kwin;
    XClient x(kwin->Name());
    x.MovePointer(kPointerOffset, kPointerOffset);
    Program p(ProgressRequest{}.Bytes(), {kwin->Name(), {}});
    Window dialog = x.Await(XClient::ByClass("ORVProgress"), &p);
    ASSERT_NE(dialog, 0u) << p.Finish();
    EXPECT_TRUE(x.WaitFor([&] { return x.HasFocus(dialog); }, kEventBound, &p));
    auto keyboard = Clock::now();
    Geometry g = x.Geom(dialog);
    EXPECT_LE(std::abs(g.rootX + g.width / 2 - kMonitorWidth / 2), 40);
    EXPECT_LE(std::abs(g.rootY + g.height / 2 - kMonitorHeight / 2), 40);
    std::cout << "KWIN-WAYLAND window at " << g.rootX << ", " << g.rootY << " size " << g.width
              << "x" << g.height << std::endl;
    if (host) {
        EXPECT_EQ(RunTool({"import", "-window", "root", file}, host->Name()), 0);
    }
    std::this_thread::sleep_until(keyboard + kKeyGuard);
    x.CtrlH();
    ExpectAnswer(p.Finish(), "OK");
    x.Close();
}

// KWin on Wayland with a native window that has the keyboard, maximized or
// full screen. KWin tells an
// X client no idle time (its screen saver's GetSessionIdleTime is not
// supported on Wayland) and nothing of a native window's full screen, so the
// dialog opens quietly beneath that window, asking for attention, and waits
// for the person to come to it (the task bar, Alt+Tab): here the activation a
// task bar sends. The person's keys cannot be typed here: KWin's fake input is
// a Wayland protocol that no Debian 12 tool speaks.
class KWinWaylandNative : public ::testing::TestWithParam<bool> {};

TEST_P(KWinWaylandNative, ADialogWaitsBeneathTheWindowWithTheKeyboard) {
    const bool fullScreen = GetParam();
    const std::string file =
        ShotFile(fullScreen ? "kwin_wayland-native-fullscreen" : "kwin_wayland-native");
    KWinRun run = StartKWinWayland(!file.empty());
    if (!run.kwin)
        GTEST_SKIP() << "kwin_wayland cannot start here: " << run.failure;
    std::unique_ptr<XServer> &host = run.host;
    std::unique_ptr<KWinWayland> &kwin = run.kwin;
    XClient x(kwin->Name());
    NativePerson person(kwin->SessionEnvironment());
    ASSERT_TRUE(person.Follow(10s, [&] { return person.Active(); }))
        << "KWin did not give the native window the keyboard";
    if (fullScreen) {
        ASSERT_TRUE(person.SetFullScreen(true)) << "KWin did not make the window full screen";
    }
    Program p(RemindRequest{}.Bytes(), {kwin->Name(), kwin->SessionEnvironment()});
    Window dialog = x.Await(XClient::ByClass("OrvUI"), &p);
    ASSERT_NE(dialog, 0u) << p.Finish();
    ExpectOpenedQuietly(x, dialog, &p);
    bool took = x.WaitFor([&] { return x.HasFocus(dialog); }, 3s, &p);
    person.Follow(100ms);
    std::cout << "KWIN-NATIVE | " << (fullScreen ? "full screen" : "maximized") << " | "
              << (took ? "took the keyboard" : "waits without the keyboard") << " | native window "
              << (person.Active() ? "keeps" : "lost") << " it |" << std::endl;
    EXPECT_FALSE(took) << "the dialog took the keyboard from the native window";
    EXPECT_EQ(person.KeyboardLosses(), 0);
    EXPECT_EQ(person.FullScreenLosses(), 0) << "the window left full screen";
    if (host) {
        EXPECT_EQ(RunTool({"import", "-window", "root", file}, host->Name()), 0);
    }
    x.Activate(dialog);
    ASSERT_TRUE(x.WaitFor([&] { return x.HasFocus(dialog); }, kEventBound, &p))
        << "KWin did not give the dialog the keyboard on the person's request";
    auto keyboard = Clock::now();
    EXPECT_TRUE(x.WaitFor([&] { return !x.Urgent(dialog); }, kEventBound, &p));
    std::this_thread::sleep_until(keyboard + kKeyGuard);
    x.PressKey("Escape");
    ExpectAnswer(p.Finish(), "CLOSED");
    x.Close();
}

INSTANTIATE_TEST_SUITE_P(KWinWayland, KWinWaylandNative, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return i.param ? "FullScreen" : "Maximized";
                         });

} // namespace
