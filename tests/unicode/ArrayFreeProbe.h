#ifndef ORV_TESTS_UNICODE_ARRAYFREEPROBE_H
#define ORV_TESTS_UNICODE_ARRAYFREEPROBE_H

// Observes how often an array was handed to delete[], so ownership tests can
// show one free per array. Under AddressSanitizer a second free aborts by
// itself and the probe only reports whether the array is still allocated.

#include <cstdint>

// Addresses are kept as integers: a freed pointer must not be used again.
std::uintptr_t Address(void const *p);

// Forgets what was observed so far.
void ResetArrayFrees();
// Number of delete[] calls on the array at address since the last reset (0 or 1 under ASan).
int ArrayFrees(std::uintptr_t address);

#endif
