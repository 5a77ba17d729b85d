#pragma once

#include "core/ConstData.h"
#include "core/Data.h"
#include "core/Exceptions.h"

#include <cassert>
#include <cstddef>

// Output cursor over a byte area that fills from its start. The first two
// fields are laid out as a Data: [position, end) is the unused part.
// The written part is [start, position). Does not own the area.
class Buffer {
public:
    unsigned char *position;
    unsigned char *end;
    unsigned char *start;

    Buffer() : position(nullptr), end(nullptr), start(nullptr) {}
    Buffer(Data area) : position(area.theStart), end(area.theEnd), start(area.theStart) {}
    Buffer(unsigned char *areaStart, unsigned char *areaEnd)
        : position(areaStart), end(areaEnd), start(areaStart) {
        assert(areaEnd >= areaStart);
    }

    unsigned char *Start() const { return start; }
    unsigned char *Position() const { return position; }
    unsigned char *End() const { return end; }
    std::size_t UnusedLength() const { return std::size_t(end - position); }
    std::size_t WrittenLength() const { return std::size_t(position - start); }
    bool Exhausted() const { return position == end; }

    ConstData Written() const {
        return start == nullptr ? ConstData() : ConstData(start, position);
    }
    Data Unused() const { return position == nullptr ? Data() : Data(position, end); }

    // Marks n bytes written in place (for example through Unused()); requires
    // n <= UnusedLength().
    void Advance(std::size_t n) {
        assert(n <= UnusedLength());
        position += n;
    }
};

// Input cursor over a byte area consumed from its start. The first two fields
// are laid out as a ConstData: [position, end) is the remaining part. The
// consumed part is [start, position). Does not own the area.
class ConstBuffer {
public:
    const unsigned char *position;
    const unsigned char *end;
    const unsigned char *start;

    ConstBuffer() : position(nullptr), end(nullptr), start(nullptr) {}
    ConstBuffer(ConstData area) : position(area.theStart), end(area.theEnd), start(area.theStart) {}
    ConstBuffer(Data area) : ConstBuffer(ConstData(area)) {}
    ConstBuffer(const unsigned char *areaStart, const unsigned char *areaEnd)
        : position(areaStart), end(areaEnd), start(areaStart) {
        assert(areaEnd >= areaStart);
    }

    const unsigned char *Start() const { return start; }
    const unsigned char *Position() const { return position; }
    const unsigned char *End() const { return end; }
    std::size_t RemainingLength() const { return std::size_t(end - position); }
    std::size_t ConsumedLength() const { return std::size_t(position - start); }
    bool Exhausted() const { return position == end; }

    ConstData Consumed() const {
        return start == nullptr ? ConstData() : ConstData(start, position);
    }
    ConstData Remaining() const {
        return position == nullptr ? ConstData() : ConstData(position, end);
    }

    // The next byte without consuming it; requires !Exhausted().
    unsigned char Peek() const {
        assert(!Exhausted());
        return *position;
    }
    // Consumes and returns the next byte; requires !Exhausted().
    unsigned char Get() {
        assert(!Exhausted());
        return *position++;
    }
    // Consumes n bytes; requires n <= RemainingLength().
    void Advance(std::size_t n) {
        assert(n <= RemainingLength());
        position += n;
    }
};

// Range append: what does not fit is dropped; never throws.
inline Buffer &operator<<(Buffer &out, ConstData source) {
    out.position = (out.Unused() << source).theStart;
    return out;
}

// Single-byte append: a full buffer throws DataOverflow and keeps what it has.
inline Buffer &operator<<(Buffer &out, unsigned char byte) {
    if (out.position == out.end)
        throw DataOverflow();
    *out.position++ = byte;
    return out;
}

// Moves min(unused, remaining) bytes and advances both cursors.
Buffer &operator<<(Buffer &out, ConstBuffer &in);
