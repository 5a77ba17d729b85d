// GoogleTest first: Xlib's None would break its own None.
#include <gtest/gtest.h>

#include "desktop/PersonBusy.h"

#include <ostream>
#include <vector>

namespace {

using busy::Crtc;

struct Outputs {
    // Becomes the suffix of the test's name through the lambda below, so it must be unique and
    // made of letters, digits or underscores.
    const char *name;
    // Each entry in the table reads as x, y, width, height and the number of outputs driven.
    std::vector<Crtc> crtcs;
    bool mirrored;
};

void PrintTo(const Outputs &o, std::ostream *os) {
    *os << o.name;
}

class MirroredOutputs : public ::testing::TestWithParam<Outputs> {};

TEST_P(MirroredOutputs, AreTwoOutputsShowingOnePicture) {
    EXPECT_EQ(busy::Mirrored(GetParam().crtcs), GetParam().mirrored);
}

// Two things count as mirroring: one CRTC driving two outputs, or two rectangles sharing at least
// a pixel. Right and bottom edges are exclusive, so a monitor starting at x = 1920 only touches
// one that is 1920 wide, while one at 1919, 1079 overlaps its last pixel. ThirdMirrorsFirst needs
// pairs compared that are not neighbours in the list.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MirroredOutputs,
    ::testing::Values(
        Outputs{"None", {}, false}, Outputs{"OneMonitor", {{0, 0, 1920, 1080, 1}}, false},
        Outputs{"SideBySide", {{0, 0, 1920, 1080, 1}, {1920, 0, 1920, 1080, 1}}, false},
        Outputs{"Stacked", {{0, 0, 1920, 1080, 1}, {0, 1080, 1920, 1080, 1}}, false},
        Outputs{"TouchingAtACorner", {{0, 0, 1920, 1080, 1}, {1920, 1080, 1280, 1024, 1}}, false},
        Outputs{"ApartWithAGap", {{0, 0, 1366, 768, 1}, {1400, 0, 1024, 768, 1}}, false},
        Outputs{"OneCrtcDrivingTwoOutputs", {{0, 0, 1920, 1080, 2}}, true},
        Outputs{"TwoCrtcsOnOneRectangle", {{0, 0, 1920, 1080, 1}, {0, 0, 1920, 1080, 1}}, true},
        // A panel cloned on a projector of a lower resolution, both at the origin.
        Outputs{"PanelOnASmallerProjector", {{0, 0, 1366, 768, 1}, {0, 0, 1024, 768, 1}}, true},
        Outputs{"ProjectorListedFirst", {{0, 0, 1024, 768, 1}, {0, 0, 1366, 768, 1}}, true},
        Outputs{"SameWidthShorter", {{0, 0, 1920, 1200, 1}, {0, 0, 1920, 1080, 1}}, true},
        Outputs{"SmallerCloneOnASecondMonitor",
                {{0, 0, 1920, 1080, 1}, {1920, 0, 1920, 1080, 1}, {1920, 0, 1024, 768, 1}},
                true},
        Outputs{"OnePixelShared", {{0, 0, 1920, 1080, 1}, {1919, 1079, 1024, 768, 1}}, true},
        Outputs{"ThirdMirrorsFirst",
                {{0, 0, 1920, 1080, 1}, {1920, 0, 1280, 1024, 1}, {0, 0, 1920, 1080, 1}},
                true},
        // An output without a picture shares none.
        Outputs{"EmptyInsideAnother", {{0, 0, 1920, 1080, 1}, {100, 100, 0, 0, 1}}, false}),
    [](const ::testing::TestParamInfo<Outputs> &info) { return std::string(info.param.name); });

// Compares position and size, so two monitors of equal size in different places are different
// areas.
bool Same(const ScreenArea &a, const ScreenArea &b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The monitors stand side by side without overlap: 0 + 1920 = 1920 and 1920 + 1920 = 3840.
const ScreenArea kLeft{0, 0, 1920, 1080}, kRight{1920, 0, 1920, 1080}, kThird{3840, 0, 1280, 1024};
// Covers exactly kLeft and kRight together, and so overlaps each of them.
const ScreenArea kBoth{0, 0, 3840, 1080};

struct Choice {
    const char *name;
    // The area wanted at first; it is also the expected answer when no monitor is free.
    ScreenArea asked;
    // fullScreen holds the areas taken by full-screen windows, which need not match a monitor.
    std::vector<ScreenArea> monitors, fullScreen;
    ScreenArea expected;
};

void PrintTo(const Choice &c, std::ostream *os) {
    *os << c.name;
}

class QuietPlacement : public ::testing::TestWithParam<Choice> {};

TEST_P(QuietPlacement, AvoidsTheFullScreenMonitorWhenAnotherIsFree) {
    const Choice &c = GetParam();
    // The order of the monitors matters, as the first free one is taken.
    ScreenArea got = busy::FreeArea(c.asked, c.monitors, c.fullScreen);
    EXPECT_TRUE(Same(got, c.expected))
        << got.x << "," << got.y << " " << got.width << "x" << got.height;
}

// The asked area stays if nothing full-screen overlaps it. Otherwise the first free monitor wins,
// and with none free the asked area stays after all. Overlap decides, not equality: kBoth is
// passed over when only kLeft is busy, because it contains kLeft, and a full-screen window over
// kBoth makes both monitors busy.
INSTANTIATE_TEST_SUITE_P(
    Monitors, QuietPlacement,
    ::testing::Values(
        Choice{"NotBusy", kLeft, {kLeft, kRight}, {}, kLeft},
        Choice{"BusyElsewhere", kLeft, {kLeft, kRight}, {kRight}, kLeft},
        Choice{"BusyHere", kLeft, {kLeft, kRight}, {kLeft}, kRight},
        Choice{"FirstFreeOfThree", kRight, {kLeft, kRight, kThird}, {kLeft, kRight}, kThird},
        Choice{"EveryMonitorBusy", kLeft, {kLeft, kRight}, {kLeft, kRight}, kLeft},
        Choice{"OneMonitor", kLeft, {kLeft}, {kLeft}, kLeft},
        Choice{"SpanningMonitorListedFirst", kLeft, {kBoth, kLeft, kRight}, {kLeft}, kRight},
        Choice{"FullScreenAcrossBoth", kLeft, {kLeft, kRight}, {kBoth}, kLeft}),
    [](const ::testing::TestParamInfo<Choice> &info) { return std::string(info.param.name); });

struct Desktops {
    const char *name;
    const char *value; // XDG_CURRENT_DESKTOP
    bool gnome;
};

void PrintTo(const Desktops &d, std::ostream *os) {
    *os << d.name;
}

class GnomeSession : public ::testing::TestWithParam<Desktops> {};

TEST_P(GnomeSession, IsNamedAmongTheDesktops) {
    EXPECT_EQ(busy::GnomeDesktop(GetParam().value), GetParam().gnome);
}

// The value is a colon-separated list, and one entry must be exactly GNOME, in capitals.
// "GNOME-Classic:GNOME" passes by its second entry, and the empty entry in ":GNOME" does not end
// the search. An unset variable arrives as a null pointer and counts as no.
INSTANTIATE_TEST_SUITE_P(
    CurrentDesktop, GnomeSession,
    ::testing::Values(Desktops{"Unset", nullptr, false}, Desktops{"Empty", "", false},
                      Desktops{"Gnome", "GNOME", true}, Desktops{"Ubuntu", "ubuntu:GNOME", true},
                      Desktops{"Classic", "GNOME-Classic:GNOME", true},
                      Desktops{"Flashback", "GNOME-Flashback:GNOME", true},
                      Desktops{"Plasma", "KDE", false}, Desktops{"Xfce", "XFCE", false},
                      // Only the whole name counts.
                      Desktops{"ClassicAlone", "GNOME-Classic", false},
                      Desktops{"Lowercase", "gnome", false},
                      Desktops{"EmptyFirst", ":GNOME", true}),
    [](const ::testing::TestParamInfo<Desktops> &info) { return std::string(info.param.name); });

struct RestCase {
    // xKeyboard matters only under Wayland with a silent compositor, where it decides between the
    // X server and nobody.
    bool wayland, compositorAnswers, xKeyboard;
    busy::RestFrom from;
};

// X11 keeps the server's idle time; under XWayland the compositor sees all
// input, XWayland only its own windows', and a native window's keyboard
// nobody's.
TEST(TypingRule, WhoSaysThePersonRested) {
    using busy::RestFrom;
    // The rows show the order of the decision. Without Wayland the X server answers, even if a
    // compositor would. With Wayland an answering compositor comes first, whatever xKeyboard says.
    const RestCase cases[] = {
        {false, false, false, RestFrom::XServer}, {false, true, true, RestFrom::XServer},
        {false, true, false, RestFrom::XServer},  {true, true, false, RestFrom::Compositor},
        {true, true, true, RestFrom::Compositor}, {true, false, true, RestFrom::XServer},
        {true, false, false, RestFrom::Nobody},
    };
    // The rows have no names, so a failure prints its three inputs to identify the row.
    for (const RestCase &c : cases)
        EXPECT_EQ(busy::WhoSaysRest(c.wayland, c.compositorAnswers, c.xKeyboard), c.from)
            << "wayland " << c.wayland << " compositor " << c.compositorAnswers << " X keyboard "
            << c.xKeyboard;
}

} // namespace
