// The name and the icon task bars, window switchers and title bars show for
// the dialogs: _NET_WM_ICON on every window before it maps, an
// administrator's icon from the resource iconFile, and the package's .desktop
// files naming the windows' classes. No window manager runs: the properties
// are exactly what the program set.
#include "DialogTest.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

const std::string kIcons = std::string(ORV_PACKAGING_DIR) + "/icons/hicolor";
const std::string kApplications = std::string(ORV_PACKAGING_DIR) + "/applications";

struct Image {
    uint32 width = 0, height = 0;
    std::vector<uint32> argb;
};

// The images of a _NET_WM_ICON in order; a malformed property gives a
// zero-sized image at the end.
std::vector<Image> Split(const std::vector<uint32> &items) {
    std::vector<Image> images;
    for (size_t i = 0; i < items.size();) {
        Image image;
        if (items.size() - i < 2 || items.size() - i - 2 < uint64{items[i]} * items[i + 1]) {
            images.push_back(Image{});
            break;
        }
        image.width = items[i];
        image.height = items[i + 1];
        i += 2;
        image.argb.assign(items.begin() + static_cast<long>(i),
                          items.begin() + static_cast<long>(i + image.width * image.height));
        i += image.width * image.height;
        images.push_back(std::move(image));
    }
    return images;
}

// The committed PNG of that size, decoded by ImageMagick rather than by the
// script that generated the program's copy.
std::vector<uint32> PngPixels(int size) {
    std::string s = std::to_string(size);
    std::string command =
        "convert '" + kIcons + "/" + s + "x" + s + "/apps/orvui.png' -depth 8 rgba:-";
    std::vector<uint32> pixels;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return pixels;
    unsigned char p[4];
    while (fread(p, 1, 4, pipe) == 4)
        pixels.push_back(uint32{p[3]} << 24 | uint32{p[0]} << 16 | uint32{p[1]} << 8 | p[2]);
    pclose(pipe);
    return pixels;
}

// How many pixels differ, so that a failure prints a count, not thousands of values.
size_t Differing(const std::vector<uint32> &a, const std::vector<uint32> &b) {
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// The sizes task bars (16, 32) and window switchers (48, 64) ask for, each
// pixel as the package's PNG of that size has it.
void ExpectBuiltInIcon(XClient &x, Window w) {
    SCOPED_TRACE(::testing::Message() << "window " << w);
    std::vector<Image> icon = Split(x.Cardinals(w, "_NET_WM_ICON"));
    const uint32 sizes[] = {16, 32, 48, 64};
    ASSERT_EQ(icon.size(), std::size(sizes));
    for (size_t i = 0; i < icon.size(); ++i) {
        ASSERT_EQ(icon[i].width, sizes[i]);
        ASSERT_EQ(icon[i].height, sizes[i]);
        std::vector<uint32> png = PngPixels(static_cast<int>(sizes[i]));
        ASSERT_EQ(png.size(), size_t{sizes[i]} * sizes[i]) << "convert could not read the PNG";
        EXPECT_EQ(Differing(icon[i].argb, png), 0u) << "in the icon of " << sizes[i] << " px";
    }
    // The 16-px icon: a transparent corner, an opaque tile at the edge's middle,
    // and a light shield in the centre.
    const std::vector<uint32> &small = icon[0].argb;
    EXPECT_EQ(small[0] >> 24, 0u);
    EXPECT_EQ(small[8 * 16 + 1] >> 24, 0xFFu);
    EXPECT_GT(small[5 * 16 + 8] & 0xFF, 0xE0u) << std::hex << small[5 * 16 + 8];
}

// PROGRESS ends with its Hide button; a key would fall into the key guard.
void ClickHide(Session &s, Window shell) {
    auto w = s.x.Widgets(shell);
    ASSERT_EQ(w.size(), 2u);
    s.x.Click(w[1]);
}

TEST(WindowIcon, RemindCarriesTheIcon) {
    Session s(false);
    s.Start(RemindRequest{}.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    ExpectBuiltInIcon(s.x, shell);
    s.x.SendDeleteWindow(shell);
    ExpectAnswer(s.Finish(), "CLOSED");
}

TEST(WindowIcon, ActionUIAndItsPreviewCarryTheIcon) {
    Session s(false);
    ActionRequest r;
    r.modifiers = ":PREVIEW";
    s.Start(r.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    ExpectBuiltInIcon(s.x, shell);
    auto w = s.x.Widgets(shell);
    ASSERT_EQ(w.size(), 3u);
    s.x.Click(w[2]);
    Window popup = s.Preview();
    ASSERT_NE(popup, 0u) << s.Finish();
    ExpectBuiltInIcon(s.x, popup);
    s.x.Click(w[1]);
    ExpectAnswer(s.Finish(), "OK");
}

TEST(WindowIcon, ProgressCarriesTheIcon) {
    Session s(false);
    s.Start(ProgressRequest{}.Bytes());
    Window shell = s.Main("ORVProgress");
    ASSERT_NE(shell, 0u) << s.Finish();
    ExpectBuiltInIcon(s.x, shell);
    ClickHide(s, shell);
    ExpectAnswer(s.Finish(), "OK");
}

// A PAM image of the size, each pixel a pattern of its place; alpha when asked.
std::string Pam(uint32 size, bool alpha, std::vector<uint32> &argb) {
    std::ostringstream out;
    out << "P7\nWIDTH " << size << "\nHEIGHT " << size << "\nDEPTH " << (alpha ? 4 : 3)
        << "\nMAXVAL 255\nTUPLTYPE " << (alpha ? "RGB_ALPHA" : "RGB") << "\nENDHDR\n";
    for (uint32 y = 0; y < size; ++y)
        for (uint32 x = 0; x < size; ++x) {
            unsigned char r = static_cast<unsigned char>(x * 11),
                          g = static_cast<unsigned char>(y * 7),
                          b = static_cast<unsigned char>(x ^ y),
                          a = alpha ? static_cast<unsigned char>(x + y) : 0xFF;
            out << r << g << b;
            if (alpha)
                out << a;
            argb.push_back(uint32{a} << 24 | uint32{r} << 16 | uint32{g} << 8 | b);
        }
    return out.str();
}

TEST(WindowIcon, AnAdministratorsIconFileReplacesTheBuiltInOne) {
    Session s(false);
    TempDir dir;
    std::vector<uint32> first, second;
    std::string pam = Pam(20, true, first) + Pam(40, false, second);
    std::string file = dir.Write("icon.pam", pam);
    s.server.LoadResources("OrvUI.iconFile: " + file + "\nORVProgress.iconFile: " + file + "\n");
    s.Start(ProgressRequest{}.Bytes());
    Window shell = s.Main("ORVProgress");
    ASSERT_NE(shell, 0u) << s.Finish();
    std::vector<Image> icon = Split(s.x.Cardinals(shell, "_NET_WM_ICON"));
    ASSERT_EQ(icon.size(), 2u);
    EXPECT_EQ(icon[0].width, 20u);
    EXPECT_EQ(icon[0].height, 20u);
    EXPECT_EQ(Differing(icon[0].argb, first), 0u);
    EXPECT_EQ(icon[1].width, 40u);
    EXPECT_EQ(icon[1].height, 40u);
    EXPECT_EQ(Differing(icon[1].argb, second), 0u);
    ClickHide(s, shell);
    ExpectAnswer(s.Finish(), "OK");
}

// A file that is no icon must not leave the window without one.
TEST(WindowIcon, AnUnreadableIconFileLeavesTheBuiltInOneWithAWarning) {
    Session s(false);
    TempDir dir;
    std::vector<uint32> ignored;
    std::string pam = Pam(20, true, ignored);
    std::string cut = dir.Write("cut.pam", pam.substr(0, pam.size() - 5));
    s.server.LoadResources("OrvUI.iconFile: " + cut + "\n");
    s.Start(RemindRequest{}.Bytes());
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    ExpectBuiltInIcon(s.x, shell);
    s.x.SendDeleteWindow(shell);
    Outcome o = s.Finish();
    ExpectAnswer(o, "CLOSED");
    EXPECT_NE(o.err.find("iconFile"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("cut short"), std::string::npos) << o.err;
}

// The keys of one .desktop file's [Desktop Entry].
std::map<std::string, std::string> DesktopEntry(const std::string &path) {
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (!line.empty() && line[0] != '#' && line[0] != '[' && eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// Desktops match a window to its .desktop file by WM_CLASS's class, exactly:
// every window class the dialogs use has one file, and no file names another.
TEST(WindowIcon, EachWindowClassHasItsDesktopFile) {
    std::set<std::string> named;
    for (const char *file : {"orvui.desktop", "orvui-progress.desktop"}) {
        auto keys = DesktopEntry(kApplications + "/" + file);
        EXPECT_EQ(keys["Icon"], "orvui") << file;
        EXPECT_EQ(keys["NoDisplay"], "true") << file;
        EXPECT_TRUE(named.insert(keys["StartupWMClass"]).second) << file;
    }
    // Whatever the class, the first window that shows is the dialog's.
    auto any = [](const XClient::ClassHint &) { return true; };
    std::set<std::string> used;
    auto addClasses = [&](Session &s) {
        s.x.FindClients([&](const XClient::ClassHint &h) {
            used.insert(h.cls);
            return true;
        });
    };
    {
        Session s(false);
        s.Start(RemindRequest{}.Bytes());
        Window shell = s.x.AwaitViewable(any);
        ASSERT_NE(shell, 0u) << s.Finish();
        addClasses(s);
        s.x.SendDeleteWindow(shell);
        ExpectAnswer(s.Finish(), "CLOSED");
    }
    {
        Session s(false);
        ActionRequest r;
        r.modifiers = ":PREVIEW";
        s.Start(r.Bytes());
        Window shell = s.Main();
        ASSERT_NE(shell, 0u) << s.Finish();
        auto w = s.x.Widgets(shell);
        ASSERT_EQ(w.size(), 3u);
        s.x.Click(w[2]);
        ASSERT_NE(s.Preview(), 0u) << s.Finish();
        addClasses(s);
        s.x.Click(w[1]);
        ExpectAnswer(s.Finish(), "OK");
    }
    {
        Session s(false);
        s.Start(ProgressRequest{}.Bytes());
        Window shell = s.x.AwaitViewable(any);
        ASSERT_NE(shell, 0u) << s.Finish();
        addClasses(s);
        ClickHide(s, shell);
        ExpectAnswer(s.Finish(), "OK");
    }
    EXPECT_EQ(used, named);
}

} // namespace
