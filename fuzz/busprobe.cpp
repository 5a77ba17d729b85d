// The session-bus client's readers on arbitrary bytes: a message it parses
// never reaches past what it was given, and an address never crashes it.

#include "accessibility/BusProbe.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    BusMessage m;
    long n = ParseBusMessage(data, size, m);
    if (n < -1 || (n > 0 && static_cast<std::size_t>(n) > size))
        __builtin_trap();
    if (m.hasValue && m.signature != "v" && m.signature != "s")
        __builtin_trap();
    std::string text(reinterpret_cast<const char *>(data), size);
    UnixBusAddress a;
    if (ParseUnixBusAddress(text.c_str(), a) &&
        (a.name.empty() || a.name.find('\0') != std::string::npos))
        __builtin_trap();
    return 0;
}
