// TimeInterval texts against a computation of the same texts written here
// from the rules: the plain text into Buffers of 0 to 40 bytes (numbers and
// words cut, "-", ":" and "." throwing when full) and the whole-second
// format argument, with and without a translation of its templates and digits.

#include "core/Buffer.h"
#include "core/Exceptions.h"
#include "format/FormatOverride.h"
#include "format/FormatPlusArguments.h"
#include "format/TimeInterval.h"
#include "format/TimeIntervalFormatter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

#define CHECK(...)                                                                                 \
    do {                                                                                           \
        if (!(__VA_ARGS__)) {                                                                      \
            fprintf(stderr, "check failed: %s (line %d)\n", #__VA_ARGS__, __LINE__);               \
            abort();                                                                               \
        }                                                                                          \
    } while (0)

// All in microseconds, the unit of the counts under test, so kDay is 86400000000.
const uint64_t kSecond = 1000000, kMinute = 60 * kSecond, kHour = 60 * kMinute, kDay = 24 * kHour;

// Magnitudes only, the sign being kept apart. Each field below days stays under its carry: hours
// to 23, minutes and seconds to 59, millis and micros to 999.
struct Parts {
    bool negative;
    uint64_t days, hours, minutes, seconds, millis, micros;
};

Parts Split(int64_t us) {
    Parts p;
    p.negative = us < 0;
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude 2^63 has
    // no signed counterpart.
    uint64_t m = p.negative ? uint64_t(0) - uint64_t(us) : uint64_t(us);
    // Each step takes one unit out and keeps the remainder. 90061001002 gives 1 day, then 1 hour,
    // 1 minute, 1 second, 1 milli and 2 micros.
    p.days = m / kDay;
    m %= kDay;
    p.hours = m / kHour;
    m %= kHour;
    p.minutes = m / kMinute;
    m %= kMinute;
    p.seconds = m / kSecond;
    m %= kSecond;
    p.millis = m / 1000;
    p.micros = m % 1000;
    return p;
}

// digits is a minimum width, so a longer number is not cut. The cast matches %llu whatever type
// uint64_t is.
std::string Padded(uint64_t n, int digits) {
    char text[32];
    snprintf(text, sizeof text, "%0*llu", digits, static_cast<unsigned long long>(n));
    return text;
}

// A piece of the plain text: single bytes throw when the Buffer is full,
// ranges are cut to what fits.
struct Piece {
    bool single;
    std::string bytes;
};

// The pieces must be split just as the writer splits them, since the place where a full Buffer
// throws or cuts depends on it.
std::vector<Piece> PlainPieces(int64_t us) {
    Parts p = Split(us);
    std::vector<Piece> pieces;
    if (p.negative)
        pieces.push_back({true, "-"});
    // The fraction counts here: one day and one microsecond still shows its clock, as "1 day,
    // 00:00:00.000001".
    bool clockZero =
        p.hours == 0 && p.minutes == 0 && p.seconds == 0 && p.millis == 0 && p.micros == 0;
    if (p.days > 0) {
        pieces.push_back({false, std::to_string(p.days)});
        pieces.push_back({false, p.days == 1 ? " day" : " days"});
        if (clockZero)
            return pieces;
        pieces.push_back({false, ", "});
    }
    pieces.push_back({false, Padded(p.hours, 2)});
    pieces.push_back({true, ":"});
    pieces.push_back({false, Padded(p.minutes, 2)});
    pieces.push_back({true, ":"});
    pieces.push_back({false, Padded(p.seconds, 2)});
    // A zero interval gets this far and reads "00:00:00".
    if (p.millis == 0 && p.micros == 0)
        return pieces;
    pieces.push_back({true, "."});
    pieces.push_back({false, Padded(p.millis, 3)});
    // Three digits are enough for whole milliseconds: 500000 ends in ".500" and 500001 in
    // ".500001".
    if (p.micros != 0)
        pieces.push_back({false, Padded(p.micros, 3)});
    return pieces;
}

void CheckPlain(int64_t us, size_t capacity) {
    std::string expected;
    bool expectThrow = false;
    for (const Piece &piece : PlainPieces(us)) {
        // Cannot wrap, because expected never grows beyond capacity.
        size_t room = capacity - expected.size();
        // A cut range does not stop the output, but the next single byte does. With 3 bytes for
        // one hour, "01" and ":" fit, "00" is cut to nothing and the second ":" throws, leaving
        // "01:". Two days into 0 bytes write nothing and do not throw.
        if (piece.single) {
            if (room == 0) {
                expectThrow = true;
                break;
            }
            expected += piece.bytes;
        } else {
            expected += piece.bytes.substr(0, room);
        }
    }
    // The longest text is that of the lowest count, "-106751991 days, 04:00:54.775808", which has
    // 32 bytes.
    if (capacity >= 40)
        CHECK(!expectThrow && expected.size() <= 32);

    // Exactly the capacity on the heap, so a write past it is caught.
    std::unique_ptr<unsigned char[]> area(new unsigned char[capacity]);
    Buffer buffer(area.get(), area.get() + capacity);
    bool threw = false;
    try {
        Buffer &same = buffer << TimeInterval(us);
        CHECK(&same == &buffer);
    } catch (const DataOverflow &) {
        threw = true;
    }
    CHECK(threw == expectThrow);
    CHECK(buffer.Start() == area.get());
    // Also checked after a throw: what was written before it must still be there.
    CHECK(buffer.WrittenLength() == expected.size());
    CHECK(memcmp(area.get(), expected.data(), expected.size()) == 0);
}

// The translation used in half of the runs: digits become letters, and the
// templates are reworded and reordered.
const char kTranslation[] =
    "0\tA\n1\tB\n2\tC\n3\tD\n4\tE\n5\tF\n6\tG\n7\tH\n8\tI\n9\tJ\n"
    "1 day\tone day\n"
    "-1 day\tminus one day\n"
    "{days} days\t{days}d\n"
    "{days} days, {hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}\t"
    "{seconds1}{seconds10}/{minutes1}{miniutes10}/{hours1}{hours10} + {days}d\n"
    "{hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}\t"
    "{hours10}{hours1}h{miniutes10}{minutes1}\n";

// Takes decimal digits only; "407" becomes "EAH".
std::string Translated(const std::string &digits) {
    std::string out;
    for (char c : digits)
        out += char('A' + (c - '0'));
    return out;
}

// Only the templates listed in kTranslation are reworded, but digits change in all of them: minus
// two days is "-C days", while one day and one hour is "1 day, AB:AA:AA", its leading 1 being
// template text.
std::string ExpectedArgument(int64_t us, bool translated) {
    Parts p = Split(us);
    std::string sign = p.negative ? "-" : "";
    auto number = [&](uint64_t n) {
        std::string text = std::to_string(n);
        return translated ? Translated(text) : text;
    };
    std::string h10 = number(p.hours / 10), h1 = number(p.hours % 10);
    std::string m10 = number(p.minutes / 10), m1 = number(p.minutes % 10);
    std::string s10 = number(p.seconds / 10), s1 = number(p.seconds % 10);
    std::string days = number(p.days);
    // Unlike in PlainPieces the fraction is ignored, so a day and a half second is "1 day". The
    // sign survives: minus half a second is "-00:00:00".
    bool clockZero = p.hours == 0 && p.minutes == 0 && p.seconds == 0;
    std::string clock = h10 + h1 + ":" + m10 + m1 + ":" + s10 + s1;
    if (p.days == 0) {
        // The reworded clock leaves the seconds out: 01:02:03 becomes "ABhAC".
        if (translated && !p.negative)
            return h10 + h1 + "h" + m10 + m1;
        return sign + clock;
    }
    if (p.days == 1) {
        if (clockZero) {
            if (translated)
                return p.negative ? "minus one day" : "one day";
            return sign + "1 day";
        }
        return sign + "1 day, " + clock;
    }
    if (clockZero)
        return translated && !p.negative ? days + "d" : sign + days + " days";
    // Two days and 01:02:03 become "DA/CA/BA + Cd", which shows that placeholders are found by
    // name and not by position.
    if (translated && !p.negative)
        return s1 + s10 + "/" + m1 + m10 + "/" + h1 + h10 + " + " + days + "d";
    return sign + days + " days, " + clock;
}

void CheckArgument(int64_t us, bool translated) {
    // Static, so it outlives every scope that shows it. The - 1 leaves out the literal's
    // terminating NUL.
    static const FormatOverrideSet translation(UStringRef<UTF8>(
        reinterpret_cast<const unsigned char *>(kTranslation),
        reinterpret_cast<const unsigned char *>(kTranslation) + sizeof kTranslation - 1));
    // Ends with this call, so the translation does not carry over into the next run through the
    // global context.
    std::unique_ptr<FormatOverrideScope> scope;
    if (translated)
        scope.reset(new FormatOverrideScope(translation, GlobalFormatOverrideContext()));
    AutoUString<UTF8> text = ObjectFormatter<TimeInterval>()(TimeInterval(us));
    CHECK(text.NullTerminated());
    CHECK(*text.end() == 0);
    std::string got(reinterpret_cast<const char *>(text.begin()), text.size());
    std::string want = ExpectedArgument(us, translated);
    if (got != want) {
        fprintf(stderr, "%lld: got '%s' want '%s'\n", static_cast<long long>(us), got.c_str(),
                want.c_str());
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    // The dialogs' own form (whole seconds of a 32-bit count) is the likeliest
    // one, so it gets its own shapes besides the raw 64-bit count.
    int64_t us = 0;
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        us = in.ConsumeIntegral<int64_t>();
        break;
    case 1:
        // Widened before multiplying: a 32-bit count of seconds in microseconds needs 64 bits.
        us = int64_t(in.ConsumeIntegral<int32_t>()) * 1000000;
        break;
    case 2:
        us = int64_t(in.ConsumeIntegral<int32_t>()) * 1000;
        break;
    default:
        // Lands on a whole number of days plus at most about 71 minutes, which makes the day
        // templates and an empty or short clock likely. With a negative day count the addition
        // moves towards zero, so -1 day and 1 hour has a magnitude of 23 hours.
        us = int64_t(in.ConsumeIntegral<int16_t>()) * int64_t(kDay) +
             int64_t(in.ConsumeIntegral<uint32_t>());
        break;
    }
    // Zero is included, and 40 is enough for any text.
    size_t capacity = in.ConsumeIntegralInRange<size_t>(0, 40);
    bool translated = in.ConsumeBool();
    CheckPlain(us, capacity);
    CheckArgument(us, translated);
    return 0;
}
