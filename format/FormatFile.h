#pragma once

#include "files/FileLocation.h"
#include "format/FormatOverride.h"
#include "unicode/BufferOf.h"

// A translation file held in memory: all its bytes, and the overrides parsed
// from them, whose texts are views into those bytes (nothing is copied).
class FormatFile {
public:
    // Reads the whole file with one read of its exact size; the file errors
    // of the reading pass through.
    explicit FormatFile(FileLocation const &location);
    FormatFile(FormatFile const &) = delete;
    FormatFile &operator=(FormatFile const &) = delete;

    // Declared in this order so the overrides go before the bytes they show.
    SizedAutoArray<unsigned char> const contents;
    FormatOverrideSet const overrides;
};
