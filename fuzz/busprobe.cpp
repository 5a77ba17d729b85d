// The session-bus client's readers on arbitrary bytes: a message it parses
// never reaches past what it was given, and an address never crashes it.

#include "bus/BusProbe.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    bus::BusMessage m;
    int64 n = bus::ParseBusMessage(data, size, m);
    if (n < -1 || (n > 0 && static_cast<std::size_t>(n) > size))
        __builtin_trap();
    if (m.HasValue() && m.signature != "v" && m.signature != "s" && m.signature != "ssv" &&
        m.signature != "u" && m.signature != "t")
        __builtin_trap();
    if (!m.properties.empty() && m.signature != "sa{sv}as")
        __builtin_trap();
    std::string text(reinterpret_cast<const char *>(data), size);
    for (const bus::UnixBusAddress &a : bus::ParseUnixBusAddresses(text.c_str()))
        if (a.name.empty() || a.name.find('\0') != std::string::npos)
            __builtin_trap();
    return 0;
}
