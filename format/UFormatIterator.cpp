/*
 * Cuts a format into literal runs and brace placeholders, one per call, leaving nextPosition on
 * the first byte not yet consumed.
 */
#include "format/UFormatIterator.h"

#include <algorithm>

void UFormatIterator::GetNextSegment() {
    Unit const *const e = text.end();
    if (position == e) {
        segment = UFormatSegment();
        nextPosition = position;
        return;
    }
    Unit const *const open = std::find(position, e, Unit('{'));
    if (open != position) {
        segment = UFormatSegment(false, Middle(text, position, open));
        nextPosition = open;
        return;
    }
    // The first '}' closes the placeholder, so "{a{b}" yields the name "a{b".
    Unit const *const close = std::find(open + 1, e, Unit('}'));
    if (close == e)
        throw BadFormatStringError();
    segment = UFormatSegment(true, Middle(text, open + 1, close));
    nextPosition = close + 1;
}
