/*
 * Computes with signed 64-bit counts of microseconds and writes them as text into a buffer of
 * fixed size. Operator << puts out the sign, the days, the clock and the fraction at the buffer's
 * current position, leaving out parts that are not needed, and returns the buffer for chaining.
 * When room runs out, numbers and words are cut silently, but a single character such as ':'
 * throws DataOverflow. What was written before the throw stays in the buffer.
 */
#include "format/TimeInterval.h"
#include "core/Buffer.h"
#include "core/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TimeInterval Seconds(int64 n) {
    return TimeInterval::second * n;
}

std::string Written(Buffer const &b) {
    return std::string(reinterpret_cast<char const *>(b.Start()), b.WrittenLength());
}

std::string Text(TimeInterval t) {
    unsigned char area[64];
    Buffer out(Data(area, sizeof area));
    out << t;
    return Written(out);
}

TEST(formatTimeInterval, UnitConstants) {
    EXPECT_EQ(TimeInterval::zero.Microseconds(), 0);
    EXPECT_EQ(TimeInterval::microsecond.Microseconds(), 1);
    EXPECT_EQ(TimeInterval::millisecond.Microseconds(), 1000);
    EXPECT_EQ(TimeInterval::second.Microseconds(), 1000000);
    EXPECT_EQ(TimeInterval::minute.Microseconds(), 60000000);
    // An hour already exceeds a signed 32-bit count of microseconds, so the constants need 64-bit
    // arithmetic.
    EXPECT_EQ(TimeInterval::hour.Microseconds(), 3600000000);
    EXPECT_EQ(TimeInterval::day.Microseconds(), 86400000000);
    EXPECT_EQ(TimeInterval().Microseconds(), 0);
}

TEST(formatTimeInterval, Arithmetic) {
    // This is -7.500001 seconds. Quotient and remainder have to add up again: -7 * 1000000 -
    // 500001 = -7500001.
    TimeInterval const t(-7500001);
    EXPECT_TRUE(t < TimeInterval::zero);
    EXPECT_TRUE(TimeInterval::zero > t);
    EXPECT_TRUE(-t > TimeInterval::zero);
    EXPECT_EQ((-t).Microseconds(), 7500001);
    EXPECT_TRUE(TimeInterval::minute == Seconds(60));
    EXPECT_TRUE(TimeInterval::minute != Seconds(61));
    // The factor may stand on either side of the interval, as the next line shows.
    EXPECT_EQ((TimeInterval::hour * -3).Microseconds(), -10800000000);
    EXPECT_EQ((int64(2) * TimeInterval::day).Microseconds(), 172800000000);
    // Division truncates toward zero; the remainder has the dividend's sign.
    EXPECT_EQ(t / TimeInterval::second, -7);
    EXPECT_EQ((t % TimeInterval::second).Microseconds(), -500001);
    EXPECT_EQ(TimeInterval(7500001) / TimeInterval::second, 7);
    EXPECT_EQ((TimeInterval(7500001) % TimeInterval::second).Microseconds(), 500001);
    EXPECT_EQ(t / -TimeInterval::second, 7);
    EXPECT_EQ((Seconds(90) + Seconds(30) - TimeInterval::minute).Microseconds(), 60000000);
    // The dialogs' countdown: 32-bit seconds widened before multiplying.
    EXPECT_EQ(Seconds(maxint32).Microseconds(), 2147483647000000);
    EXPECT_EQ(Seconds(minint32).Microseconds(), -2147483648000000);
}

TEST(formatTimeInterval, PlainText) {
    TimeInterval const s = TimeInterval::second, m = TimeInterval::minute, h = TimeInterval::hour,
                       d = TimeInterval::day, ms = TimeInterval::millisecond,
                       us = TimeInterval::microsecond;
    // The fraction is left out when zero, has three digits for whole milliseconds and six
    // otherwise: 500 ms gives ".500" and 500 us ".000500". It also forces the clock part, so a day
    // and 250 ms shows "00:00:00.250". Nothing is rounded up: ten days less a microsecond stays at
    // 9 days. The magnitude of minint64 is one more than maxint64, hence the last digit 8 instead
    // of 7.
    struct Case {
        TimeInterval t;
        char const *text;
    } const cases[] = {
        {TimeInterval::zero, "00:00:00"},
        {Seconds(90), "00:01:30"},
        {Seconds(-90), "-00:01:30"},
        {Seconds(-1), "-00:00:01"},
        {Seconds(59), "00:00:59"},
        {Seconds(86399), "23:59:59"},
        {d, "1 day"},
        {d * 2, "2 days"},
        {d * 3 * -1, "-3 days"},
        {-d, "-1 day"},
        {d + h, "1 day, 01:00:00"},
        {-(d * 2 + h * 3 + m * 4 + s * 5), "-2 days, 03:04:05"},
        {s + ms * 500, "00:00:01.500"},
        {s + us, "00:00:01.000001"},
        {s * 2 + ms * 500, "00:00:02.500"},
        {s * 2 + us * 500, "00:00:02.000500"},
        {d + ms * 250, "1 day, 00:00:00.250"},
        {d + us, "1 day, 00:00:00.000001"},
        {us * 5, "00:00:00.000005"},
        {-us, "-00:00:00.000001"},
        {ms * 123 + us * 456, "00:00:00.123456"},
        {d * 10 - us, "9 days, 23:59:59.999999"},
        {Seconds(maxint32), "24855 days, 03:14:07"},
        {Seconds(minint32), "-24855 days, 03:14:08"},
        {TimeInterval(maxint64), "106751991 days, 04:00:54.775807"},
        {TimeInterval(minint64), "-106751991 days, 04:00:54.775808"},
    };
    for (auto const &c : cases)
        EXPECT_EQ(Text(c.t), c.text) << c.t.Microseconds() << " us";
    // The longest text there is; callers that size their area by it need 32 bytes, and the tests
    // here use 64.
    EXPECT_EQ(std::string("-106751991 days, 04:00:54.775808").size(), 32u);
}

TEST(formatTimeInterval, AppendsAtThePositionAndChains) {
    unsigned char area[64];
    Buffer out(Data(area, sizeof area));
    out << static_cast<unsigned char>('[');
    // The interval goes after the '[' already written, and the chain goes on in the same buffer.
    Buffer &same = out << Seconds(61) << static_cast<unsigned char>(']');
    EXPECT_EQ(&same, &out);
    EXPECT_EQ(Written(out), "[00:01:01]");
}

TEST(formatTimeInterval, FullBufferCases) {
    // Whether a short buffer throws depends on what comes next when it is full. With 6 bytes, 90
    // seconds fills "00:01:" and the cut "30" goes unnoticed; with 1 byte, -1 second writes '-',
    // loses "00" and throws at the ':'. Cut numbers keep their leading digits: with 10 bytes the
    // fraction "001" leaves "0", and with 12 bytes "000001" leaves "000".
    struct Case {
        std::size_t room;
        TimeInterval t;
        char const *written;
        bool overflows;
    } const cases[] = {
        // 90 s: the minutes are cut away and the second ':' finds no room.
        {3, Seconds(90), "00:", true},
        {5, Seconds(90), "00:01", true},
        {6, Seconds(90), "00:01:", false},
        {8, Seconds(90), "00:01:30", false},
        // Cut words and numbers stay silent; a whole day has no clock part.
        {2, -TimeInterval::day, "-1", false},
        {3, -TimeInterval::day, "-1 ", false},
        {1, TimeInterval::day * 12, "1", false},
        {0, TimeInterval::day, "", false},
        {0, Seconds(-1), "", true},
        {1, Seconds(-1), "-", true},
        // ", " is cut, then the clock's ':' throws.
        {7, TimeInterval::day + Seconds(1), "1 day, ", true},
        {6, TimeInterval::day + Seconds(1), "1 day,", true},
        // The '.' of the fraction throws.
        {8, Seconds(1) + TimeInterval::millisecond, "00:00:01", true},
        {10, Seconds(1) + TimeInterval::millisecond, "00:00:01.0", false},
        {12, Seconds(1) + TimeInterval::microsecond, "00:00:01.000", false},
    };
    for (auto const &c : cases) {
        // One byte more than the buffer is told about, to catch a write past its end. It also
        // gives the case with no room a real array to point to.
        std::vector<unsigned char> area(c.room + 1, '#');
        Buffer out(Data(area.data(), c.room));
        bool threw = false;
        // Caught here so that the bytes written before the overflow can still be compared.
        try {
            out << c.t;
        } catch (DataOverflow const &) {
            threw = true;
        }
        EXPECT_EQ(Written(out), c.written) << c.room << " bytes, " << c.t.Microseconds() << " us";
        EXPECT_EQ(threw, c.overflows) << c.room << " bytes, " << c.t.Microseconds() << " us";
        EXPECT_EQ(area[c.room], '#') << "wrote past the end";
    }
}

} // namespace
