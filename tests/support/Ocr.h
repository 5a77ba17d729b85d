// Reading back what a window shows with tesseract, for tests that judge what a
// dialog says. Independent of the program's own text drawing: only Xlib, the
// pixels and an OCR engine of its own.
#pragma once

#include <string>

struct _XDisplay;

// What tesseract reads in a rectangle of a window, in the window's own
// coordinates, as UTF-8. The pixels are turned grey, dark text on light (a dark
// background is inverted), scaled up `scale` times with a bilinear filter and
// framed with a margin of the background, then read with `tesseract FILE stdout
// -l lang --psm psm`. lang as tesseract takes it ("eng", "ara+eng"); psm 6 reads
// one block of text, 7 one line. Empty, with the reason in *error when given,
// if the rectangle cannot be grabbed or tesseract fails.
std::string ReadWindowText(_XDisplay *display, unsigned long window, int x, int y, int width,
                           int height, const std::string &lang, int psm = 6, int scale = 3,
                           std::string *error = nullptr);

// How much of the sent text was read: 1 - (Levenshtein distance over Unicode
// code points, all whitespace left out) / max(code points of sent without
// whitespace, 1), clamped to [0, 1]. Malformed UTF-8 counts as U+FFFD a byte.
double LetterAgreement(const std::string &read, const std::string &sent);
