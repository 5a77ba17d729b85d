#pragma once

// The fuzz build's exit routine throws this instead of pausing and exiting, so
// that one run of the request reader hands control back to the fuzzer.

#include <string>

struct FuzzExit {
    int status;
    bool hasLine;
    std::string line;
};
