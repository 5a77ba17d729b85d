// The dialogs in the person's colours: each palette readable on the drawn pixels,
// the scheme taken from the resource and from a real XSETTINGS daemon, followed
// while a dialog is up, and colours an administrator set winning over all of it.
#include "tests/dialogs/DialogTest.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

const std::string cAppDefaults = ORV_APPDEFAULTS_DIR;

// The window background a palette file names, as the drawn form must show it.
uint32 PaletteBackground(const std::string &scheme) {
    std::ifstream f(cAppDefaults + "/OrvUI-" + scheme);
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("*background:", 0) == 0) {
            // The toolkit's own white, on the tests' servers.
            if (line.find("XtDefaultBackground") != std::string::npos)
                return 0xffffff;
            auto hash = line.find('#');
            return hash == std::string::npos
                       ? 0
                       : static_cast<uint32>(std::stoul(line.substr(hash + 1), nullptr, 16));
        }
    ADD_FAILURE() << "no *background in the palette " << scheme;
    return 0;
}

std::string Hex(uint32 c) {
    char text[16];
    snprintf(text, sizeof text, "#%06x", c);
    return text;
}

Window Form(XClient &x, Window shell) {
    auto children = x.Children(shell);
    return children.empty() ? 0 : children[0];
}

// Its corner, in the form's spacing, where no widget lies.
uint32 FormBackground(XClient &x, Window shell) {
    return x.ColourAt(Form(x, shell), 1, 1);
}

// The two colours of a region that holds text (or a thumb on its trough), and
// their contrast, which must reach `least`.
void ExpectTwoColoursApart(XClient &x, Window w, int left, double least, const char *what) {
    Geometry g = x.Geom(w);
    // A repaint draws the window's background first and its text after.
    decltype(x.Colours(w, 0, 0, 1, 1)) colours;
    x.WaitFor(
        [&] {
            colours = x.Colours(w, left, 0, g.width - left, g.height);
            return colours.size() >= 2 && colours[1].second >= 8;
        },
        3s);
    ASSERT_GE(colours.size(), 2u) << what << " shows a single colour";
    EXPECT_GE(colours[1].second, 8) << what << ": hardly any ink";
    double ratio = ContrastRatio(colours[0].first, colours[1].first);
    EXPECT_GE(ratio, least) << what << ": " << Hex(colours[1].first) << " on "
                            << Hex(colours[0].first);
}

// Every widget of a window: text against its background, borders and the focus
// frame against the form, scroll bar thumbs against their troughs.
void ExpectReadable(XClient &x, Window shell, double textContrast, bool darkScheme) {
    uint32 form = FormBackground(x, shell);
    EXPECT_EQ(RelativeLuminance(form) < 0.2, darkScheme) << "form " << Hex(form);
    bool framed = false;
    for (Window w : x.Widgets(shell)) {
        SCOPED_TRACE(::testing::Message() << "widget " << w);
        Geometry g = x.Geom(w);
        if (g.border > 0) {
            uint32 border = x.ColourAt(w, -1, g.height / 2);
            EXPECT_GE(ContrastRatio(border, form), 3.0)
                << "border " << Hex(border) << " on " << Hex(form);
        }
        if (x.FocusFramed(w)) {
            framed = true;
            uint32 ring = x.ColourAt(w, -g.border - 2, g.height / 2);
            EXPECT_GE(ContrastRatio(ring, form), 3.0)
                << "focus frame " << Hex(ring) << " on " << Hex(form);
        }
        auto children = x.Children(w);
        int textLeft = 0;
        bool viewport = false;
        for (Window c : children) {
            auto inner = x.Children(c);
            if (!inner.empty()) { // the viewport's clip: what it shows of the remind list
                viewport = true;
                ExpectTwoColoursApart(x, c, 0, textContrast, "remind list");
                // The selected row is a bar of the foreground across the list.
                Geometry clip = x.Geom(c);
                auto colours = x.Colours(c, 0, 0, clip.width, clip.height);
                EXPECT_TRUE(colours.size() >= 2 && colours[1].second >= clip.width * 6)
                    << "no row shown selected";
                continue;
            }
            ExpectTwoColoursApart(x, c, 0, 3.0, "scroll bar");
            Geometry s = x.Geom(c);
            if (s.x + s.width + 2 * s.border < g.width / 2)
                textLeft = std::max(textLeft, s.x + s.width + 2 * s.border);
        }
        if (!viewport)
            ExpectTwoColoursApart(x, w, textLeft, textContrast, "text");
    }
    EXPECT_TRUE(framed) << "no widget shows the focus frame";
}

struct Scheme : NamedCase {
    const char *resource;
    double text;
    bool dark;
};

const Scheme cSchemes[] = {
    {{"Light"}, "light", 4.5, false},
    {{"Dark"}, "dark", 4.5, true},
    {{"HighContrast"}, "high-contrast", 7.0, false},
    {{"HighContrastDark"}, "high-contrast-dark", 7.0, true},
};

class Palette : public ::testing::TestWithParam<Scheme> {
protected:
    void StartWithScheme(Session &s, const std::string &request) {
        s.server.LoadResources(std::string("OrvUI.colorScheme: ") + GetParam().resource +
                               "\nORVProgress.colorScheme: " + GetParam().resource + "\n");
        s.Start(request, {InstalledAppDefaults()});
    }
};

// The countdown, a row of the remind list selected and the focus frame on "Remind Again".
TEST_P(Palette, RemindIsReadable) {
    Session s(false);
    RemindRequest r;
    r.modifiers = ":AUTO";
    r.autoTime = 600;
    StartWithScheme(s, r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    ASSERT_EQ(s.x.Widgets(shell).size(), 5u); // textmain text3 ok remind viewport
    EXPECT_EQ(FormBackground(s.x, shell), PaletteBackground(GetParam().resource));
    ExpectReadable(s.x, shell, GetParam().text, GetParam().dark);
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

TEST_P(Palette, ActionAndItsPreviewAreReadable) {
    Session s(false);
    ActionRequest r;
    r.modifiers = ":PREVIEW:CANCEL:AUTO";
    r.autoTime = 600;
    StartWithScheme(s, r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell); // textmain text3 ok preview cancel
    ASSERT_EQ(w.size(), 5u);
    ExpectReadable(s.x, shell, GetParam().text, GetParam().dark);
    s.x.Click(w[3]);
    Window preview = s.Preview();
    ASSERT_NE(preview, 0u) << s.Finish();
    ASSERT_TRUE(s.x.MoveTo(preview, 0, 0));
    EXPECT_EQ(FormBackground(s.x, preview), PaletteBackground(GetParam().resource));
    ExpectReadable(s.x, preview, GetParam().text, GetParam().dark);
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

TEST_P(Palette, ProgressIsReadable) {
    Session s(false);
    StartWithScheme(s, ProgressRequest{}.Bytes());
    Window shell = s.Main("ORVProgress");
    ASSERT_NE(shell, 0u) << s.Finish();
    EXPECT_EQ(FormBackground(s.x, shell), PaletteBackground(GetParam().resource));
    ExpectReadable(s.x, shell, GetParam().text, GetParam().dark);
    s.x.Click(s.x.Widgets(shell)[1]);
    ExpectAnswer(s.Finish(), "OK");
}

INSTANTIATE_TEST_SUITE_P(Schemes, Palette, ::testing::ValuesIn(cSchemes), CaseName());

// Today's look: white, black text anti-aliased in greys, black borders.
TEST(Appearance, LightIsTheInstalledLookUnchanged) {
    for (bool withPalette : {false, true}) {
        SCOPED_TRACE(withPalette ? "palette files installed" : "toolkit defaults");
        Session s(false);
        TempDir bare;
        bare.Write("OrvUI", "");
        s.Start(RemindRequest{}.Bytes(),
                {{"XFILESEARCHPATH", (withPalette ? cAppDefaults : bare.Path()) + "/%N%S"}});
        Window shell = s.Main();
        ASSERT_NE(shell, 0u) << s.Finish();
        auto w = s.x.Widgets(shell);
        ASSERT_EQ(w.size(), 4u);
        EXPECT_EQ(Hex(FormBackground(s.x, shell)), "#ffffff");
        Geometry ok = s.x.Geom(w[1]);
        auto colours = s.x.Colours(w[1], 0, 0, ok.width, ok.height);
        ASSERT_GE(colours.size(), 2u);
        EXPECT_EQ(Hex(colours[0].first), "#ffffff");
        uint32 darkest = 0xffffff;
        for (const auto &[rgb, count] : colours) {
            uint32 r = rgb >> 16, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
            EXPECT_TRUE(r == g && g == b) << Hex(rgb) << " is no grey";
            darkest = std::min(darkest, rgb);
        }
        EXPECT_EQ(Hex(darkest), "#000000");
        EXPECT_EQ(Hex(s.x.ColourAt(w[1], -1, 1)), "#000000") << "border";
        s.x.SendDeleteWindow(shell);
        ExpectAnswer(s.Finish(), "CLOSED");
    }
}

struct Theme : NamedCase {
    const char *themeName;
    const char *scheme;
};

class XSettingsTheme : public ::testing::TestWithParam<Theme> {};

TEST_P(XSettingsTheme, PicksThePalette) {
    Session s(false);
    XSettingsDaemon daemon(s.server,
                           std::string("Net/ThemeName \"") + GetParam().themeName + "\"\n");
    s.Start(RemindRequest{}.Bytes(), {InstalledAppDefaults()});
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    EXPECT_EQ(Hex(FormBackground(s.x, shell)), Hex(PaletteBackground(GetParam().scheme)));
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(
    Names, XSettingsTheme,
    ::testing::Values(Theme{{"HighContrast"}, "HighContrast", "high-contrast"},
                      Theme{{"HighContrastInverse"}, "HighContrastInverse", "high-contrast-dark"},
                      Theme{{"AdwaitaDark"}, "Adwaita-dark", "dark"},
                      Theme{{"MintDark"}, "Mint-Y-DARK-Aqua", "dark"},
                      Theme{{"Adwaita"}, "Adwaita", "light"}),
    CaseName());

// Waits for the form to show a palette's background; the bound is the promise.
bool Repainted(Session &s, Window shell, const std::string &scheme) {
    uint32 want = PaletteBackground(scheme);
    if (!s.x.WaitFor([&] { return FormBackground(s.x, shell) == want; }, 1s))
        return false;
    // The form is painted first and the widgets' borders after it: a loaded
    // machine can be looked at in between. What is judged is the end.
    s.x.WaitFor(
        [&] {
            for (Window w : s.x.Widgets(shell)) {
                Geometry g = s.x.Geom(w);
                if (g.border > 0 && ContrastRatio(s.x.ColourAt(w, -1, g.height / 2), want) < 3.0)
                    return false;
            }
            return true;
        },
        3s);
    return true;
}

// A change of theme, the daemon going away and a new one taking over: each
// repaints the whole window within a second, and the preview opened after a
// change comes up in the new colours.
TEST(Appearance, FollowsXSettingsWhileUp) {
    Session s(false);
    auto daemon = std::make_unique<XSettingsDaemon>(s.server, "Net/ThemeName \"Adwaita\"\n");
    ActionRequest r;
    r.modifiers = ":PREVIEW:CANCEL";
    s.Start(r.Bytes(), {InstalledAppDefaults()});
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell); // textmain ok preview cancel
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(FormBackground(s.x, shell), PaletteBackground("light"));

    daemon->Reload("Net/ThemeName \"Adwaita-dark\"\n");
    EXPECT_TRUE(Repainted(s, shell, "dark")) << "not repainted dark within a second";
    ExpectReadable(s.x, shell, 4.5, true);

    daemon->Reload("Net/ThemeName \"HighContrastInverse\"\n");
    EXPECT_TRUE(Repainted(s, shell, "high-contrast-dark"));
    ExpectReadable(s.x, shell, 7.0, true);

    daemon.reset();
    EXPECT_TRUE(Repainted(s, shell, "light")) << "the daemon left, nothing says dark any more";

    daemon = std::make_unique<XSettingsDaemon>(s.server, "Net/ThemeName \"Yaru-dark\"\n");
    EXPECT_TRUE(Repainted(s, shell, "dark")) << "a new daemon's settings were not followed";

    s.x.Click(w[2]);
    Window preview = s.Preview();
    ASSERT_NE(preview, 0u) << s.Finish();
    ASSERT_TRUE(s.x.MoveTo(preview, 0, 0));
    EXPECT_EQ(FormBackground(s.x, preview), PaletteBackground("dark"));
    ExpectReadable(s.x, preview, 4.5, true);

    // While the preview is open its button is insensitive, its border a stipple
    // of border and background: both in the new colours after a change.
    ASSERT_TRUE(s.x.DrawnInsensitive(w[2]));
    daemon->Reload("Net/ThemeName \"HighContrastInverse\"\n");
    EXPECT_TRUE(Repainted(s, preview, "high-contrast-dark"));
    EXPECT_TRUE(Repainted(s, shell, "high-contrast-dark"));
    Geometry button = s.x.Geom(w[2]);
    for (const auto &c : s.x.Colours(w[2], -button.border, -button.border,
                                     button.width + 2 * button.border, button.border))
        EXPECT_TRUE(c.first == 0xffffff || c.first == 0x000000)
            << "the insensitive border keeps " << Hex(c.first);
    EXPECT_TRUE(s.x.DrawnInsensitive(w[2]));
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

// The libraries of a running process, as /proc/PID/maps names them.
std::string Maps(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/maps");
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
}

// A thread of the process by its name (GLib names its bus thread "gdbus").
bool ThreadNamed(pid_t pid, const std::string &name) {
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    for (const auto &task : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(task.path() / "comm");
        std::string comm;
        std::getline(f, comm);
        if (comm == name)
            return true;
    }
    return false;
}

// GNOME's settings through the real portal: read at start, followed while the
// dialog is up, by our own bus client: no D-Bus library and no GLib bus code.
TEST(Appearance, FollowsTheSettingsPortal) {
    Session s(false);
    SettingsPortal portal(s.server);
    portal.Set("org.gnome.desktop.interface", "color-scheme", "prefer-dark");
    auto vars = portal.Vars();
    vars.push_back(InstalledAppDefaults());
    s.Start(RemindRequest{}.Bytes(), vars);
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    EXPECT_EQ(Hex(FormBackground(s.x, shell)), Hex(PaletteBackground("dark")));
    std::string maps = Maps(s.program->Pid());
    // GLib is there for the text engine; its bus client is never started.
    for (const char *library : {"libdbus", "libatk"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded";
    EXPECT_EQ(ThreadNamed(s.program->Pid(), "gdbus"), false) << "GLib's bus thread runs";

    const struct {
        const char *schema, *key, *value, *scheme;
    } changes[] = {
        {"org.gnome.desktop.interface", "color-scheme", "default", "light"},
        {"org.gnome.desktop.a11y.interface", "high-contrast", "true", "high-contrast"},
        {"org.gnome.desktop.interface", "color-scheme", "prefer-dark", "high-contrast-dark"},
        {"org.gnome.desktop.a11y.interface", "high-contrast", "false", "dark"},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        portal.Set(c.schema, c.key, c.value);
        EXPECT_TRUE(Repainted(s, shell, c.scheme)) << "not repainted within a second";
    }
    ExpectReadable(s.x, shell, 4.5, true);
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

// The session's first dialog starts the portal on the bus; whether its answer
// comes within the question's bound or after it, the dialog ends up dark.
TEST(Appearance, FirstDialogOfTheSessionStartsThePortal) {
    Session s(false);
    SettingsPortal portal(s.server, false);
    portal.Set("org.gnome.desktop.interface", "color-scheme", "prefer-dark", false);
    auto vars = portal.Vars();
    vars.push_back(InstalledAppDefaults());
    s.Start(RemindRequest{}.Bytes(), vars);
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    uint32 dark = PaletteBackground("dark");
    EXPECT_TRUE(s.x.WaitFor([&] { return FormBackground(s.x, shell) == dark; }, 20s))
        << "the portal's answer was not applied";
    ExpectReadable(s.x, shell, 4.5, true);
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

// The portal speaks before XSETTINGS, but "no preference" leaves it to the theme name.
TEST(Appearance, PortalBeforeXSettings) {
    const struct {
        const char *colorScheme, *scheme;
    } cases[] = {{"prefer-light", "light"}, {"default", "high-contrast-dark"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colorScheme);
        Session s(false);
        XSettingsDaemon daemon(s.server, "Net/ThemeName \"HighContrastInverse\"\n");
        SettingsPortal portal(s.server);
        portal.Set("org.gnome.desktop.interface", "color-scheme", c.colorScheme);
        auto vars = portal.Vars();
        vars.push_back(InstalledAppDefaults());
        s.Start(ProgressRequest{}.Bytes(), vars);
        Window shell = s.Main("ORVProgress");
        ASSERT_NE(shell, 0u) << s.Finish();
        EXPECT_EQ(Hex(FormBackground(s.x, shell)), Hex(PaletteBackground(c.scheme)));
        s.x.Click(s.x.Widgets(shell)[1]);
        ExpectAnswer(s.Finish(), "OK");
    }
}

// A colour an administrator set, in xrdb or in an edited app-defaults file, keeps
// every palette out, whatever the desktop and the colorScheme resource say.
struct Explicit : NamedCase {
    bool inAppDefaults;
};

class ExplicitColour : public ::testing::TestWithParam<Explicit> {};

TEST_P(ExplicitColour, WinsOverTheDesktopsScheme) {
    Session s(false);
    XSettingsDaemon daemon(s.server, "Net/ThemeName \"Adwaita-dark\"\n");
    const std::string colour = "OrvUI*Command.background: #ffd700\n";
    TempDir edited;
    std::vector<std::pair<std::string, std::string>> vars{InstalledAppDefaults()};
    if (GetParam().inAppDefaults) {
        for (const char *file : {"OrvUI", "OrvUI-light", "OrvUI-dark"}) {
            std::ifstream f(cAppDefaults + "/" + file);
            std::stringstream text;
            text << f.rdbuf();
            edited.Write(file, text.str() + (file == std::string("OrvUI") ? colour : ""));
        }
        vars = {{"XFILESEARCHPATH", edited.Path() + "/%N%S"}};
    } else {
        s.server.LoadResources(colour);
    }
    s.Start(RemindRequest{}.Bytes(), vars);
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell);
    ASSERT_EQ(w.size(), 4u);
    Geometry ok = s.x.Geom(w[1]);
    auto colours = s.x.Colours(w[1], 0, 0, ok.width, ok.height);
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(Hex(colours[0].first), "#ffd700") << "the administrator's button colour";
    EXPECT_EQ(Hex(FormBackground(s.x, shell)), "#ffffff") << "no dark form around it";
    ExpectReadable(s.x, shell, 4.5, false);
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

INSTANTIATE_TEST_SUITE_P(Where, ExplicitColour,
                         ::testing::Values(Explicit{{"Xrdb"}, false},
                                           Explicit{{"AppDefaults"}, true}),
                         CaseName());

// A session with an XSETTINGS daemon alone says its text size there; Xft.dpi in
// the server's resources, where present, still decides.
TEST(Appearance, XSettingsDpiScalesWhenTheResourcesHaveNone) {
    const struct {
        const char *resources;
        int width;
    } cases[] = {{"", 1600}, {"Xft.dpi: 96\n", 800}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.resources);
        Session s(false, 2400, 1200);
        if (*c.resources)
            s.server.LoadResources(c.resources);
        // A window scaling factor of 2 is already inside Xft/DPI.
        XSettingsDaemon daemon(s.server, "Xft/DPI 196608\nGdk/WindowScalingFactor 2\n");
        s.Start(RemindRequest{}.Bytes(), {InstalledAppDefaults()});
        Window shell = s.Main();
        ASSERT_NE(shell, 0u) << s.Finish();
        EXPECT_EQ(s.x.Geom(s.x.Widgets(shell)[0]).width, c.width);
        s.x.SendDeleteWindow(shell);
        ExpectAnswer(s.Finish(), "CLOSED");
    }
}

} // namespace
