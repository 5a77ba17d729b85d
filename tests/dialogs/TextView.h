// What a message text shows, line by line: the ink right of its scroll bar, and
// a text of numbered lines that does not fit.
#pragma once

#include "DialogTest.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

constexpr int cNumberedLines = 30;

// Numbered lines without descenders, so that the ink of each line stands apart.
inline std::string NumberedLines() {
    std::string s;
    for (int i = 1; i <= cNumberedLines; ++i) {
        char line[64];
        snprintf(line, sizeof line, "%sLine %02d of this text", i > 1 ? "\n" : "", i);
        s += line;
    }
    return s;
}

// The ink of each text line shown, top to bottom, each cropped to itself.
inline std::vector<Ink> Lines(const Ink &ink) {
    std::vector<Ink> lines;
    auto rowHasInk = [&](int y) {
        for (int x = 0; x < ink.width; ++x)
            if (ink.bits[static_cast<size_t>(y * ink.width + x)])
                return true;
        return false;
    };
    int y = 0;
    while (y < ink.height) {
        if (!rowHasInk(y)) {
            ++y;
            continue;
        }
        int y0 = y;
        while (y < ink.height && rowHasInk(y))
            ++y;
        int x0 = ink.width, x1 = -1;
        for (int yy = y0; yy < y; ++yy)
            for (int x = 0; x < ink.width; ++x)
                if (ink.bits[static_cast<size_t>(yy * ink.width + x)])
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
        Ink line;
        line.width = x1 - x0 + 1;
        line.height = y - y0;
        for (int yy = y0; yy < y; ++yy)
            for (int x = x0; x <= x1; ++x)
                line.bits.push_back(ink.bits[static_cast<size_t>(yy * ink.width + x)]);
        lines.push_back(line);
    }
    return lines;
}

// What a message text shows right of its scroll bar.
class TextArea {
public:
    TextArea(XClient &x, Window text) : x_(x), text_(text) {
        for (Window c : x.Children(text)) {
            Geometry g = x.Geom(c);
            left_ = std::max(left_, g.x + g.width + 2 * g.border);
        }
    }
    Ink Now() {
        Geometry g = x_.Geom(text_);
        return x_.InkOf(text_, left_, 0, g.width - left_, g.height);
    }
    // The view once it has changed from before and drawing has ended.
    Ink Changed(const Ink &before) {
        x_.WaitFor([&] { return !(Now() == before); }, 3s);
        return Settled();
    }
    // The view after a moment in which it could have changed.
    Ink Still() {
        std::this_thread::sleep_for(400ms);
        return Settled();
    }
    Ink Settled() {
        Ink last = Now();
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(60ms);
            Ink now = Now();
            if (now == last)
                return now;
            last = now;
        }
        return last;
    }

private:
    XClient &x_;
    Window text_;
    int left_ = 0;
};
