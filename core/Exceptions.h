#pragma once

#include <exception>

namespace UnixPlatform {
// Room for per-exception debugging information; nothing is recorded on this
// platform.
class ExceptionDebuggingInfo {};
} // namespace UnixPlatform

// Base of the polymorphic exceptions. It carries no message: its identity is
// its type, and what() answers the mangled name of the most-derived class
// (a DataOverflow answers "12DataOverflow").
class DebuggableException : public std::exception, private UnixPlatform::ExceptionDebuggingInfo {
public:
    const char *what() const noexcept override;
};

// A byte had to be appended to a Buffer with no unused byte left.
class DataOverflow : public DebuggableException {};

// A Stringy was asked to hold more bytes than its 32-bit size can count.
class StringyLengthTooLong {};
