#include "config/safe_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/resource_limits.h"

namespace {
std::string Reason(const char* what, const std::filesystem::path& path, int err) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

// Closes on every path out.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    // Closes now and reports the result (a late write error can show up only here).
    int Close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

  private:
    int m_fd;
};

// A reason of a refused write, with the right that is missing when the permission bits refuse it.
std::string WithRight(std::string reason, const std::filesystem::path& path, bool bFolder) {
    if (reason.ends_with(std::strerror(EACCES))) {
        const std::string right = DescribeMissingRight(path, bFolder);
        if (!right.empty()) reason += "; " + right;
    }
    return reason;
}

std::filesystem::path TemporaryPath(const std::filesystem::path& path) {
    // Unique within the process and between processes, so that no two writers share one.
    static std::atomic<unsigned long> counter{0};
    std::filesystem::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    return temp;
}
}  // namespace

std::string DescribeMissingRight(const std::filesystem::path& pathIn, bool bFolder) {
    const std::filesystem::path path = pathIn.empty() ? "." : pathIn;
    const std::string what = (bFolder ? "the folder " : "the file ") + path.string();
    const std::string user = UserName(::getuid());
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == EACCES ? user + " cannot reach " + what +
                                     ": a folder above it may not be entered (it needs search "
                                     "permission there)"
                               : std::string();
    const bool write = ::access(path.c_str(), W_OK) == 0;
    const int writeError = errno;
    const bool search = !bFolder || ::access(path.c_str(), X_OK) == 0;
    if (write && search) return {};
    if (!write && writeError != EACCES) return {};  // a read-only file system says so itself
    const char* right = !write && !search ? "write and search permission"
                        : !write          ? "write permission"
                                          : "search permission";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return user + " needs " + right + " on " + what + ", which belongs to " +
           AccountName(st.st_uid) + " with group " + GroupName(st.st_gid) + " and mode " + mode;
}

std::filesystem::path FollowLinks(const std::filesystem::path& path, std::string* error) {
    std::filesystem::path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0) {
            if (error) *error = Reason("cannot read the link", current, errno);
            return {};
        }
        if (static_cast<std::size_t>(n) >= target.size()) continue;  // grew meanwhile: again
        const std::filesystem::path next(std::string(target.data(), static_cast<std::size_t>(n)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    if (error) *error = Reason("cannot follow", path, ELOOP);
    return {};
}

int RemoveStaleTemporaries(const std::filesystem::path& link) {
    // Saves write their temporary files beside the file a link points to.
    const std::filesystem::path followed = FollowLinks(link, nullptr);
    const std::filesystem::path& path = followed.empty() ? link : followed;
    const std::string prefix = path.filename().string() + ".tmp-";
    std::error_code ec;
    std::filesystem::directory_iterator it(path.parent_path().empty() ? "." : path.parent_path(),
                                           ec);
    int removed = 0;
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // The writer's process id follows the prefix, up to the next '-'.
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos) continue;
        if (!std::all_of(rest.begin(), rest.begin() + dash,
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (dash > 9) continue;  // longer than any process id
        const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
        if (pid == ::getpid()) continue;
        if (pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH)) continue;  // still running
        std::error_code rm;
        if (std::filesystem::remove(it->path(), rm)) ++removed;
    }
    return removed;
}

WholeFile ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    WholeFile result;
    // O_NONBLOCK: a pipe or device under that name must not hang the start-up.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        result.status = errno == ENOENT ? WholeFileStatus::kMissing : WholeFileStatus::kCannotOpen;
        if (errno != ENOENT) result.error = Reason("cannot open", path, errno);
        return result;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.status = WholeFileStatus::kCannotOpen;
        result.error = path.string() + " is not a regular file";
        return result;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        result.status = WholeFileStatus::kTooLarge;
        result.error = path.string() + " holds " + std::to_string(st.st_size) +
                       " bytes, more than the " + std::to_string(maxBytes) + " allowed";
        return result;
    }
    // Read up to one byte past the limit: a file that grows while it is read is caught too.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (bytes.size() > maxBytes) {
                result.status = WholeFileStatus::kTooLarge;
                result.error = path.string() + " is larger than the " + std::to_string(maxBytes) +
                               " bytes allowed";
                return result;
            }
            bytes.resize(std::min(maxBytes + 1, bytes.size() * 2));
        }
        const ssize_t n = ::read(fd.Get(), bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.status = WholeFileStatus::kReadError;
            result.error = Reason("cannot read", path, errno);
            return result;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    result.status = WholeFileStatus::kRead;
    result.bytes = std::move(bytes);
    return result;
}

bool CPreparedReplacement::Prepare(const std::filesystem::path& path, std::size_t nBytes) {
    // The old file's inode and pages are given back here, when the last descriptor goes.
    Discard();
    const std::filesystem::path target = FollowLinks(path, nullptr);
    struct stat st {};
    if (target.empty() || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    m_held = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);  // none if unreadable
    m_temp = TemporaryPath(target);
    m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_temp.clear();
        return false;
    }
    m_target = target;
    m_mode = st.st_mode & 07777;
    ::fchmod(m_fd, m_mode);
    // On a memory file system the pages are most of a small write's cost; elsewhere the blocks
    // are left to the write, which allocates them as it always did.
    struct statfs fs {};
    if (nBytes > 0 && ::fstatfs(m_fd, &fs) == 0 && fs.f_type == TMPFS_MAGIC)
        ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(nBytes));
    return true;
}

void CPreparedReplacement::Discard() {
    if (m_fd >= 0) {
        ::unlink(m_temp.c_str());
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_held >= 0) {
        ::close(m_held);
        m_held = -1;
    }
    m_temp.clear();
    m_target.clear();
}

int CPreparedReplacement::TakeFor(const std::filesystem::path& target, unsigned mode,
                                  std::filesystem::path* temp) {
    if (m_fd < 0) return -1;
    if (target != m_target) {
        Discard();
        return -1;
    }
    if ((mode & 07777) != m_mode) ::fchmod(m_fd, mode & 07777);
    *temp = std::move(m_temp);
    m_temp.clear();
    m_target.clear();
    return std::exchange(m_fd, -1);  // the file held stays held: it is the one being replaced
}

bool WriteFileAtomically(const std::filesystem::path& link, std::span<const std::uint8_t> bytes,
                         std::string* error, CPreparedReplacement* next) {
    // Through a symbolic link: the link stays, its target gets the new bytes. A path that is no
    // link (the usual case) is looked at once: its lstat is the stat of the file itself.
    struct stat old {};
    bool exists;
    std::filesystem::path path;
    const bool looked = ::lstat(link.c_str(), &old) == 0;
    if (!looked || !S_ISLNK(old.st_mode)) {
        path = link;
        exists = looked && S_ISREG(old.st_mode);
    } else {
        path = FollowLinks(link, error);
        if (path.empty()) return false;
        exists = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    }
    // A file the operator made read-only is not replaced just because its folder is writable;
    // the bits count for root too, who may write anything.
    if (exists && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        if (error) *error = Reason("cannot write", path, EACCES) + " (the file is read-only)";
        return false;
    }
    if (exists && ::access(path.c_str(), W_OK) != 0) {
        if (error) *error = WithRight(Reason("cannot write", path, errno), path, false);
        return false;
    }
    // A file that is gone meanwhile gets a new one with the usual permissions, not the ones the
    // prepared file was given.
    std::filesystem::path temp;
    int prepared = -1;
    if (next != nullptr) {
        if (exists)
            prepared = next->TakeFor(path, old.st_mode & 07777, &temp);
        else
            next->Discard();
    }
    if (prepared < 0) temp = TemporaryPath(path);
    auto fail = [&](const char* what, const std::filesystem::path& which, int err) {
        if (error) *error = Reason(what, which, err);
        ::unlink(temp.c_str());
        return false;
    };
    FileDescriptor fd(prepared >= 0
                          ? prepared
                          : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.Get() < 0) {
        // Nothing was created, so there is nothing to remove.
        if (error)
            *error = WithRight(Reason("cannot create", temp, errno), temp.parent_path(), true);
        return false;
    }
    // The new file keeps the permissions the operator gave the old one (a prepared file has
    // them already).
    if (exists && prepared < 0) ::fchmod(fd.Get(), old.st_mode & 07777);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot write", temp, errno);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.Get()) != 0) return fail("cannot flush", temp, errno);
    if (fd.Close() != 0) return fail("cannot close", temp, errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot rename over", path, errno);
    // The rename itself is durable only once the folder is flushed. The new file is complete
    // either way, so a folder that cannot be flushed (some file systems refuse) is no failure.
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) ::fsync(dir.Get());
    return true;
}

std::filesystem::path KeepFileAside(const std::filesystem::path& path, const std::string& tag,
                                    std::string* error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path base = path;
    base += "." + tag + "-" + stamp;
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::filesystem::path target = base;
        if (attempt > 1) target += std::string("-").append(std::to_string(attempt));
        // RENAME_NOREPLACE: an earlier file kept aside is never replaced.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno == EEXIST) continue;
        if (errno == EINVAL) {
            // A file system without RENAME_NOREPLACE: a hard link never replaces either.
            if (::link(path.c_str(), target.c_str()) == 0) {
                ::unlink(path.c_str());
                return target;
            }
            if (errno == EEXIST) continue;
        }
        if (error) *error = Reason("cannot rename", path, errno);
        return {};
    }
    if (error) *error = "no free name to keep " + path.string() + " aside";
    return {};
}
