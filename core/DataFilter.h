#pragma once

#include "core/Buffer.h"
#include "core/ConstData.h"
#include "core/Data.h"

// Turns input bytes into output bytes. The base filter copies. Filters hold
// no state; the process-wide instances are constant-initialised, so they are
// usable before main and from other static initialisers.
class DataFilter {
public:
    constexpr DataFilter() {}

    // Consumes input and produces output until one of the cursors is
    // exhausted.
    virtual void operator()(ConstBuffer &in, Buffer &out) const;

    // These forms call the one above only when they have something to do;
    // they do not report how much was consumed or written.
    void operator()(ConstData in, Data out) const;
    void operator()(ConstBuffer &in, Data out) const;
    void operator()(ConstData in, Buffer &out) const;

    static const DataFilter copy;
};
