// The request reader, driven as the helper drives it: the first line, the
// command word, the fields of the request; an error ends through ExitCleanup,
// which this build turns into a FuzzExit. The X part never runs.

#include "protocol/Request.h"
#include "fuzz/FuzzExit.h"
#include "protocol/ExitCleanup.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Aborting, unlike throwing, cannot be taken for one of the request errors that the entry point
// catches.
#define CHECK(...)                                                                                 \
    do {                                                                                           \
        if (!(__VA_ARGS__)) {                                                                      \
            fprintf(stderr, "check failed: %s (line %d)\n", #__VA_ARGS__, __LINE__);               \
            abort();                                                                               \
        }                                                                                          \
    } while (0)

// fmemopen refuses an empty area on some C libraries.
FILE *OpenInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return fopen("/dev/null", "r");
    // Mode "r" only reads, so casting away const does not lead to a write into the fuzzer's bytes.
    return fmemopen(const_cast<uint8_t *>(data), size, "r");
}

// The line reader as the framing rules define it, over the same bytes.
struct ReferenceLines {
    // The unread rest of the input; both pointers refer to the caller's bytes.
    const uint8_t *p, *end;
    // Gives the next line that has at least two bytes left after trimming and silently passes over
    // shorter ones. At the end of the input line keeps its old value. size must be at least 2,
    // since with 1 the cursor would never move.
    bool Next(int size, std::string &line) {
        for (;;) {
            if (p == end)
                return false;
            const uint8_t *start = p;
            // One byte of size is kept for the terminating NUL. A longer line is cut and its rest
            // counts as the next line: with size 5, "abcdef\n" gives "abcd" and then "ef". With
            // size 2 each piece is a single byte, so nothing is ever long enough to return.
            while (p != end && p - start < size - 1) {
                if (*p++ == '\n')
                    break;
            }
            std::string raw(start, p);
            // What follows the NUL in this piece has already been consumed and is lost. The cut
            // comes before the trimming, so blanks in front of the NUL go too.
            raw.resize(strlen(raw.c_str())); // the C string ends at a NUL
            while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\n'))
                raw.pop_back();
            if (raw.size() >= 2) {
                line = raw;
                return true;
            }
        }
    }
};

void CheckKeyLine(const std::string &line);

// Runs both readers in lockstep over the same bytes, each with its own cursor, and requires them
// to end together. lineSize is either 2 to 41, picked by the first input byte, or the size real
// requests use.
void CheckLines(const uint8_t *data, size_t size, int lineSize) {
    FILE *in = OpenInput(data, size);
    CHECK(in);
    ReferenceLines ref{data, data + size};
    // Allocated at exactly lineSize, so that a memory checker can notice a write past the end.
    std::vector<char> buffer(static_cast<size_t>(lineSize));
    std::string expected;
    for (;;) {
        bool got = GetNextLine(in, buffer.data(), lineSize);
        bool want = ref.Next(lineSize, expected);
        CHECK(got == want);
        if (!got)
            break;
        CHECK(expected == buffer.data());
        CheckKeyLine(expected);
    }
    fclose(in);
}

// Key lines as sscanf("KEY:%d") reads them, where the number fits an int;
// outside that range the reader must refuse the line.
void CheckKeyLine(const std::string &line) {
    // Each line is tried with every key, which covers refusals as well as matches.
    static const char *const keys[] = {"TITLE:", "AUTOTIME:", "REMINDTIME:", "XLATEPATH:"};
    for (const char *key : keys) {
        int value = -12345;
        bool got = ScanKeyLine(line.c_str(), key, value);
        size_t n = strlen(key);
        bool want = false;
        long long expected = 0;
        if (line.compare(0, n, key) == 0) {
            const char *p = line.c_str() + n;
            // These are the white-space characters of the C locale, which %d skips before a
            // number.
            while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
                p++;
            // At most one sign is stepped over and a digit must follow directly, so "--5" and "+
            // 5" are refused.
            const char *digits = p + (*p == '+' || *p == '-');
            if (*digits >= '0' && *digits <= '9') {
                // strtoll sets errno on overflow but does not clear it on success, so an old value
                // would spoil the test. 2147483648 fits a long long but not a 32-bit int and must
                // be refused; text after the digits is ignored, so "TITLE:12abc" reads as 12.
                errno = 0;
                expected = strtoll(p, nullptr, 10);
                want = errno == 0 && expected >= INT_MIN && expected <= INT_MAX;
            }
        }
        CHECK(got == want);
        if (got)
            CHECK(value == expected);
    }
}

// A payload is a byte-exact copy of input bytes, NUL-terminated, found after
// the previous payload.
void CheckPayload(const Payload &payload, const uint8_t *data, size_t size, size_t &from) {
    // Calls for one request must follow the order of its payloads in the input, because from only
    // moves forward.
    CHECK(payload.Present());
    CHECK(payload.count >= 1);
    CHECK(payload.Text()[payload.count] == '\0');
    // Keeps size - from below from wrapping around.
    CHECK(from <= size);
    // The earliest match may lie before the place the payload was really read from. That does no
    // harm to later searches, since from then ends up no further than the true end. It also means
    // that the exact position is not proven, only content and order.
    const void *found = memmem(data + from, size - from, payload.Text(), size_t(payload.count));
    CHECK(found);
    from = size_t(static_cast<const uint8_t *>(found) - data) + size_t(payload.count);
}

// A missing payload passes even when allowed is set; only one that was not asked for is an error.
void CheckOptionalPayload(const Payload &payload, bool allowed, const uint8_t *data, size_t size,
                          size_t &from) {
    if (payload.Present()) {
        CHECK(allowed);
        CheckPayload(payload, data, size, from);
    }
}

// Equal times are accepted.
void CheckRemindTimes(int remindTime, int maxRemindTime) {
    CHECK(remindTime > 0);
    CHECK(maxRemindTime > 0);
    CHECK(remindTime <= maxRemindTime);
}

// Comparing a std::string with each literal compares the text, not the addresses.
bool OneOf(const std::string &line, std::initializer_list<const char *> lines) {
    for (const char *l : lines)
        if (line == l)
            return true;
    return false;
}

enum class Command { None, Progress, ActionUI, Remind };

// main: the first line, then the handler of its command word.
Command RunRequest(FILE *in, const uint8_t *data, size_t size) {
    // The same size as in the entry point's reference reader, so both cut an overlong first line
    // at the same byte.
    char line[cRequestLineSize];
    // ExitCleanup throws in this build, so nothing below runs after a failed read, here or in the
    // handlers.
    if (!GetNextLine(in, line, sizeof line))
        ExitCleanup(-1, badCommandError);
    const char *error = nullptr;
    size_t from = 0;
    // Only the start of the line has to match; the remainder goes to the request's own reader.
    if (strncmp(line, progressCommand, strlen(progressCommand)) == 0) {
        ProgressRequest request;
        error = ReadProgressRequest(in, line + strlen(progressCommand), request);
        if (error)
            ExitCleanup(-1, error);
        CheckPayload(request.title, data, size, from);
        CheckPayload(request.message, data, size, from);
        CheckOptionalPayload(request.xlatePath, request.xlate, data, size, from);
        return Command::Progress;
    }
    if (strncmp(line, actionUICommand, strlen(actionUICommand)) == 0) {
        ActionUIRequest request;
        error = ReadActionUIRequest(in, line + strlen(actionUICommand), request);
        if (error)
            ExitCleanup(-1, error);
        // The automatic message comes first among the payloads, so it has to be looked for before
        // the button text.
        if (request.autoFlag) {
            CHECK(request.autoTime >= 1);
            CheckPayload(request.autoMessage, data, size, from);
        } else {
            CHECK(!request.autoMessage.Present());
        }
        // Without the remind flag the two times are left unchecked.
        if (request.remind)
            CheckRemindTimes(request.remindTime, request.maxRemindTime);
        CheckPayload(request.buttonText, data, size, from);
        CheckPayload(request.title, data, size, from);
        CheckPayload(request.message, data, size, from);
        if (request.preview)
            CheckPayload(request.actionPreview, data, size, from);
        else
            CHECK(!request.actionPreview.Present());
        CheckOptionalPayload(request.xlatePath, request.xlate, data, size, from);
        return Command::ActionUI;
    }
    if (strncmp(line, remindCommand, strlen(remindCommand)) == 0) {
        RemindRequest request;
        error = ReadRemindRequest(in, line + strlen(remindCommand), request);
        if (error)
            ExitCleanup(-1, error);
        // Stricter than for the action request: with the flag off the time must be zero.
        CHECK(request.autoFlag ? request.autoTime >= 1 : request.autoTime == 0);
        CheckRemindTimes(request.remindTime, request.maxRemindTime);
        CheckPayload(request.title, data, size, from);
        CheckPayload(request.message, data, size, from);
        CHECK(request.actionCount >= 1);
        CheckPayload(request.buttonText, data, size, from);
        CheckOptionalPayload(request.xlatePath, request.xlate, data, size, from);
        return Command::Remind;
    }
    ExitCleanup(-1, badCommandError);
}

// Error lines each request may end with.
void CheckErrorLine(const FuzzExit &exit, const char *firstLine) {
    // firstLine decides which errors are plausible, so that a handler cannot end with a message
    // that belongs only to another request.
    CHECK(exit.status == -1);
    CHECK(exit.hasLine);
    const std::string &l = exit.line;
    // Allowed after any first line, a recognised command word included.
    if (l == badCommandError)
        return;
    // Errors about the title, the message and the translation path, which all three requests can
    // meet.
    bool shared = OneOf(
        l, {badTitleError, badMessageError, "Error: failed allocating title buffer",
            "Error: failed reading title", "Error: failed allocating message buffer",
            "Error: failed reading message", "Error: failed allocating translation file buffer",
            "Error: failed reading translation file path"});
    if (strncmp(firstLine, progressCommand, strlen(progressCommand)) == 0) {
        CHECK(shared);
    } else if (strncmp(firstLine, actionUICommand, strlen(actionUICommand)) == 0) {
        CHECK(
            shared ||
            OneOf(l, {badButtonError, badAutoTimeError, badRemindTimeError, badMaxRemindTimeError,
                      badAutoMessageError, badPreviewError,
                      "Error: failed allocating button buffer", "Error: failed reading button text",
                      "Error: failed allocating autoMessage buffer",
                      "Error: failed reading autoMessage",
                      "Error: failed allocating preview buffer", "Error: failed reading preview"}));
    } else if (strncmp(firstLine, remindCommand, strlen(remindCommand)) == 0) {
        CHECK(shared ||
              OneOf(l, {noRemindFieldsError, badButtonError, badAutoTimeError, badRemindTimeError,
                        badMaxRemindTimeError, badActionCountError,
                        "Error: failed allocating button buffer", "Error: failed reading button"}));
    } else {
        // Without a known command word the only valid ending is badCommandError, which has already
        // returned above.
        CHECK(false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *in = OpenInput(data, size);
    CHECK(in);
    // The first significant line, as main sees it, to judge the error line.
    std::string firstLine;
    // A separate cursor over the bytes, so that in is still unread when the request starts. If
    // there is no usable line, firstLine stays empty.
    ReferenceLines ref{data, data + size};
    ref.Next(cRequestLineSize, firstLine);
    try {
        // Only FuzzExit is caught; any other exception escapes and counts as a finding.
        RunRequest(in, data, size);
    } catch (const FuzzExit &exit) {
        CheckErrorLine(exit, firstLine.c_str());
    }
    fclose(in);

    // The line reader alone, with a small buffer that cuts long lines.
    if (size > 0)
        CheckLines(data, size, 2 + data[0] % 40);
    // This pass also runs on empty input, where there is no first byte to pick a small size from.
    CheckLines(data, size, cRequestLineSize);
    return 0;
}
