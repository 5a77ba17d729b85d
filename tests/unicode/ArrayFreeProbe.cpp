/*
 * Counts delete[] calls by array address, in one of two ways chosen at build time. Ordinary builds
 * replace the global array operators, so that each non-null delete[] is noted in a table that
 * ArrayFrees searches. Under AddressSanitizer the operators stay untouched and the sanitizer is
 * asked whether it still owns the address.
 */
#include "ArrayFreeProbe.h"

#include <cstdlib>
#include <new>

std::uintptr_t Address(void const *p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

#if defined(__SANITIZE_ADDRESS__)

extern "C" int __sanitizer_get_ownership(volatile void const *p);

void ResetArrayFrees() {}

int ArrayFrees(std::uintptr_t address) {
    return __sanitizer_get_ownership(reinterpret_cast<void const *>(address)) ? 0 : 1;
}

#else

namespace {

// Fixed table: the probe must not allocate from inside operator delete[].
struct FreedArray {
    std::uintptr_t address;
    int count;
};
FreedArray gFreed[4096];
int gFreedCount = 0;

void NoteFree(std::uintptr_t address) {
    for (int i = 0; i < gFreedCount; ++i) {
        if (gFreed[i].address == address) {
            // The allocator may reuse an address, and later frees then add to the same entry;
            // hence the reset before a test.
            ++gFreed[i].count;
            return;
        }
    }
    // Once 4096 different addresses are noted, further ones are dropped and read as 0.
    if (gFreedCount < int(sizeof gFreed / sizeof gFreed[0]))
        gFreed[gFreedCount++] = FreedArray{address, 1};
}

} // namespace

void ResetArrayFrees() {
    gFreedCount = 0;
}

int ArrayFrees(std::uintptr_t address) {
    for (int i = 0; i < gFreedCount; ++i)
        if (gFreed[i].address == address)
            return gFreed[i].count;
    return 0;
}

void *operator new[](std::size_t n) {
    // malloc(0) may return null, which would be taken for failure.
    if (void *p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void operator delete[](void *p) noexcept {
    if (p != nullptr)
        NoteFree(Address(p));
    std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept {
    operator delete[](p);
}

#endif
