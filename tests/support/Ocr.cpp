/*
 * Turns a rectangle of an X window into text and scores how well a text was read. ReadWindowText
 * runs a chain in which each step feeds the next: grab the pixels as grey, find the background,
 * invert if it is dark, enlarge with a margin, write a PGM file and run tesseract on it. The first
 * step that fails sets the reason and ends the chain with an empty result. LetterAgreement is
 * separate and compares two strings by edit distance over their decoded, blank-free code points.
 */
#include "tests/support/Ocr.h"

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Grey = std::vector<uint8_t>;

// Position of the lowest set bit, 8 for 0xFF00. The test for zero is what ends the loop on an
// empty mask.
int Shift(unsigned long mask) {
    int s = 0;
    while (mask != 0 && (mask & 1) == 0)
        mask >>= 1, ++s;
    return s;
}

// A channel scaled to 0..255 whatever the visual's depth.
unsigned Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    // The mask moved down is also the channel's largest value. For mask 0xF800 the shift is 11 and
    // max is 31, so a field of 16 becomes 16 * 255 / 31 = 131.
    unsigned long const max = mask >> Shift(mask);
    return unsigned(((pixel & mask) >> Shift(mask)) * 255 / max);
}

bool Grab(Display *display, Window window, int x, int y, int width, int height, Grey &grey,
          std::string &why) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) {
        why = "no such window";
        return false;
    }
    if (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) {
        why = "the window's visual has no colour masks";
        return false;
    }
    // XGetImage on a rectangle outside the window raises an X error, which by default ends the
    // whole process, so this is refused beforehand.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > a.width ||
        y + height > a.height) {
        why = "the rectangle is not inside the window";
        return false;
    }
    XImage *image =
        XGetImage(display, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        why = "XGetImage failed (is the window viewable?)";
        return false;
    }
    grey.resize(std::size_t(width) * height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            unsigned long const p = XGetPixel(image, i, j);
            unsigned const r = Channel(p, a.visual->red_mask);
            unsigned const g = Channel(p, a.visual->green_mask);
            unsigned const b = Channel(p, a.visual->blue_mask);
            // The weights add up to 1000, so white stays 255 and the sum fits a byte; pure green
            // becomes 149.
            grey[std::size_t(j) * width + i] = uint8_t((299 * r + 587 * g + 114 * b) / 1000);
        }
    XDestroyImage(image);
    return true;
}

// The most frequent grey, taken as the background because text normally covers less area than what
// lies behind it. On a tie the darkest value wins, as max_element returns the first.
uint8_t Dominant(Grey const &grey) {
    std::size_t count[256] = {};
    for (uint8_t v : grey)
        ++count[v];
    return uint8_t(std::max_element(count, count + 256) - count);
}

// Bilinear, sampling at the centres of the new pixels; the margin takes the
// background so that tesseract sees the text away from the edge.
Grey Enlarge(Grey const &in, int width, int height, int scale, int margin, uint8_t background,
             int &outWidth, int &outHeight) {
    outWidth = width * scale + 2 * margin;
    outHeight = height * scale + 2 * margin;
    Grey out(std::size_t(outWidth) * outHeight, background);
    // Samples past the edge repeat the nearest edge pixel, so the interpolation may ask for column
    // -1 or width.
    auto at = [&](int i, int j) {
        i = std::clamp(i, 0, width - 1);
        j = std::clamp(j, 0, height - 1);
        return double(in[std::size_t(j) * width + i]);
    };
    for (int j = 0; j < height * scale; ++j)
        for (int i = 0; i < width * scale; ++i) {
            // At scale 3, columns 0, 1 and 2 map to -0.33, 0 and 0.33 in the source. floor takes
            // -0.33 to -1, which keeps fx in [0, 1); a plain cast would give 0 and a negative
            // weight.
            double const sx = (i + 0.5) / scale - 0.5, sy = (j + 0.5) / scale - 0.5;
            int const x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
            double const fx = sx - x0, fy = sy - y0;
            double const v = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                             (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
            // A weighted mean of bytes cannot leave 0..255, so adding 0.5 only rounds.
            out[std::size_t(j + margin) * outWidth + i + margin] = uint8_t(v + 0.5);
        }
    return out;
}

// Runs tesseract on one thread (the machines running the tests are shared);
// its standard output.
bool Tesseract(std::string const &image, std::string const &lang, int psm, std::string &text,
               std::string &why) {
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of tesseract; the copy that Spawn puts on
    // 1 does not inherit the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        why = "pipe failed";
        return false;
    }
    int const null = DevNull(O_RDWR);
    pid_t pid = Spawn({"tesseract", image, "stdout", "-l", lang, "--psm", std::to_string(psm)},
                      MergedEnv({{"OMP_THREAD_LIMIT", "1"}}), null, fds[1], null);
    close(null);
    // While this process held a write end, the loop below would never see end of file.
    close(fds[1]);
    char buffer[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // The minute counts for each wait for output, not for the whole run.
        if (poll(&p, 1, 60000) <= 0) {
            why = "tesseract gave no answer within a minute";
            close(fds[0]);
            Terminate(pid);
            return false;
        }
        ssize_t const n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    close(fds[0]);
    int status = 0;
    // Reaps the child and gets its status. Text read before a failure is already in text, but the
    // caller drops it when this returns false.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "tesseract failed (is it and its '" + lang + "' data installed?)";
        return false;
    }
    return true;
}

std::vector<char32_t> CodePoints(std::string const &s) {
    std::vector<char32_t> out;
    auto const *p = reinterpret_cast<unsigned char const *>(s.data());
    auto const *end = p + s.size();
    while (p < end) {
        unsigned char const b = *p;
        // The leading bits give the sequence's length, 0 for a byte that cannot start one. For C3
        // A9 the length is 2 and c starts as 3; the loop then makes it 3 << 6 | 0x29 = 0xE9.
        int const n = b < 0x80         ? 1
                      : (b >> 5) == 6  ? 2
                      : (b >> 4) == 14 ? 3
                      : (b >> 3) == 30 ? 4
                                       : 0;
        char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        // Checking the remaining length first keeps the loop from reading past the end of a
        // truncated sequence.
        bool ok = n != 0 && end - p >= n;
        for (int k = 1; ok && k < n; ++k) {
            ok = (p[k] & 0xC0) == 0x80;
            c = c << 6 | (p[k] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skipping one byte only lets decoding resume at once: E2 41 42 gives U+FFFD, 'A',
            // 'B'.
            ++p;
            continue;
        }
        out.push_back(c);
        p += n;
    }
    return out;
}

// White_Space of the Unicode Character Database.
bool Blank(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::vector<char32_t> Letters(std::string const &s) {
    std::vector<char32_t> all = CodePoints(s);
    all.erase(std::remove_if(all.begin(), all.end(), Blank), all.end());
    return all;
}

} // namespace

std::string ReadWindowText(Display *display, unsigned long window, int x, int y, int width,
                           int height, std::string const &lang, int psm, int scale,
                           std::string *error) {
    std::string why, text;
    Grey grey;
    if (!Grab(display, window, x, y, width, height, grey, why)) {
        if (error != nullptr)
            *error = why;
        return "";
    }
    // tesseract reads dark text on light best.
    uint8_t background = Dominant(grey);
    if (background < 128) {
        for (uint8_t &v : grey)
            v = uint8_t(255 - v);
        // The background value must follow the pixels, or the margin would frame the text in the
        // wrong shade.
        background = uint8_t(255 - background);
    }
    // Enlarge divides by the scale, so zero must not reach it.
    scale = std::max(scale, 1);
    int w = 0, h = 0;
    // The margin equals 8 source pixels a side: at scale 3, a 100 by 20 rectangle becomes 348 by
    // 108.
    Grey const big = Enlarge(grey, width, height, scale, 8 * scale, background, w, h);
    TempDir dir;
    std::string const file = dir / "shot.pgm";
    {
        // The enclosing block closes the stream, so the file is complete before tesseract opens
        // it.
        std::ofstream out(file, std::ios::binary);
        out << "P5\n" << w << " " << h << "\n255\n";
        out.write(reinterpret_cast<char const *>(big.data()), std::streamsize(big.size()));
        if (!out) {
            if (error != nullptr)
                *error = "cannot write " + file;
            return "";
        }
    }
    if (!Tesseract(file, lang, psm, text, why)) {
        if (error != nullptr)
            *error = why;
        return "";
    }
    return text;
}

// Reading "kitten" where "sitting" was sent takes 3 edits over 7 letters, so the score is 1 - 3/7,
// about 0.57. Many surplus letters could push it below 0, hence the clamp. With nothing sent, an
// empty reading scores 1 and any letter scores 0.
double LetterAgreement(std::string const &read, std::string const &sent) {
    std::vector<char32_t> const a = Letters(read), b = Letters(sent);
    // One row of the edit-distance table at a time.
    std::vector<std::size_t> row(b.size() + 1);
    // Against an empty reading, the first j sent letters cost j insertions.
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t const above = row[j];
            // The three choices are dropping a read letter, adding a sent one, or pairing the two,
            // which is free when they match. diagonal keeps the previous row's value at j - 1,
            // which this row has already overwritten.
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    double const score = 1.0 - double(row[b.size()]) / double(std::max<std::size_t>(b.size(), 1));
    return std::clamp(score, 0.0, 1.0);
}
