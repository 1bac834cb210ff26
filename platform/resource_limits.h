#pragma once
// Limits of the process that the engine adjusts at start.
#include <cstdint>

// Raises the soft limit of open files to the hard one (every port needs a few descriptors, and
// some systems start programs with a soft limit of 1024 or less). Returns the soft limit in
// force afterwards; the limit is left as it was when the system refuses.
std::uint64_t RaiseOpenFileLimit();
