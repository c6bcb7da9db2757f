#pragma once

namespace platform {

/// True when the heap is glibc's own, which the two calls below set: not
/// under a sanitizer, whose allocator is its own.
bool glibcHeap();

/// Sets the C library's heap to give memory back to the system as soon as
/// it is free: an allocation of 128 KiB or more gets pages of its own,
/// unmapped when it is freed, and a heap whose free top reaches 128 KiB is
/// cut back. By default glibc raises both bounds to the largest block freed
/// so far, so each speech worker's heap kept megabytes of the samples of the
/// synthesis before last. Call once, first thing in main; nothing unless
/// glibcHeap().
void giveFreedMemoryBack();

/// Gives the free pages inside every thread's heap back to the system
/// (malloc_trim), one call at a time: for after a burst of work that freed
/// much. Nothing unless glibcHeap(): under a sanitizer glibc's heap is never
/// set up, and two first trims at once raced in setting it up (a crash, or a
/// thread's end taken for another's).
void giveFreePagesBack();

} // namespace platform
