// The request reader: lines, key lines and payloads from standard input.

#include "protocol/Request.h"

#include "core/Integers.h"

#include <climits>
#include <cstring>
#include <new>

// Reads the fields of a request from a stream in a fixed order and returns null on success or the
// error line to report. Each request reader parses the modifiers first, since the flags they set
// decide which fields are due. It then takes lines with GetNextLine, numbers with ScanKeyLine, and
// texts with ReadPayloadField, which reads a byte count and then that many raw bytes. The position
// in the stream is shared by all of them, so no field can be read out of turn. After an error the
// request may be partly filled.
const char progressCommand[] = "PROGRESS";
const char actionUICommand[] = "ACTIONUI";
const char remindCommand[] = "REMIND";

const char badButtonError[] = "Error: Bad button text";
const char badCommandError[] = "Error: Bad command";
const char badAutoTimeError[] = "Error: Bad auto time error";
const char badRemindTimeError[] = "Error: Bad remind time error";
const char badMaxRemindTimeError[] = "Error: Bad max remind time error";
const char badAutoMessageError[] = "Error: Bad auto message error";
const char badTitleError[] = "Error: Bad title";
const char badMessageError[] = "Error: Bad message";
const char badPreviewError[] = "Error: Bad preview";
const char badActionCountError[] = "Error: Bad action count";
// Returned when a REMIND request ends before its first field line.
const char noRemindFieldsError[] = "bad1";

namespace {

// Allocation and short-read lines of one payload field.
struct PayloadErrors {
    const char *bad;
    const char *allocation;
    const char *shortRead;
};

const PayloadErrors titleErrors = {badTitleError, "Error: failed allocating title buffer",
                                   "Error: failed reading title"};
const PayloadErrors messageErrors = {badMessageError, "Error: failed allocating message buffer",
                                     "Error: failed reading message"};
const PayloadErrors autoMessageErrors = {badAutoMessageError,
                                         "Error: failed allocating autoMessage buffer",
                                         "Error: failed reading autoMessage"};
const PayloadErrors previewErrors = {badPreviewError, "Error: failed allocating preview buffer",
                                     "Error: failed reading preview"};
// ReadPayloadField returns the bad text for an unusable key line, and null is also its success
// value. A malformed XLATEPATH line thus passes, while a failed allocation or a short read is
// still an error.
const PayloadErrors xlatePathErrors = {nullptr, "Error: failed allocating translation file buffer",
                                       "Error: failed reading translation file path"};

const int cDefaultRemindSeconds = 3600;

// sscanf's notion of white space in the C locale, which the key lines follow.
bool IsScanBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Key line with a text payload after it; null on success.
const char *ReadPayloadField(FILE *in, const char *line, const char *key,
                             const PayloadErrors &errors, Payload &payload) {
    int count = 0;
    // A count below 1 is refused, so an empty text is an error. This also keeps negative counts
    // away from ReadPayload, which converts the count to size_t.
    if (!ScanKeyLine(line, key, count) || count < 1)
        return errors.bad;
    switch (ReadPayload(in, count, payload)) {
    case PayloadResult::Read:
        return nullptr;
    case PayloadResult::AllocationFailed:
        return errors.allocation;
    case PayloadResult::ShortRead:
        break;
    }
    return errors.shortRead;
}

// The optional last field of a request under ":XLATE": anything but a usable
// XLATEPATH line simply means no directory, hence no "bad" line.
const char *ReadXlatePath(FILE *in, char *line, Payload &xlatePath) {
    // End of input is no error here, since the field is optional; xlatePath then keeps what it
    // held. The caller's line buffer must have cRequestLineSize bytes.
    if (!GetNextLine(in, line, cRequestLineSize))
        return nullptr;
    return ReadPayloadField(in, line, "XLATEPATH:", xlatePathErrors, xlatePath);
}

// The remind pair shared by REMIND and ACTIONUI: defaults, then the clamp.
void SettleRemindTimes(int &remindTime, int &maxRemindTime) {
    if (remindTime <= 0)
        remindTime = cDefaultRemindSeconds;
    if (maxRemindTime <= 0)
        maxRemindTime = cDefaultRemindSeconds;
    if (remindTime > maxRemindTime)
        remindTime = maxRemindTime;
}

} // namespace

// Narrower than IsScanBlank: a carriage return does not count, so GetNextLine leaves one at the
// end of a line.
bool IsWhiteOrEol(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Returns the next line that is not blank, with its trailing white space cut off. Leading blanks
// stay, so a key must begin at the first byte. Skipping blank lines also passes over a newline
// that follows a payload. Text longer than size - 1 bytes arrives in pieces over several calls.
bool GetNextLine(FILE *in, char *buffer, int size) {
    for (;;) {
        if (!fgets(buffer, size, in))
            return false;
        // Index of the last byte, or -1 for an empty string, which the loop and the test below
        // both handle.
        int i = static_cast<int>(strlen(buffer)) - 1;
        while (i >= 0 && IsWhiteOrEol(buffer[i]))
            buffer[i--] = '\0';
        // A single byte left counts as blank as well.
        if (i > 0)
            return true;
    }
}

bool GetNextLine(char *buffer, int size) {
    return GetNextLine(stdin, buffer, size);
}

// Accepts the key at the start of the line, optional blanks, one optional sign and at least one
// digit; whatever follows the digits is ignored. "REMINDTIME: +90 s" with the key "REMINDTIME:"
// gives 90. value is written only on success.
bool ScanKeyLine(const char *line, const char *key, int &value) {
    size_t keyLength = strlen(key);
    if (strncmp(line, key, keyLength) != 0)
        return false;
    const char *p = line + keyLength;
    while (IsScanBlank(*p))
        p++;
    bool negative = false;
    // Either sign is stepped over, but only a minus sets negative.
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    // Magnitude of INT_MIN: the largest the digits may reach.
    const int64 limit = negative ? -static_cast<int64>(INT_MIN) : INT_MAX;
    // Testing the limit after each digit keeps the sum far inside 64 bits: it never exceeds ten
    // times the limit plus 9. 2147483648 is refused, but with a minus sign it is accepted as
    // INT_MIN.
    int64 magnitude = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

// count must not be negative. The bytes go into a local buffer first, so payload changes only once
// all of them have arrived; on failure the buffer is freed on return.
PayloadResult ReadPayload(FILE *in, int count, Payload &payload) {
    // count + 1 in size_t: no int overflow for any positive count.
    size_t size = static_cast<size_t>(count) + 1;
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[size]);
    if (!bytes)
        return PayloadResult::AllocationFailed;
    // The payload starts right after the newline of its key line, which fgets has already
    // consumed. Its bytes are taken as they are, newlines included.
    if (fread(bytes.get(), 1, static_cast<size_t>(count), in) != static_cast<size_t>(count))
        return PayloadResult::ShortRead;
    // Lets the bytes be used as a C string; payload.count leaves this terminator out.
    bytes[static_cast<size_t>(count)] = '\0';
    payload.bytes = std::move(bytes);
    payload.count = count;
    return PayloadResult::Read;
}

// Consumes the text from the left, setting the flag of the first entry that matches at each
// position. ":AUTO:XLATE" sets two flags; repeats are allowed, and an empty text succeeds with
// none set. Flags set before an unknown part stay set although the result is false. Accepted texts
// must not be empty, or the loop would never advance.
bool ParseModifiers(const char *modifiers, const Modifier *accepted, size_t acceptedCount) {
    const char *p = modifiers;
    while (*p) {
        size_t i = 0;
        for (; i < acceptedCount; i++) {
            size_t length = strlen(accepted[i].text);
            if (strncmp(p, accepted[i].text, length) == 0) {
                *accepted[i].flag = true;
                p += length;
                break;
            }
        }
        if (i == acceptedCount)
            return false;
    }
    return true;
}

// Expects TITLE, MESSAGE and, under ":XLATE", the optional XLATEPATH.
const char *ReadProgressRequest(FILE *in, const char *modifiers, ProgressRequest &request) {
    const Modifier accepted[] = {{":XLATE", &request.xlate}};
    if (!ParseModifiers(modifiers, accepted, sizeof accepted / sizeof accepted[0]))
        return badCommandError;

    char line[cRequestLineSize];
    const char *error;
    if (!GetNextLine(in, line, sizeof line))
        return badTitleError;
    if ((error = ReadPayloadField(in, line, "TITLE:", titleErrors, request.title)))
        return error;
    if (!GetNextLine(in, line, sizeof line))
        return badMessageError;
    if ((error = ReadPayloadField(in, line, "MESSAGE:", messageErrors, request.message)))
        return error;
    if (request.xlate)
        return ReadXlatePath(in, line, request.xlatePath);
    return nullptr;
}

// Expects AUTOTIME under ":AUTO", then REMINDTIME, MAXREMINDTIME, TITLE, MESSAGE, ACTIONCOUNT,
// BUTTONTEXT and, under ":XLATE", XLATEPATH.
const char *ReadRemindRequest(FILE *in, const char *modifiers, RemindRequest &request) {
    const Modifier accepted[] = {{":AUTO", &request.autoFlag}, {":XLATE", &request.xlate}};
    if (!ParseModifiers(modifiers, accepted, sizeof accepted / sizeof accepted[0]))
        return badCommandError;

    char line[cRequestLineSize];
    const char *error;
    if (!GetNextLine(in, line, sizeof line))
        return noRemindFieldsError;
    if (request.autoFlag) {
        // Unlike the remind times, which fall back to a default, an auto time below 1 is an error.
        if (!ScanKeyLine(line, "AUTOTIME:", request.autoTime) || request.autoTime < 1)
            return badAutoTimeError;
        if (!GetNextLine(in, line, sizeof line))
            return badRemindTimeError;
    }
    if (!ScanKeyLine(line, "REMINDTIME:", request.remindTime))
        return badRemindTimeError;
    if (!GetNextLine(in, line, sizeof line) ||
        !ScanKeyLine(line, "MAXREMINDTIME:", request.maxRemindTime))
        return badMaxRemindTimeError;
    // Runs only when both values are known, because the clamp compares them. Zero and negative
    // values pass the scan and are replaced here.
    SettleRemindTimes(request.remindTime, request.maxRemindTime);

    if (!GetNextLine(in, line, sizeof line))
        return badTitleError;
    if ((error = ReadPayloadField(in, line, "TITLE:", titleErrors, request.title)))
        return error;
    if (!GetNextLine(in, line, sizeof line))
        return badMessageError;
    if ((error = ReadPayloadField(in, line, "MESSAGE:", messageErrors, request.message)))
        return error;
    // The count is checked and stored, but it does not control the reading: one BUTTONTEXT field
    // follows whatever its value.
    if (!GetNextLine(in, line, sizeof line) ||
        !ScanKeyLine(line, "ACTIONCOUNT:", request.actionCount) || request.actionCount < 1)
        return badActionCountError;
    if (!GetNextLine(in, line, sizeof line))
        return badButtonError;
    // Local because the short-read text differs between the two requests that have a button field.
    const PayloadErrors buttonErrors = {badButtonError, "Error: failed allocating button buffer",
                                        "Error: failed reading button"};
    if ((error = ReadPayloadField(in, line, "BUTTONTEXT:", buttonErrors, request.buttonText)))
        return error;
    if (request.xlate)
        return ReadXlatePath(in, line, request.xlatePath);
    return nullptr;
}

// Here BUTTONTEXT comes before TITLE and MESSAGE, the reverse of REMIND. The fields of ":AUTO" and
// then ":REMIND" precede it; those of ":PREVIEW" and ":XLATE" follow the message.
const char *ReadActionUIRequest(FILE *in, const char *modifiers, ActionUIRequest &request) {
    const Modifier accepted[] = {{":PREVIEW", &request.preview},
                                 {":CANCEL", &request.cancel},
                                 {":REMIND", &request.remind},
                                 {":AUTO", &request.autoFlag},
                                 {":XLATE", &request.xlate}};
    if (!ParseModifiers(modifiers, accepted, sizeof accepted / sizeof accepted[0]))
        return badCommandError;

    char line[cRequestLineSize];
    const char *error;
    // Where the input ends decides the line: the field that was due next.
    const char *afterAuto = request.remind ? badRemindTimeError : badTitleError;
    if (!GetNextLine(in, line, sizeof line))
        return request.autoFlag ? badAutoTimeError : afterAuto;
    if (request.autoFlag) {
        if (!ScanKeyLine(line, "AUTOTIME:", request.autoTime) || request.autoTime < 1)
            return badAutoTimeError;
        if (!GetNextLine(in, line, sizeof line))
            return badTitleError;
        if ((error = ReadPayloadField(in, line, "AUTOMESSAGE:", autoMessageErrors,
                                      request.autoMessage)))
            return error;
        if (!GetNextLine(in, line, sizeof line))
            return afterAuto;
    }
    // Without ":REMIND" both times keep the values the caller's request came with; no default is
    // applied.
    if (request.remind) {
        if (!ScanKeyLine(line, "REMINDTIME:", request.remindTime))
            return badRemindTimeError;
        if (!GetNextLine(in, line, sizeof line) ||
            !ScanKeyLine(line, "MAXREMINDTIME:", request.maxRemindTime))
            return badMaxRemindTimeError;
        SettleRemindTimes(request.remindTime, request.maxRemindTime);
        if (!GetNextLine(in, line, sizeof line))
            return badTitleError;
    }
    const PayloadErrors buttonErrors = {badButtonError, "Error: failed allocating button buffer",
                                        "Error: failed reading button text"};
    if ((error = ReadPayloadField(in, line, "BUTTONTEXT:", buttonErrors, request.buttonText)))
        return error;
    if (!GetNextLine(in, line, sizeof line))
        return badTitleError;
    if ((error = ReadPayloadField(in, line, "TITLE:", titleErrors, request.title)))
        return error;
    if (!GetNextLine(in, line, sizeof line))
        return badMessageError;
    if ((error = ReadPayloadField(in, line, "MESSAGE:", messageErrors, request.message)))
        return error;
    // The flag makes the preview mandatory: unlike XLATEPATH, a missing or malformed line fails
    // the request.
    if (request.preview) {
        if (!GetNextLine(in, line, sizeof line))
            return badPreviewError;
        if ((error = ReadPayloadField(in, line, "ACTIONPREVIEW:", previewErrors,
                                      request.actionPreview)))
            return error;
    }
    if (request.xlate)
        return ReadXlatePath(in, line, request.xlatePath);
    return nullptr;
}
