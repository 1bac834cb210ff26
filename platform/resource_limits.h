#pragma once
// Limits of the process that the engine adjusts at start.
#include <cstdint>

// Raises the soft limit of open files to the hard one (every port needs a few descriptors, and
// some systems start programs with a soft limit of 1024 or less). Returns the soft limit in
// force afterwards; the limit is left as it was when the system refuses.
std::uint64_t RaiseOpenFileLimit();

// Caps the allocator's per-thread arenas at two. Each arena reserves 64 MiB of address space on
// first use, so every port thread would otherwise add 64 MiB to the process for a few KiB of
// frames and saves; the engine's threads allocate little and seldom, so sharing costs nothing.
// Without glibc nothing is done.
void LimitAllocatorArenas();
