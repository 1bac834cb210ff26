/*
 * Adjusts process-wide settings and turns user ids, group ids and the process limit into text. The
 * functions keep no state of their own, and none throws or reports a refused system call as an
 * error: a lookup without a usable name falls back to the number as text, an unreadable limit to
 * zero or an empty text. The process-limit text builds on the user text, which builds on the
 * account lookup.
 */
#include "platform/resource_limits.h"

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

std::uint64_t RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        // Raised on a copy, so that after a refusal limit still holds the value in force: from
        // 1024 soft and 4096 hard, success returns 4096 and refusal 1024.
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

void LimitAllocatorArenas() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}

void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

std::string AccountName(uid_t uid) {
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // found and its strings point into entry and buffer, so the name must be copied into the
    // result before they go.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && *found->pw_name != '\0')
        return found->pw_name;
    return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    const long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->gr_name != nullptr && *found->gr_name != '\0')
        return found->gr_name;
    return std::to_string(gid);
}

std::string UserName(uid_t uid) { return "user " + AccountName(uid); }

std::string DescribeProcessLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return {};
    std::string who = UserName(::getuid());
    // The text begins with "user ", so index 0 exists even for an id without a name.
    who[0] = 'U';
    return who + " may run at most " + std::to_string(limit.rlim_cur) +
           " processes and threads at once (ulimit -u, RLIMIT_NPROC)";
}
