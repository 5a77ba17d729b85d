// The reader on a real server: text drawn with a core font in a plain window
// is read back, and a blank part of the window reads as nothing.

#include "tests/support/Ocr.h"
#include "tests/support/XHarness.h"

#include <gtest/gtest.h>
// After GoogleTest, whose templates use the names of Xlib's macros.
#include <X11/Xlib.h>

#include <poll.h>

#include <string>
#include <vector>

namespace {

// Waits for an event of the mask on the window, woken by the connection.
bool AwaitEvent(Display *display, Window window, long mask, std::chrono::milliseconds bound) {
    auto const deadline = Clock::now() + bound;
    XEvent e;
    for (;;) {
        if (XCheckWindowEvent(display, window, mask, &e))
            return true;
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        poll(&p, 1, int(left.count()));
    }
}

class ReadBack : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(server.Name().c_str());
        ASSERT_NE(display, nullptr);
        int const screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 20, 20, 640, 160, 0,
                                     BlackPixel(display, screen), WhitePixel(display, screen));
        XSelectInput(display, window, ExposureMask);
        XMapWindow(display, window);
        ASSERT_TRUE(AwaitEvent(display, window, ExposureMask, 10s));
        // The 10x20 of xfonts-base; "fixed", which every server has, otherwise.
        font = XLoadQueryFont(display, "-misc-fixed-medium-r-normal--20-*-*-*-c-100-iso10646-1");
        if (font == nullptr)
            font = XLoadQueryFont(display, "fixed");
        ASSERT_NE(font, nullptr);
        gc = XCreateGC(display, window, 0, nullptr);
        XSetFont(display, gc, font->fid);
        XSetForeground(display, gc, BlackPixel(display, screen));
    }
    void TearDown() override {
        if (display == nullptr)
            return;
        if (gc != nullptr)
            XFreeGC(display, gc);
        if (font != nullptr)
            XFreeFont(display, font);
        XCloseDisplay(display);
    }

    // Draws the lines from the top left; the height they take.
    int Draw(std::vector<std::string> const &lines) {
        int const step = font->ascent + font->descent + 4;
        int y = 10;
        for (std::string const &l : lines) {
            XDrawString(display, window, gc, 10, y + font->ascent, l.data(), int(l.size()));
            y += step;
        }
        XSync(display, False);
        return y;
    }

    XServer server;
    Display *display = nullptr;
    Window window = 0;
    XFontStruct *font = nullptr;
    GC gc = nullptr;
};

// Dark text on light, and light on dark as a dark palette draws it.
TEST_F(ReadBack, TextDrawnInAWindowIsReadBack) {
    std::vector<std::string> const lines = {"Remind Again in 15 minutes",
                                            "The quick brown fox jumps over 13 lazy dogs."};
    int const screen = DefaultScreen(display);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "light on dark" : "dark on light");
        unsigned long const black = BlackPixel(display, screen),
                            white = WhitePixel(display, screen);
        XSetWindowBackground(display, window, dark ? black : white);
        XClearWindow(display, window);
        XSetForeground(display, gc, dark ? white : black);
        int const used = Draw(lines);
        std::string error;
        std::string const read =
            ReadWindowText(display, window, 0, 0, 640, used + 6, "eng", 6, 3, &error);
        ASSERT_EQ(error, "");
        EXPECT_GE(LetterAgreement(read, lines[0] + " " + lines[1]), 0.9) << "read: " << read;

        // The empty part below the text holds nothing to read.
        std::string const blank =
            ReadWindowText(display, window, 0, used + 6, 640, 160 - used - 6, "eng", 6, 3, &error);
        ASSERT_EQ(error, "");
        EXPECT_LT(LetterAgreement(blank, lines[0]), 0.1) << "read: " << blank;
    }
}

TEST_F(ReadBack, SaysWhyItCannotRead) {
    std::string error;
    EXPECT_EQ(ReadWindowText(display, window, 600, 0, 100, 20, "eng", 6, 3, &error), "");
    EXPECT_EQ(error, "the rectangle is not inside the window");
    Draw({"Hide"});
    EXPECT_EQ(ReadWindowText(display, window, 0, 0, 200, 40, "no-such-language", 7, 3, &error), "");
    EXPECT_NE(error.find("tesseract failed"), std::string::npos) << error;
}

} // namespace
