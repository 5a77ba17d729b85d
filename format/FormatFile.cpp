/*
 * Loads a translation file whole and parses it in place: contents is initialised before overrides,
 * which needs the filled buffer to point into.
 */
#include "format/FormatFile.h"

#include "core/Data.h"
#include "files/FileReader.h"
#include "files/FileReadingPath.h"

namespace {

SizedAutoArray<unsigned char> ReadWholeFile(FileLocation const &location) {
    FileReadingPath path(location);
    SizedAutoArray<unsigned char> bytes = CreateArray<unsigned char>(path.Length());
    FileReader(path, 0) >> Data(bytes.Start(), bytes.End());
    path.Close();
    return bytes;
}

} // namespace

FormatFile::FormatFile(FileLocation const &location)
    : contents(ReadWholeFile(location)),
      overrides(UStringRef<UTF8>(contents.Start(), contents.End())) {}
