#include "core/platform/Heap.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#ifdef __GLIBC__
#include <malloc.h>
#include <mutex>
#endif

// GCC names the sanitizers by macros; clang by __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FARE417_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FARE417_SANITIZED 1
#endif
#endif
#if defined(__GLIBC__) && !defined(FARE417_SANITIZED)
#define FARE417_GLIBC_HEAP 1
#endif

namespace platform {

namespace {

/// glibc's own starting value of both bounds, kept fixed.
constexpr int kBoundBytes = 128 * 1024;

} // namespace

bool glibcHeap() {
#ifdef FARE417_GLIBC_HEAP
    return true;
#else
    return false;
#endif
}

void giveFreedMemoryBack() {
#ifdef FARE417_GLIBC_HEAP
    // Setting either bound turns glibc's raising of both off.
    mallopt(M_MMAP_THRESHOLD, kBoundBytes);
    mallopt(M_TRIM_THRESHOLD, kBoundBytes);
#endif
}

void giveFreePagesBack() {
#ifdef FARE417_GLIBC_HEAP
    static std::mutex oneAtATime;
    const std::lock_guard lock(oneAtATime);
    malloc_trim(0);
#endif
}

} // namespace platform
