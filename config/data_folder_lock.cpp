#include "config/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "config/safe_file.h"

namespace {
// The holder writes its id right after it took the lock; a look in between finds the file
// empty for a moment.
pid_t ReadHolder(int fd) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        if (n > 0) {
            char* end = nullptr;
            const long pid = std::strtol(text, &end, 10);
            if (end != text && pid > 0 && pid <= 0x3FFFFFFF) return static_cast<pid_t>(pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return 0;
}
}  // namespace

CDataFolderLock::~CDataFolderLock() { Release(); }

CDataFolderLock::CDataFolderLock(CDataFolderLock&& other) noexcept { *this = std::move(other); }

CDataFolderLock& CDataFolderLock::operator=(CDataFolderLock&& other) noexcept {
    if (this == &other) return *this;
    Release();
    m_state = other.m_state;
    m_fd = other.m_fd;
    m_holder = other.m_holder;
    m_folder = std::move(other.m_folder);
    m_error = std::move(other.m_error);
    other.m_fd = -1;
    other.m_state = State::kUnavailable;
    return *this;
}

void CDataFolderLock::Release() {
    if (m_fd >= 0) ::close(m_fd);  // closing the descriptor drops the flock
    m_fd = -1;
    if (m_state == State::kHeld) m_state = State::kUnavailable;
}

CDataFolderLock CDataFolderLock::TryAcquire(const std::filesystem::path& folder) {
    CDataFolderLock lock;
    std::error_code ec;
    lock.m_folder = std::filesystem::absolute(folder.empty() ? "." : folder, ec).lexically_normal();
    if (ec) lock.m_folder = folder;
    // "/venue/." normalises to "/venue/": name the folder without the trailing separator.
    if (!lock.m_folder.has_filename() && lock.m_folder.has_relative_path())
        lock.m_folder = lock.m_folder.parent_path();
    const std::filesystem::path file = lock.m_folder / kDataFolderLockName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        // A folder that cannot be written may still hold the lock file of an earlier run; a
        // read is enough to lock it. Otherwise the first reason is the one that counts.
        const int err = errno;
        if (err != ENOENT) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            lock.m_error = "cannot create " + file.string() + ": " + std::strerror(err);
            if (const std::string right =
                    err == EACCES ? DescribeMissingRight(lock.m_folder, true) : std::string();
                !right.empty())
                lock.m_error += "; " + right;
            return lock;
        }
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            lock.m_state = State::kHeldByOther;
            lock.m_holder = ReadHolder(fd);
        } else {
            lock.m_error = "cannot lock " + file.string() + ": " + std::strerror(err);
        }
        ::close(fd);
        return lock;
    }
    lock.m_fd = fd;
    lock.m_state = State::kHeld;
    // Best effort: a read-only lock file still locks, it only cannot name its holder.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    return lock;
}

std::string CDataFolderLock::DescribeHolder() const {
    const std::string process =
        m_holder > 0 ? "process " + std::to_string(m_holder) : std::string("process unknown");
    return "Another ZelTennis (" + process + ") is running in " + m_folder.string() +
           "; stop it first.";
}
