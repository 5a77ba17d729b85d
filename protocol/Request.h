#pragma once

// Reading of one request from the agent: the first line, the modifiers, the key
// lines and the raw payloads. Nothing here touches X, so the whole intake can be
// driven from any FILE* (a pipe in production, fmemopen in tests, a fuzzer).

#include <cstddef>
#include <cstdio>
#include <memory>

// Every reader of request lines uses a buffer of this size.
constexpr int cRequestLineSize = 16000;

extern const char progressCommand[];
extern const char actionUICommand[];
extern const char remindCommand[];

extern const char badButtonError[];
extern const char badCommandError[];
extern const char badAutoTimeError[];
extern const char badRemindTimeError[];
extern const char badMaxRemindTimeError[];
extern const char badAutoMessageError[];
extern const char badTitleError[];
extern const char badMessageError[];
extern const char badPreviewError[];
extern const char badActionCountError[];
extern const char noRemindFieldsError[]; // "bad1"

bool IsWhiteOrEol(char c);

// Next line that holds at least two bytes once trailing blanks are cut.
bool GetNextLine(FILE *in, char *buffer, int size);
bool GetNextLine(char *buffer, int size);

// "KEY:%d" as sscanf reads it, except that a number outside int fails the line
// instead of being undefined. key includes the colon.
bool ScanKeyLine(const char *line, const char *key, int &value);

// One raw payload: count bytes and a NUL, kept for the life of the process.
struct Payload {
    std::unique_ptr<char[]> bytes;
    int count = 0;

    const char *Text() const { return bytes.get(); }
    bool Present() const { return bytes != nullptr; }
};

enum class PayloadResult { Read, AllocationFailed, ShortRead };

PayloadResult ReadPayload(FILE *in, int count, Payload &payload);

// Modifier text of the first line against the modifiers one request accepts;
// false when anything else stands there.
struct Modifier {
    const char *text;
    bool *flag;
};
bool ParseModifiers(const char *modifiers, const Modifier *accepted, size_t acceptedCount);

struct ProgressRequest {
    bool xlate = false;
    Payload title;
    Payload message;
    Payload xlatePath; // absent unless given with a count of at least 1
};

struct RemindRequest {
    bool autoFlag = false;
    bool xlate = false;
    int autoTime = 0;      // countdown seconds; 0 without ":AUTO"
    int remindTime = 0;    // after the default and the clamp to maxRemindTime
    int maxRemindTime = 0; // after the default
    Payload title;
    Payload message;
    int actionCount = 0;
    Payload buttonText;
    Payload xlatePath;
};

struct ActionUIRequest {
    bool preview = false;
    bool cancel = false;
    bool remind = false;
    bool autoFlag = false;
    bool xlate = false;
    int autoTime = 0;
    Payload autoMessage;
    int remindTime = 0;
    int maxRemindTime = 0;
    Payload buttonText;
    Payload title;
    Payload message;
    Payload actionPreview;
    Payload xlatePath;
};

// Each returns null when the whole request was read, else the error line to
// answer with. Reading stops at the first failing field.
const char *ReadProgressRequest(FILE *in, const char *modifiers, ProgressRequest &request);
const char *ReadRemindRequest(FILE *in, const char *modifiers, RemindRequest &request);
const char *ReadActionUIRequest(FILE *in, const char *modifiers, ActionUIRequest &request);
