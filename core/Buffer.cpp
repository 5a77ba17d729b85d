/*
 * Moves bytes between cursors, clipped beforehand so the range append drops nothing and both
 * advance equally.
 */
#include "core/Buffer.h"

Buffer &operator<<(Buffer &out, ConstBuffer &in) {
    std::size_t n =
        out.UnusedLength() < in.RemainingLength() ? out.UnusedLength() : in.RemainingLength();
    out.Unused() << ConstData(in.position, n);
    out.position += n;
    in.position += n;
    return out;
}
