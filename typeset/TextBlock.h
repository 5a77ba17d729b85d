#pragma once

// One laid-out text: measured, drawn and hit-tested in pixels. Paragraphs
// take their direction from their first strong character; a right-to-left
// paragraph starts at the right edge of the width it is laid out in.

#include "typeset/TextEngine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace typeset {

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// A line as laid out: its characters [first, end), counted in characters
// from the text's start, and its place in the block.
struct Line {
    int first = 0, end = 0;
    int y = 0, height = 0, baseline = 0;
    int x = 0, width = 0;
    bool rightToLeft = false;
};

// Layout time grows faster than the text (a word longer than a line most of
// all): 32 KiB, some 450 lines of a message, lay out within a second.
constexpr std::size_t cMaxTextBytes = 32 * 1024;

class TextBlock {
public:
    TextBlock();
    ~TextBlock();
    TextBlock(const TextBlock &) = delete;
    TextBlock &operator=(const TextBlock &) = delete;

    // Lays a UTF-8 text out; wrapWidth > 0 wraps at word boundaries (inside a
    // word where a word is longer) within that many pixels, else each line
    // is as long as its paragraph. Bytes that are no UTF-8 show as U+FFFD.
    // Past cMaxTextBytes the text is cut at a character and an ellipsis ends it.
    void Set(const std::string &utf8, Face face, int wrapWidth = 0);
    const std::string &Text() const { return text_; }

    // Logical size in pixels; a text of no character is one line high.
    int Width() const;
    int Height() const;
    // The direction of the first paragraph.
    bool RightToLeft() const;
    // Characters for which no installed font has a glyph.
    int UnknownGlyphs() const;

    const std::vector<Line> &Lines() const;
    // The line that holds the character; past the end, the last line.
    int LineOf(int character) const;
    // Where a character is drawn, in the block's pixels; its width runs
    // right to left in right-to-left text (x is then its right edge minus width).
    Box CharacterBox(int character) const;
    int CharacterCount() const { return characters_; }

    // Draws with the block's top-left corner at (x, y) on a drawable of the
    // given size, in colour 0xRRGGBB, only inside the clip box.
    void Draw(Display *display, XID drawable, Visual *visual, int drawableWidth, int drawableHeight,
              int x, int y, std::uint32_t rgb, const Box &clip) const;

private:
    void Measure();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string text_;
    int characters_ = 0;
    std::vector<Line> lines_;
    std::vector<int> byteOfCharacter_;
};

// The valid UTF-8 of a text, each byte that starts no valid sequence taken as
// U+FFFD.
std::string ValidUtf8(const std::string &text);

} // namespace typeset
