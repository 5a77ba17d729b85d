// A laid-out text: Pango's layout, its lines in pixels, and cairo drawing it.

#include "typeset/TextBlock.h"

#include "typeset/EngineContext.h"

#include <pango/pangocairo.h>

#include <X11/Xlib.h>
#include <cairo-xlib.h>

#include <algorithm>

namespace typeset {

// The layout is created by the first Set, so it is null in a fresh block; whatever measures or
// draws from it needs a Set before it. Holding it here keeps Pango's types out of the header.
struct TextBlock::Impl {
    PangoLayout *layout = nullptr;
    ~Impl() {
        if (layout)
            g_object_unref(layout);
    }
};

namespace {

// Rounds to the nearest pixel, 1024 Pango units being one: 1535 units give 1, 1536 give 2.
int Pixels(int pangoUnits) {
    return PANGO_PIXELS(pangoUnits);
}

} // namespace

// Copies runs of valid text and replaces what stops them, one byte at a time: "a", 0xFF, "b"
// becomes "a", U+FFFD, "b". The result can be longer than the input, as one bad byte turns into
// three.
std::string ValidUtf8(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end) {
        const gchar *bad = nullptr;
        // Given an explicit length, GLib also fails at a NUL and points bad at it, so NULs take
        // the replacement path below.
        if (g_utf8_validate(p, end - p, &bad)) {
            out.append(p, end);
            break;
        }
        // Empty when two bad bytes stand next to each other.
        out.append(p, bad);
        // A NUL is valid UTF-8 to us but ends the text for GLib.
        out.append(*bad == '\0' ? " " : "\xEF\xBF\xBD");
        // Stepping over one byte ensures progress and keeps a valid character that directly
        // follows the bad one.
        p = bad + 1;
    }
    return out;
}

TextBlock::TextBlock() : impl_(new Impl) {}

TextBlock::~TextBlock() = default;

void TextBlock::Set(const std::string &utf8, Face face, int wrapWidth) {
    if (utf8.size() > cMaxTextBytes) {
        std::size_t cut = cMaxTextBytes;
        // Backs off UTF-8 continuation bytes so that no character is split. If a three-byte
        // character starts at byte 32767, byte 32768 is a continuation, cut falls to 32767 and the
        // whole character goes. The index is in range because the text is longer than the limit.
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            cut--;
        text_ = ValidUtf8(utf8.substr(0, cut)) + "\xE2\x80\xA6";
    } else {
        text_ = ValidUtf8(utf8);
    }
    // A reused layout caches results from the shared context, whose resolution and font options
    // Configure may have changed since; it has to be told to drop them.
    if (!impl_->layout)
        impl_->layout = pango_layout_new(Context());
    else
        pango_layout_context_changed(impl_->layout);
    PangoLayout *layout = impl_->layout;
    // The layout keeps its own copy, so it does not matter that a later Configure frees the base
    // description.
    pango_layout_set_font_description(layout, FontOf(face));
    // Each paragraph takes its own direction; a right-to-left one is aligned
    // to the right, as left alignment is mirrored for it.
    pango_layout_set_auto_dir(layout, TRUE);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    if (wrapWidth > 0) {
        pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
        // Needed on reuse too: the layout would otherwise keep the wrap width of the previous Set.
        pango_layout_set_width(layout, -1);
    }
    // The text is already valid and free of NULs, so Pango's byte indexes are offsets into text_,
    // which the table in Measure relies on.
    pango_layout_set_text(layout, text_.data(), static_cast<int>(text_.size()));
    Measure();
}

// Rebuilds the character table first, then the lines, which are converted through it. It has to
// run after each change of text, font or width, since LineOf, CharacterBox and Draw use these
// cached results.
void TextBlock::Measure() {
    PangoLayout *layout = impl_->layout;
    byteOfCharacter_.clear();
    // For "aéb" the table becomes 0, 1, 3 and, with the end entry added below, 4; characters_ is
    // 3.
    for (const char *p = text_.data(), *end = p + text_.size(); p < end; p = g_utf8_next_char(p))
        byteOfCharacter_.push_back(static_cast<int>(p - text_.data()));
    characters_ = static_cast<int>(byteOfCharacter_.size());
    // This extra entry gives the position after the last character a byte offset as well.
    byteOfCharacter_.push_back(static_cast<int>(text_.size()));

    lines_.clear();
    // The reverse lookup, by binary search: with 0, 1, 3, 4, byte 3 is character 2 and byte 4 is
    // the end, 3.
    auto characterOfByte = [&](int byte) {
        return static_cast<int>(
            std::lower_bound(byteOfCharacter_.begin(), byteOfCharacter_.end(), byte) -
            byteOfCharacter_.begin());
    };
    PangoLayoutIter *it = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine *pl = pango_layout_iter_get_line_readonly(it);
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(it, &y0, &y1);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        Line line;
        line.first = characterOfByte(pl->start_index);
        line.end = characterOfByte(pl->start_index + pl->length);
        line.y = Pixels(y0);
        // Subtracting rounded edges makes neighbouring lines meet. A line from 500 to 1600 units
        // covers pixels 0 to 2, height 2; rounding its 1100 units alone would give 1 and leave a
        // gap.
        line.height = Pixels(y1) - line.y;
        line.baseline = Pixels(pango_layout_iter_get_baseline(it));
        line.x = Pixels(logical.x);
        line.width = Pixels(logical.x + logical.width) - line.x;
        line.rightToLeft = pango_layout_line_get_resolved_direction(pl) == PANGO_DIRECTION_RTL;
        lines_.push_back(line);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    // A line ends where the next begins, so that the break belongs to one.
    for (size_t i = 0; i + 1 < lines_.size(); i++)
        lines_[i].end = std::max(lines_[i].first, lines_[i + 1].first);
    if (!lines_.empty())
        lines_.back().end = characters_;
}

int TextBlock::Width() const {
    int width = 0;
    pango_layout_get_pixel_size(impl_->layout, &width, nullptr);
    // A wrapped layout is as wide as it was told to be: right-to-left
    // paragraphs reach its right edge.
    int wrap = pango_layout_get_width(impl_->layout);
    // Pango reports -1 for an unwrapped layout, which keeps its natural width. With a wrap of 300,
    // a text 120 wide counts as 300.
    if (wrap > 0)
        width = std::max(width, Pixels(wrap));
    return width;
}

int TextBlock::Height() const {
    int height = 0;
    pango_layout_get_pixel_size(impl_->layout, nullptr, &height);
    return height;
}

bool TextBlock::RightToLeft() const {
    return !lines_.empty() && lines_.front().rightToLeft;
}

int TextBlock::UnknownGlyphs() const {
    return pango_layout_get_unknown_glyphs_count(impl_->layout);
}

const std::vector<Line> &TextBlock::Lines() const {
    return lines_;
}

int TextBlock::LineOf(int character) const {
    if (lines_.empty())
        return 0;
    for (size_t i = 0; i < lines_.size(); i++)
        if (character < lines_[i].end)
            return static_cast<int>(i);
    return static_cast<int>(lines_.size() - 1);
}

Box TextBlock::CharacterBox(int character) const {
    character = std::clamp(character, 0, characters_);
    PangoRectangle r;
    pango_layout_index_to_pos(impl_->layout, byteOfCharacter_[static_cast<size_t>(character)], &r);
    // Pango gives right-to-left characters a negative width from their right edge. With x at 10240
    // and width -2048 units, the box runs from pixel 8 to 10.
    int x0 = Pixels(std::min(r.x, r.x + r.width));
    int x1 = Pixels(std::max(r.x, r.x + r.width));
    return {x0, Pixels(r.y), x1 - x0, Pixels(r.y + r.height) - Pixels(r.y)};
}

void TextBlock::Draw(Display *display, XID drawable, Visual *visual, int drawableWidth,
                     int drawableHeight, int x, int y, std::uint32_t rgb, const Box &clip) const {
    if (drawableWidth <= 0 || drawableHeight <= 0 || clip.width <= 0 || clip.height <= 0)
        return;
    cairo_surface_t *surface =
        cairo_xlib_surface_create(display, drawable, visual, drawableWidth, drawableHeight);
    cairo_t *cr = cairo_create(surface);
    cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                         (rgb & 0xff) / 255.0);
    // Only the lines in the clip: a long message draws as fast as a short one.
    PangoLayoutIter *it = pango_layout_get_iter(impl_->layout);
    // Runs in step with the iterator: Measure stored one entry per layout line, in the same order.
    size_t i = 0;
    do {
        const Line &line = lines_[i++];
        // In a do-while loop, continue goes to the condition, so the iterator still advances past
        // the skipped line.
        if (y + line.y + line.height <= clip.y)
            continue;
        // Lines run from top to bottom, so no later one can reach into the clip.
        if (y + line.y >= clip.y + clip.height)
            break;
        PangoLayoutLine *pl = pango_layout_iter_get_line_readonly(it);
        PangoRectangle placed, own;
        pango_layout_iter_get_line_extents(it, nullptr, &placed);
        pango_layout_line_get_extents(pl, nullptr, &own);
        // Drawing starts at the line's own origin on its baseline. The difference between the two
        // extents is the shift that alignment gave the line, which matters for right-to-left
        // paragraphs.
        cairo_move_to(cr, x + (placed.x - own.x) / static_cast<double>(PANGO_SCALE),
                      y + pango_layout_iter_get_baseline(it) / static_cast<double>(PANGO_SCALE));
        pango_cairo_show_layout_line(cr, pl);
    } while (pango_layout_iter_next_line(it) && i < lines_.size());
    pango_layout_iter_free(it);
    cairo_destroy(cr);
    // Sends cairo's pending drawing to the drawable before the surface is released.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

} // namespace typeset
