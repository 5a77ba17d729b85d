/*
 * Formats an interval as translatable text in whole seconds. The magnitude is split into units, a
 * template is chosen by sign, day count and whether the clock is zero, and the number texts are
 * attached in the order the template names them. Digits go through the integer formatter and
 * templates through the override lookup, so both can be translated.
 */
#include "format/TimeIntervalFormatter.h"

#include "format/FormatPlusArguments.h"

namespace {

// Each template is also the key its translations are found by, so changing a byte, even inside a
// placeholder name, detaches existing overrides.
char const clockOnly[] = "{hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}";
char const oneDay[] = "1 day";
char const daysOnly[] = "{days} days";
char const oneDayClock[] = "1 day, {hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}";
char const daysClock[] =
    "{days} days, {hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}";
char const negativeClockOnly[] = "-{hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}";
char const negativeOneDay[] = "-1 day";
char const negativeDaysOnly[] = "-{days} days";
char const negativeOneDayClock[] =
    "-1 day, {hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}";
char const negativeDaysClock[] =
    "-{days} days, {hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}";

FormatPlusArguments<0> Template(char const *text) {
    return UFormat(CStringRef(text), CStringRef(text));
}

// The digits are tens and units of hours, minutes and seconds, matching the six clock placeholders
// from left to right.
template <std::size_t N>
FormatPlusArguments<N + 6> AddClock(FormatPlusArguments<N> const &f,
                                    AutoUString<UTF8> const (&digits)[6]) {
    return FormatPlusArguments<N + 6>(
        FormatPlusArguments<N + 5>(
            FormatPlusArguments<N + 4>(
                FormatPlusArguments<N + 3>(
                    FormatPlusArguments<N + 2>(FormatPlusArguments<N + 1>(f, digits[0]), digits[1]),
                    digits[2]),
                digits[3]),
            digits[4]),
        digits[5]);
}

} // namespace

AutoUString<UTF8> ObjectFormatter<TimeInterval>::operator()(TimeInterval t) const {
    bool const negative = t < TimeInterval::zero;
    // Unsigned, so that the most negative interval has a magnitude too.
    uint64 const us = uint64(t.Microseconds());
    uint64 rest = negative ? uint64(0) - us : us;
    uint64 const day = uint64(TimeInterval::day.Microseconds());
    uint64 const hour = uint64(TimeInterval::hour.Microseconds());
    uint64 const minute = uint64(TimeInterval::minute.Microseconds());
    uint64 const second = uint64(TimeInterval::second.Microseconds());

    // A magnitude of 183845 seconds gives 2 days, then 3 hours, 4 minutes and 5 seconds.
    uint64 const days = rest / day;
    rest -= days * day;
    uint64 const hours = rest / hour;
    rest -= hours * hour;
    uint64 const minutes = rest / minute;
    rest -= minutes * minute;
    uint64 const seconds = rest / second;

    ObjectFormatter<uint64> const number;
    // These texts own the bytes that the argument views point to, so they must live until
    // MakeUString has returned.
    AutoUString<UTF8> const daysText = number(days);
    AutoUString<UTF8> const digits[6] = {number(hours / 10),   number(hours % 10),
                                         number(minutes / 10), number(minutes % 10),
                                         number(seconds / 10), number(seconds % 10)};

    // The part below a second is already dropped, so 1 day and 0.4 s has a zero clock and reads "1
    // day".
    bool const clockZero = hours == 0 && minutes == 0 && seconds == 0;
    if (days == 0)
        return MakeUString(AddClock(Template(negative ? negativeClockOnly : clockOnly), digits));
    // The one-day templates have no {days} placeholder, so binding daysText here would throw
    // TooFewFormatArguments.
    if (days == 1) {
        if (clockZero)
            return MakeUString(Template(negative ? negativeOneDay : oneDay));
        return MakeUString(
            AddClock(Template(negative ? negativeOneDayClock : oneDayClock), digits));
    }
    // {days} comes first in these templates, so its text is added before the clock digits.
    FormatPlusArguments<1> const withDays(
        Template(negative ? (clockZero ? negativeDaysOnly : negativeDaysClock)
                          : (clockZero ? daysOnly : daysClock)),
        daysText);
    if (clockZero)
        return MakeUString(withDays);
    return MakeUString(AddClock(withDays, digits));
}
