/*
 * Writes an interval as an optional minus, an optional day count and a clock, taking off the
 * largest unit first and passing the remainder on.
 */
#include "format/TimeInterval.h"

#include "core/ConstData.h"
#include "core/Numeral.h"

namespace {

ConstData Text(char const *text, std::size_t length) {
    return ConstData(reinterpret_cast<unsigned char const *>(text), length);
}

void AppendNumber(Buffer &out, int64 value, uint32 digits) {
    Numeral numeral(value, 10);
    numeral.PadTo(digits);
    out << ConstData(numeral);
}

} // namespace

Buffer &operator<<(Buffer &out, TimeInterval t) {
    int64 const sign = t < TimeInterval::zero ? -1 : 1;
    if (sign < 0)
        out << static_cast<unsigned char>('-');
    // Dividing by a day of t's own sign gives a count that is not negative without negating t,
    // which would overflow for the most negative value. For -36 hours the count is 1 and -12 hours
    // remain.
    TimeInterval const signedDay = TimeInterval::day * sign;
    int64 const days = t / signedDay;
    TimeInterval rest = t;
    if (days > 0) {
        AppendNumber(out, days, 1);
        if (days == 1)
            out << Text(" day", 4);
        else
            out << Text(" days", 5);
        rest = t - signedDay * days;
        if (rest == TimeInterval::zero)
            return out;
        out << Text(", ", 2);
    }
    // Less than a day is left here, so this negation cannot overflow.
    if (sign < 0)
        rest = -rest;

    AppendNumber(out, rest / TimeInterval::hour, 2);
    rest = rest % TimeInterval::hour;
    out << static_cast<unsigned char>(':');
    AppendNumber(out, rest / TimeInterval::minute, 2);
    rest = rest % TimeInterval::minute;
    out << static_cast<unsigned char>(':');
    AppendNumber(out, rest / TimeInterval::second, 2);
    rest = rest % TimeInterval::second;
    if (rest == TimeInterval::zero)
        return out;

    out << static_cast<unsigned char>('.');
    AppendNumber(out, rest / TimeInterval::millisecond, 3);
    rest = rest % TimeInterval::millisecond;
    if (rest == TimeInterval::zero)
        return out;
    // Microseconds follow only when needed: 1.5 s ends in .500, 1.00025 s in .000250.
    AppendNumber(out, rest.Microseconds(), 3);
    return out;
}
