#include "core/platform/Heap.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

namespace {

/// glibc's own starting value of both bounds, kept fixed.
constexpr int kBoundBytes = 128 * 1024;

} // namespace

void giveFreedMemoryBack() {
#ifdef __GLIBC__
    // Setting either bound turns glibc's raising of both off.
    mallopt(M_MMAP_THRESHOLD, kBoundBytes);
    mallopt(M_TRIM_THRESHOLD, kBoundBytes);
#endif
}

} // namespace platform
