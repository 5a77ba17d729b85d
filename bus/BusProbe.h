#pragma once

// The wire of our own small session-bus client, without any D-Bus library:
// addresses, the messages we write, the messages we read (as far as we keep
// them), and a bounded connect. No X, no GLib.

#include "core/Integers.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace bus {

// A D-Bus address's unix socket: its path, or its abstract name (with
// abstract set).
struct UnixBusAddress {
    std::string name;
    bool abstract = false;
};
// The first usable unix entry of a ';'-separated address; false for none.
bool ParseUnixBusAddress(const char *address, UnixBusAddress &out);
// Every usable unix entry, in order: a stale first one must not hide the next.
std::vector<UnixBusAddress> ParseUnixBusAddresses(const char *address);

// A basic value read from a body: 'b', 'u', 't' or 's' in type, 0 for none kept.
struct BusValue {
    char type = 0;
    bool boolean = false;
    uint32 number = 0;
    std::string text;
    uint64 wide = 0; // 't'

    bool operator==(const BusValue &o) const {
        return type == o.type && boolean == o.boolean && number == o.number && wide == o.wide &&
               text == o.text;
    }
};

constexpr uint8 cMethodCall = 1, cMethodReturn = 2, cError = 3, cSignal = 4;

// One message, as far as the client reads it. Bodies read: "s", "u", "t", "v"
// (nested variants unwrapped down to a basic value), "ssv" and "sa{sv}as".
struct BusMessage {
    uint8 type = 0;
    uint32 serial = 0;
    uint32 replySerial = 0;
    std::string path, interface, member, errorName, signature;
    std::vector<std::string> strings; // the body's leading string arguments
    BusValue value;                   // the body's value ("s" and "v" and "ssv")
    std::vector<std::pair<std::string, BusValue>> properties; // "sa{sv}as"
    bool HasValue() const { return value.type != 0; }
};
// Reads the first message of [data, data+size): its length when complete,
// 0 when more bytes are needed, -1 when malformed or larger than the bound.
int64 ParseBusMessage(const uint8 *data, std::size_t size, BusMessage &out);

// A method call with string arguments. flags: 1 no reply expected, 2 no auto-start.
std::string MethodCall(uint32 serial, const char *destination, const char *path,
                       const char *interface, const char *member,
                       const std::vector<std::string> &args = {}, uint8 flags = 0);
// A method call with one unsigned 64-bit argument.
std::string MethodCallWide(uint32 serial, const char *destination, const char *path,
                           const char *interface, const char *member, uint64 arg, uint8 flags = 0);
// The EXTERNAL authentication line for a user id, NUL byte first.
std::string AuthExternal(uint32 uid);

using Deadline = std::chrono::steady_clock::time_point;
int MillisecondsLeft(Deadline deadline);
// A non-blocking, close-on-exec socket connected to the address; -1 when it
// cannot be by the deadline.
int ConnectUnix(const UnixBusAddress &address, Deadline deadline);

} // namespace bus
