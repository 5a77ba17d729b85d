// AtkText: the read-only texts, their words, sentences and drawn lines.

#include "accessibility/module/Module.h"

#include <X11/IntrinsicP.h>

#include <algorithm>

namespace a11y {

namespace {

// Serves a node's text to ATK by character, word, sentence and line, along with where each
// character is drawn. Offsets count code points in the node's UTF-32 text, so they index it
// directly, and Encode turns a range into UTF-8 on the way out. GetTextAtOffset asks the host for
// the drawn line when a line is wanted, and falls back to Span, which works from the text alone.
// Character positions also come from the host, in widget coordinates, and are translated here.
bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool EndsSentence(char32_t c) {
    return c == '.' || c == '!' || c == '?' || c == '\n';
}

// The span of a unit around offset: [start, end).
void Span(const std::u32string &t, gint offset, AtkTextBoundary boundary, std::size_t &start,
          std::size_t &end) {
    std::size_t size = t.size();
    // The offset may equal the size, the place after the last character. Reading t[size] is then
    // allowed and gives a null character, which counts as neither blank nor sentence end.
    std::size_t at = static_cast<std::size_t>(std::clamp<gint>(offset, 0, static_cast<gint>(size)));
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR:
        start = at;
        end = std::min(at + 1, size);
        return;
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END:
        // A word and the blanks after it.
        start = at;
        // Walks back to a non-blank that follows a blank. In "one two", offset 5 gives [4, 7),
        // while offset 3, the blank, belongs to the word before it and gives [0, 4).
        while (start > 0 && !(IsSpace(t[start - 1]) && !IsSpace(t[start])))
            start--;
        end = at;
        while (end < size && !IsSpace(t[end]))
            end++;
        while (end < size && IsSpace(t[end]))
            end++;
        return;
    case ATK_TEXT_BOUNDARY_SENTENCE_START:
    case ATK_TEXT_BOUNDARY_SENTENCE_END:
        start = at;
        while (start > 0 && !(EndsSentence(t[start - 1])))
            start--;
        // Drops the blanks left over from the previous sentence, but stops at the offset so that
        // start can't pass it. In "Hi. Go on.", offset 5 walks back to 3, moves on to 4, and the
        // span is [4, 10).
        while (start < at && IsSpace(t[start]))
            start++;
        end = at;
        while (end < size && !EndsSentence(t[end]))
            end++;
        if (end < size)
            end++;
        // A newline is left out because it ends a sentence of its own.
        while (end < size && IsSpace(t[end]) && t[end] != '\n')
            end++;
        return;
    default: // lines: the text's own line breaks
        start = at;
        while (start > 0 && t[start - 1] != '\n')
            start--;
        end = at;
        while (end < size && t[end] != '\n')
            end++;
        // The break belongs to the line it ends: in "ab\ncd", offsets 0 to 2 give [0, 3) and
        // offset 3 gives [3, 5).
        if (end < size)
            end++;
        return;
    }
}

gchar *GetText(AtkText *text, gint start, gint end) {
    Node *n = NodeOf(text);
    if (!n)
        return g_strdup("");
    std::size_t size = n->text.size();
    std::size_t s = start < 0 ? 0 : static_cast<std::size_t>(start);
    // A negative end means the end of the text. Encode clamps everything else, so an oversized or
    // reversed range needs no check here.
    std::size_t e = end < 0 ? size : static_cast<std::size_t>(end);
    return Encode(n->text, s, e);
}

gint GetCharacterCount(AtkText *text) {
    Node *n = NodeOf(text);
    return n ? static_cast<gint>(n->text.size()) : 0;
}

gunichar GetCharacterAtOffset(AtkText *text, gint offset) {
    Node *n = NodeOf(text);
    if (!n || offset < 0 || offset >= static_cast<gint>(n->text.size()))
        return 0;
    return n->text[static_cast<std::size_t>(offset)];
}

gint GetCaretOffset(AtkText *) {
    return 0;
}

// The drawn line around offset, when the node's text is laid out: [start, end).
bool DrawnLine(Node *n, gint offset, std::size_t &start, std::size_t &end) {
    // False sends the caller to Span, so a text without a layout is still split at its own line
    // breaks.
    if (!gState.host || gState.host->lineCount(n->widget) <= 0)
        return false;
    std::size_t size = n->text.size();
    int at = std::clamp<gint>(offset, 0, static_cast<gint>(size));
    int first = 0, past = 0;
    if (!gState.host->line(n->widget, gState.host->lineOf(n->widget, at), &first, &past))
        return false;
    // The host's range is cut to the node's text, so a longer laid-out text can't push the span
    // past the end.
    start = std::min(static_cast<std::size_t>(first), size);
    end = std::min(static_cast<std::size_t>(past), size);
    return true;
}

bool IsLineBoundary(AtkTextBoundary boundary) {
    return boundary == ATK_TEXT_BOUNDARY_LINE_START || boundary == ATK_TEXT_BOUNDARY_LINE_END;
}

gchar *GetTextAtOffset(AtkText *text, gint offset, AtkTextBoundary boundary, gint *startOut,
                       gint *endOut) {
    Node *n = NodeOf(text);
    std::size_t start = 0, end = 0;
    // DrawnLine fills start and end as a side effect of the condition, and Span runs when another
    // unit is wanted or no drawn line was found.
    if (n && !(IsLineBoundary(boundary) && DrawnLine(n, offset, start, end)))
        Span(n->text, offset, boundary, start, end);
    *startOut = static_cast<gint>(start);
    *endOut = static_cast<gint>(end);
    return n ? Encode(n->text, start, end) : g_strdup("");
}

// Where the widget draws the character, as laid out and scrolled now, in the
// window's or the screen's coordinates.
void GetCharacterExtents(AtkText *text, gint offset, gint *x, gint *y, gint *width, gint *height,
                         AtkCoordType coords) {
    *x = *y = *width = *height = 0;
    Node *n = NodeOf(text);
    // An offset equal to the size is let through, unlike in GetCharacterAtOffset, so the host can
    // be asked about the place after the last character.
    if (!n || !gState.host || !XtIsRealized(n->widget) || offset < 0 ||
        offset > static_cast<gint>(n->text.size()))
        return;
    int bx = 0, by = 0, bw = 0, bh = 0;
    if (!gState.host->characterBox(n->widget, offset, &bx, &by, &bw, &bh))
        return;
    Position rx = 0, ry = 0;
    XtTranslateCoords(n->widget, static_cast<Position>(bx), static_cast<Position>(by), &rx, &ry);
    *x = rx;
    *y = ry;
    *width = bw;
    *height = bh;
    // XtTranslateCoords gives screen positions, so the window's origin is subtracted: a character
    // at x 340 in a window at x 300 is reported at 40.
    if (coords == ATK_XY_WINDOW && n->window && n->window->widget) {
        Position sx = 0, sy = 0;
        XtTranslateCoords(n->window->widget, 0, 0, &sx, &sy);
        *x -= sx;
        *y -= sy;
    }
}

} // namespace

void TextInit(AtkTextIface *iface) {
    iface->get_character_extents = GetCharacterExtents;
    iface->get_text = GetText;
    iface->get_character_count = GetCharacterCount;
    iface->get_character_at_offset = GetCharacterAtOffset;
    iface->get_caret_offset = GetCaretOffset;
    iface->get_text_at_offset = GetTextAtOffset;
}

} // namespace a11y
