// Window managers that draw a window's icon in its title bar take it from
// _NET_WM_ICON: an icon of a colour no theme uses shows up in the dialog's
// frame, and the built-in icon's tile colour does so in its place. GNOME Shell
// names a window by the desktop entry that matches its class.
//
// ORV_DESKTOP_SHOTS=<dir> also saves each title bar with the built-in icon,
// xfwm4's window switcher (Alt+Tab) above tint2's task list, and GNOME Shell's
// top bar (also in German and Arabic) and window switcher.
#include "DialogTest.h"

#include "tests/support/Ocr.h"
#include "tests/support/Process.h"

#include <algorithm>
#include <fcntl.h>
#include <iostream>
#include <sstream>

namespace {

const uint32 kMarker = 0xFF00FF;      // magenta: in no window manager's theme
const uint32 kBuiltInTile = 0x3C4E62; // the slate tile of the built-in icon
const uint32 kGreyTile = 0x4B4B4B;    // the same, as GNOME's top bar greys it

// Solid square images of the marker, in the sizes title bars scale from.
std::string MarkerIcon() {
    std::ostringstream out;
    for (int size : {16, 24, 32, 48, 64}) {
        out << "P7\nWIDTH " << size << "\nHEIGHT " << size
            << "\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n";
        for (int i = 0; i < size * size; ++i)
            out << '\xff' << '\x00' << '\xff';
    }
    return out.str();
}

// How many pixels of the colour the frame shows (decoration and client alike).
int PixelsOf(XClient &x, Window frame, uint32 colour) {
    Geometry g = x.Geom(frame);
    for (const auto &[rgb, count] : x.Colours(frame, 0, 0, g.width, g.height))
        if (rgb == colour)
            return count;
    return 0;
}

std::string ShotDir() {
    const char *dir = getenv("ORV_DESKTOP_SHOTS");
    return dir && *dir ? dir : "";
}

// The frame as the screen shows it, for the pictures in docs/.
void ShootFrame(const XServer &server, XClient &x, Window frame, const std::string &file) {
    Geometry g = x.Geom(frame);
    int w = g.width + 2 * g.border, h = g.height + 2 * g.border;
    RunTool({"import", "-window", "root", "-crop",
             std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(g.x) + "+" +
                 std::to_string(g.y),
             "+repage", file},
            server.Name());
}

// REMIND as the session's program, then PROGRESS beside it.
struct BothOpened {
    std::unique_ptr<Program> progress;
    std::string why; // what the program said that showed no window
    explicit operator bool() const { return why.empty(); }
};
BothOpened OpenBoth(Session &s, Window &remind, Window &shell) {
    BothOpened both;
    s.Start(RemindRequest{}.Bytes());
    remind = s.Main();
    if (remind == 0) {
        both.why = "REMIND: " + ::testing::PrintToString(s.Finish());
        return both;
    }
    both.progress =
        std::make_unique<Program>(ProgressRequest{}.Bytes(), Program::Env{s.server.Name(), {}});
    shell = s.x.Await(XClient::ByClass("ORVProgress"), both.progress.get());
    if (shell == 0)
        both.why = "PROGRESS: " + ::testing::PrintToString(both.progress->Finish());
    return both;
}

class TitleBarIcon : public ::testing::TestWithParam<std::string> {};

TEST_P(TitleBarIcon, TheWindowManagerDrawsTheDialogsIcon) {
    const std::string wm = GetParam();
    Session s(wm, 1280, 800);
    TempDir dir;
    std::string marker = dir.Write("marker.pam", MarkerIcon());
    s.server.LoadResources("ORVProgress.iconFile: " + marker + "\n");
    s.Start(ProgressRequest{}.Bytes());
    Window shell = s.Main("ORVProgress");
    ASSERT_NE(shell, 0u) << s.Finish();
    Window frame = s.x.Frame(shell);
    ASSERT_NE(frame, shell) << wm << " did not frame the dialog";
    EXPECT_TRUE(s.x.WaitFor([&] { return PixelsOf(s.x, frame, kMarker) >= 100; }, kEventBound,
                            s.program.get()))
        << wm << " shows no icon of the marker's colour: " << PixelsOf(s.x, frame, kMarker)
        << " pixels";
    auto widgets = s.x.Widgets(shell);
    ASSERT_EQ(widgets.size(), 2u);
    s.x.Click(widgets[1]);
    ExpectAnswer(s.Finish(), "OK");

    // The built-in icon, with the resource emptied as an administrator would.
    s.server.LoadResources("ORVProgress.iconFile:\n");
    s.Start(ProgressRequest{}.Bytes());
    shell = s.Main("ORVProgress");
    ASSERT_NE(shell, 0u) << s.Finish();
    frame = s.x.Frame(shell);
    EXPECT_TRUE(s.x.WaitFor([&] { return PixelsOf(s.x, frame, kBuiltInTile) >= 20; }, kEventBound,
                            s.program.get()))
        << wm << " shows no built-in icon";
    EXPECT_EQ(PixelsOf(s.x, frame, kMarker), 0) << "the marker icon stayed";
    if (!ShotDir().empty())
        ShootFrame(s.server, s.x, frame, ShotDir() + "/icon-titlebar-" + wm + ".png");
    widgets = s.x.Widgets(shell);
    ASSERT_EQ(widgets.size(), 2u);
    s.x.Click(widgets[1]);
    ExpectAnswer(s.Finish(), "OK");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TitleBarIcon, ::testing::Values("xfwm4", "kwin_x11"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

// A task bar (tint2's task list, on xfwm4) shows the dialogs with their icon.
TEST(TaskBar, Tint2ListsTheDialogsWithTheirIcon) {
    Session s("xfwm4", 1280, 800);
    TempDir home;
    std::string config = home.Write("tint2rc", "panel_items = T\n"
                                               "panel_position = bottom center horizontal\n"
                                               "panel_size = 100% 32\n"
                                               "background_color = #2b2b2b 100\n"
                                               "task_icon = 1\ntask_text = 1\n"
                                               "task_maximum_size = 240 32\n"
                                               "task_font_color = #ffffff 100\n");
    int null = DevNull(O_RDWR);
    pid_t panel = Spawn({"tint2", "-c", config},
                        MergedEnv({{"DISPLAY", s.server.Name()}, {"HOME", home.Path()}}), null,
                        null, null, -1, true);
    close(null);
    auto tint2 = [](const XClient::ClassHint &h) { return h.cls == "Tint2" || h.name == "tint2"; };
    Window bar = s.x.AwaitViewable(tint2);
    if (bar == 0) {
        Terminate(panel, true);
        GTEST_SKIP() << "tint2 did not start";
    }
    Window remind = 0, shell = 0;
    auto opened = OpenBoth(s, remind, shell);
    ASSERT_TRUE(opened) << opened.why;
    Program &progress = *opened.progress;
    EXPECT_TRUE(
        s.x.WaitFor([&] { return PixelsOf(s.x, bar, kBuiltInTile) >= 40; }, kEventBound, &progress))
        << "the task list shows no icon of the dialogs: " << PixelsOf(s.x, bar, kBuiltInTile);
    if (!ShotDir().empty()) {
        // Alt held, Tab pressed: the switcher stays up until Alt is let go.
        std::this_thread::sleep_for(kPastTheGuard);
        // The switcher draws the icons large: many more pixels of the tile.
        const int shown = PixelsOf(s.x, s.x.Root(), kBuiltInTile);
        s.x.KeyDown("Alt_L");
        s.x.PressKey("Tab");
        s.x.WaitFor([&] { return PixelsOf(s.x, s.x.Root(), kBuiltInTile) > shown + 500; }, 5s);
        RunTool({"import", "-window", "root", ShotDir() + "/icon-desktop-xfwm4.png"},
                s.server.Name());
        s.x.KeyUp("Alt_L");
    }
    Terminate(panel, true);
    s.x.SendDeleteWindow(remind);
    ExpectAnswer(s.Finish(), "CLOSED");
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(progress.Finish(), "CLOSED");
}

// GNOME Shell finds the package's desktop entries by StartupWMClass: its top
// bar names the dialog with the keyboard "Device management" beside the
// package's icon, and so does its window switcher. Without the entries it
// names them by their class, with the window's own icon.
TEST(GnomeShellNames, TheTopBarAndTheSwitcherNameTheDialogs) {
    Session s("gnome_shell", 1280, 800);
    Window remind = 0, shell = 0;
    auto opened = OpenBoth(s, remind, shell);
    ASSERT_TRUE(opened) << opened.why;
    Program &progress = *opened.progress;
    EXPECT_TRUE(s.x.WaitFor([&] { return !AppOf(s.wm->ShellWindows(), "ORVProgress").empty(); },
                            kEventBound, &progress));
    const std::vector<ShellWindow> windows = s.wm->ShellWindows();
    EXPECT_EQ(AppOf(windows, "OrvUI"), "orvui.desktop");
    EXPECT_EQ(AppOf(windows, "ORVProgress"), "orvui-progress.desktop");
    // Beside another shell, the shell now and then leaves it on REMIND.
    ASSERT_TRUE(s.x.WaitFor([&] { return s.x.HasFocus(shell) || s.x.HasFocus(remind); },
                            kEventBound, &progress))
        << "the shell gave neither dialog the keyboard";
    const char *front = s.x.HasFocus(shell) ? "PROGRESS" : "REMIND";

    // The top bar: "Activities", then the application of the window with the keyboard.
    const int barWidth = 640, barHeight = 32;
    std::string bar;
    EXPECT_TRUE(s.x.WaitFor(
        [&] {
            bar = ReadWindowText(s.x.Dpy(), s.x.Root(), 0, 0, barWidth, barHeight, "eng", 7);
            return bar.find("Device management") != std::string::npos;
        },
        kEventBound, &progress))
        << "the top bar reads: " << bar;
    int tile = 0;
    for (const auto &[rgb, count] : s.x.Colours(s.x.Root(), 0, 0, barWidth, barHeight))
        tile += rgb == kGreyTile ? count : 0;
    EXPECT_GE(tile, 50) << "the top bar shows no icon";
    if (!ShotDir().empty())
        RunTool({"import", "-window", "root", "-crop", "640x32+0+0", "+repage",
                 ShotDir() + "/icon-topbar-gnome_shell.png"},
                s.server.Name());

    // Alt held, Tab pressed: the switcher shows both dialogs' icons large, each
    // named (as wide as its icon: "Device manage..."), until Alt is let go. On
    // a loaded machine the shell often shows no switcher for the first keys
    // (five runs in six beside another configuration's shell, none of four
    // alone): as a person would, the test lets go and tries again.
    std::this_thread::sleep_for(kPastTheGuard);
    const int shown = PixelsOf(s.x, s.x.Root(), kBuiltInTile);
    bool switcher = false;
    int attempt = 0;
    for (; attempt < 3 && !switcher; ++attempt) {
        if (attempt > 0)
            s.x.KeyUp("Alt_L");
        s.x.KeyDown("Alt_L");
        s.x.PressKey("Tab");
        switcher =
            s.x.WaitFor([&] { return PixelsOf(s.x, s.x.Root(), kBuiltInTile) > shown + 1000; }, 5s);
    }
    EXPECT_TRUE(switcher) << "the switcher shows no large icons of the dialogs";
    std::cout << "GNOME-SWITCHER shown after " << attempt << " Alt+Tab, " << front
              << " had the keyboard" << std::endl;
    const int middle = 200;
    std::string chosen;
    EXPECT_TRUE(s.x.WaitFor(
        [&] {
            chosen =
                ReadWindowText(s.x.Dpy(), s.x.Root(), 0, 400 - middle / 2, 1280, middle, "eng", 6);
            size_t first = chosen.find("Device manage");
            return first != std::string::npos &&
                   chosen.find("Device manage", first + 1) != std::string::npos;
        },
        kEventBound))
        << "the switcher reads: " << chosen;
    if (!ShotDir().empty())
        RunTool({"import", "-window", "root", "-crop", "640x240+320+280", "+repage",
                 ShotDir() + "/icon-switcher-gnome_shell.png"},
                s.server.Name());
    s.x.KeyUp("Alt_L");

    s.x.SendDeleteWindow(shell);
    ExpectAnswer(progress.Finish(), "CLOSED");
    s.x.SendDeleteWindow(remind);
    ExpectAnswer(s.Finish(), "CLOSED");
}

// The best LetterAgreement of name with a run of as many words of read.
double BestAgreement(const std::string &read, const std::string &name) {
    auto words = [](const std::string &text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string w; in >> w;)
            out.push_back(w);
        return out;
    };
    const std::vector<std::string> got = words(read);
    const size_t n = words(name).size();
    double best = 0;
    for (size_t i = 0; i + n <= got.size(); ++i) {
        std::string run;
        for (size_t j = i; j < i + n; ++j)
            run += got[j] + " ";
        best = std::max(best, LetterAgreement(run, name));
    }
    return best;
}

// The person's language names the dialog in the top bar, as the desktop
// entry's Name[ll] gives it: in Arabic the bar is mirrored, and the name
// stands left of "Activities".
struct PersonsLanguage {
    const char *tag, *locale, *name, *ocr;
    bool rightToLeft;
};

void PrintTo(const PersonsLanguage &c, std::ostream *os) {
    *os << c.locale;
}

// LC_ALL for what this process starts meanwhile; as it was afterwards, also
// when the start throws.
class ScopedLocale {
public:
    explicit ScopedLocale(const char *locale) {
        const char *was = getenv("LC_ALL");
        had_ = was != nullptr;
        if (was)
            saved_ = was;
        setenv("LC_ALL", locale, 1);
    }
    ~ScopedLocale() {
        if (had_)
            setenv("LC_ALL", saved_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    ScopedLocale(const ScopedLocale &) = delete;
    ScopedLocale &operator=(const ScopedLocale &) = delete;

private:
    std::string saved_;
    bool had_ = false;
};

class GnomeShellTopBar : public ::testing::TestWithParam<PersonsLanguage> {};

TEST_P(GnomeShellTopBar, NamesTheDialogInThePersonsLanguage) {
    const PersonsLanguage &c = GetParam();
    // The shell's session takes the person's locale from the environment.
    std::unique_ptr<Session> session;
    {
        ScopedLocale shellLocale(c.locale);
        session = std::make_unique<Session>("gnome_shell", 1280, 800);
    }
    Session &s = *session;
    s.Start(ProgressRequest{}.Bytes());
    Window shell = s.Main("ORVProgress");
    ASSERT_NE(shell, 0u) << s.Finish();
    ASSERT_TRUE(s.x.WaitFor([&] { return s.x.HasFocus(shell); }, kEventBound, s.program.get()))
        << "the shell did not give PROGRESS the keyboard";
    const int half = 640, barHeight = 32;
    std::string bar;
    EXPECT_TRUE(s.x.WaitFor(
        [&] {
            bar = ReadWindowText(s.x.Dpy(), s.x.Root(), c.rightToLeft ? half : 0, 0, half,
                                 barHeight, c.ocr, 7);
            return BestAgreement(bar, c.name) >= 0.85;
        },
        kEventBound, s.program.get()))
        << "the top bar reads: " << bar << " (" << BestAgreement(bar, c.name) << " of " << c.name
        << ")";
    if (!ShotDir().empty())
        RunTool({"import", "-window", "root", "-crop", "1280x32+0+0", "+repage",
                 ShotDir() + "/icon-topbar-gnome_shell-" + c.tag + ".png"},
                s.server.Name());
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, GnomeShellTopBar,
    ::testing::Values(PersonsLanguage{"de", "de_DE.UTF-8", "Geräteverwaltung", "eng", false},
                      PersonsLanguage{"ar", "ar_EG.UTF-8", "إدارة الأجهزة", "ara", true}),
    [](const ::testing::TestParamInfo<PersonsLanguage> &info) {
        return std::string(info.param.tag);
    });

} // namespace
