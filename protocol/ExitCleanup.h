#pragma once

// The only ways the helper ends. Each writes exactly one response line on
// standard output, pauses two seconds so the agent reads the line before it
// sees the exit, and exits with the status (0 answers, -1 errors).

// Code of a failed translation: 1 for malformed Unicode text, 3 for anything else.
typedef int TranslationError;

[[noreturn]] void ExitCleanup(int status, const char *message);

// "TranslationError: <code> <text last looked up>", status -1.
[[noreturn]] void TranslationErrorExitCleanup(TranslationError code);
