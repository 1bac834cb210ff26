#pragma once
// Limits of the process that the engine adjusts at start, and the words for the limits it cannot
// adjust.
#include <sys/types.h>

#include <cstdint>
#include <string>

// Raises the soft limit of open files to the hard one (every port needs a few descriptors, and
// some systems start programs with a soft limit of 1024 or less). Returns the soft limit in
// force afterwards; the limit is left as it was when the system refuses.
std::uint64_t RaiseOpenFileLimit();

// Caps the allocator's per-thread arenas at two. Each arena reserves 64 MiB of address space on
// first use, so every port thread would otherwise add 64 MiB to the process for a few KiB of
// frames and saves; the engine's threads allocate little and seldom, so sharing costs nothing.
// Without glibc nothing is done.
void LimitAllocatorArenas();

// A write past the file-size limit (RLIMIT_FSIZE) fails with "File too large" instead of ending
// the process with SIGXFSZ, so that it takes the path of any failed write (a full disk).
void IgnoreFileSizeLimitSignal();

// The name of an account ("venue"), or its number for an id no account has ("61234").
std::string AccountName(uid_t uid);
std::string GroupName(gid_t gid);
// "user venue", or "user 61234".
std::string UserName(uid_t uid);

// The process limit of this user (RLIMIT_NPROC: processes and threads of the user together) as
// the operator meets it: "User venue may run at most 2 processes and threads at once (ulimit -u,
// RLIMIT_NPROC)". Empty when there is no such limit.
std::string DescribeProcessLimit();
