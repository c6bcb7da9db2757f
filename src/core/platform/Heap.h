#pragma once

namespace platform {

/// Sets the C library's heap to give memory back to the system as soon as
/// it is free: an allocation of 128 KiB or more gets pages of its own,
/// unmapped when it is freed, and a heap whose free top reaches 128 KiB is
/// cut back. By default glibc raises both bounds to the largest block freed
/// so far, so each speech worker's heap kept megabytes of the samples of the
/// synthesis before last. Call once, first thing in main.
void giveFreedMemoryBack();

} // namespace platform
