#pragma once

// Asks the session bus, without any D-Bus library, whether assistive
// technology is on and where its bus is: a handful of messages over the
// socket, each wait bounded, so that a hung or absent bus only means "off".

#include "core/Integers.h"

#include <cstddef>
#include <string>

struct AccessibilityStatus {
    // The bus replied to all three questions in time (an error is a reply:
    // a bus without the launcher, or the accessibility bus itself, answers so).
    bool answered = false;
    bool enabled = false;      // org.a11y.Status IsEnabled
    bool screenReader = false; // org.a11y.Status ScreenReaderEnabled
    std::string busAddress;    // org.a11y.Bus GetAddress; empty when not answered
};

// A D-Bus address's unix socket: its path, or its abstract name (with
// abstract set). False for any other transport or a malformed address.
struct UnixBusAddress {
    std::string name;
    bool abstract = false;
};
bool ParseUnixBusAddress(const char *address, UnixBusAddress &out);

// One message of the wire format, as far as the probe reads it.
struct BusMessage {
    uint8 type = 0; // 2 method return, 3 error, others ignored
    uint32 replySerial = 0;
    std::string signature;
    bool boolValue = false;  // body "v" holding "b"
    std::string stringValue; // body "s"
    bool hasValue = false;   // one of the two above was read
};
// Reads the first message of [data, data+size): its length when complete,
// 0 when more bytes are needed, -1 when malformed or larger than the bound.
long ParseBusMessage(const uint8 *data, std::size_t size, BusMessage &out);

// The session bus of DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus;
// the whole exchange ends after timeoutMs.
AccessibilityStatus ProbeAccessibilityStatus(int timeoutMs);
// The same for a given address; exposed for tests.
AccessibilityStatus ProbeAccessibilityStatusAt(const char *address, int timeoutMs);
