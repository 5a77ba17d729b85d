#pragma once

// A signed span of time in microseconds, and its plain (untranslated) text.

#include "core/Buffer.h"
#include "core/Integers.h"

// Arithmetic is plain 64-bit arithmetic without overflow checks; the whole
// signed range (about 106,751,991 days either way) is valid.
class TimeInterval {
public:
    constexpr TimeInterval() : microseconds(0) {}
    constexpr explicit TimeInterval(int64 us) : microseconds(us) {}

    constexpr int64 Microseconds() const { return microseconds; }

    static TimeInterval const zero;
    static TimeInterval const microsecond;
    static TimeInterval const millisecond;
    static TimeInterval const second;
    static TimeInterval const minute;
    static TimeInterval const hour;
    static TimeInterval const day;

private:
    int64 microseconds;
};

inline constexpr TimeInterval TimeInterval::zero{0};
inline constexpr TimeInterval TimeInterval::microsecond{1};
inline constexpr TimeInterval TimeInterval::millisecond{1000};
inline constexpr TimeInterval TimeInterval::second{1000000};
inline constexpr TimeInterval TimeInterval::minute{60000000};
inline constexpr TimeInterval TimeInterval::hour{3600000000};
inline constexpr TimeInterval TimeInterval::day{86400000000};

constexpr bool operator<(TimeInterval a, TimeInterval b) {
    return a.Microseconds() < b.Microseconds();
}
constexpr bool operator>(TimeInterval a, TimeInterval b) {
    return a.Microseconds() > b.Microseconds();
}
constexpr bool operator<=(TimeInterval a, TimeInterval b) {
    return a.Microseconds() <= b.Microseconds();
}
constexpr bool operator>=(TimeInterval a, TimeInterval b) {
    return a.Microseconds() >= b.Microseconds();
}
constexpr bool operator==(TimeInterval a, TimeInterval b) {
    return a.Microseconds() == b.Microseconds();
}
constexpr bool operator!=(TimeInterval a, TimeInterval b) {
    return a.Microseconds() != b.Microseconds();
}

constexpr TimeInterval operator-(TimeInterval a) {
    return TimeInterval(-a.Microseconds());
}
constexpr TimeInterval operator+(TimeInterval a, TimeInterval b) {
    return TimeInterval(a.Microseconds() + b.Microseconds());
}
constexpr TimeInterval operator-(TimeInterval a, TimeInterval b) {
    return TimeInterval(a.Microseconds() - b.Microseconds());
}
constexpr TimeInterval operator*(TimeInterval a, int64 n) {
    return TimeInterval(a.Microseconds() * n);
}
constexpr TimeInterval operator*(int64 n, TimeInterval a) {
    return TimeInterval(n * a.Microseconds());
}
// Truncates toward zero.
constexpr int64 operator/(TimeInterval a, TimeInterval b) {
    return a.Microseconds() / b.Microseconds();
}
// Has the sign of a.
constexpr TimeInterval operator%(TimeInterval a, TimeInterval b) {
    return TimeInterval(a.Microseconds() % b.Microseconds());
}

// Appends e.g. "-2 days, 03:04:05" or "00:00:01.500"; no NUL. Numbers and
// words are cut to what fits; "-", ":" and "." throw DataOverflow when the
// Buffer is full. The longest text is 32 bytes.
Buffer &operator<<(Buffer &out, TimeInterval t);
