#pragma once
// One engine per data folder. The engine holds an exclusive flock on "ZelTenCfg.lock" beside
// ZelTenCfg.dat for its whole run, with its process id written in the file; tools that write the
// folder's file take the same lock for the moment of their write. The kernel releases the lock
// when the holder's process ends in any way, so a killed engine never blocks the next start.
// The lock file itself stays in the folder (removing it would let two holders lock two different
// files of the same name).
//
// Ownership: a CDataFolderLock is owned by whoever holds the lock (the engine for its run, a
// tool for its write); it is moved, never copied, and releases the lock when destroyed.
#include <sys/types.h>

#include <filesystem>
#include <string>

inline constexpr char kDataFolderLockName[] = "ZelTenCfg.lock";

class CDataFolderLock {
  public:
    enum class State {
        kHeld,         // this object holds the lock
        kHeldByOther,  // another process (or another holder in this one) has it
        kUnavailable,  // the lock file could not be opened or locked; see GetError
    };

    CDataFolderLock() = default;
    ~CDataFolderLock();
    CDataFolderLock(CDataFolderLock&& other) noexcept;
    CDataFolderLock& operator=(CDataFolderLock&& other) noexcept;
    CDataFolderLock(const CDataFolderLock&) = delete;
    CDataFolderLock& operator=(const CDataFolderLock&) = delete;

    // Tries to take the lock of folder without waiting for it.
    static CDataFolderLock TryAcquire(const std::filesystem::path& folder);

    State GetState() const { return m_state; }
    bool IsHeld() const { return m_state == State::kHeld; }
    // The process that holds the lock, when another one does and its id could be read; else 0.
    pid_t GetHolder() const { return m_holder; }
    // The folder, as an absolute path.
    const std::filesystem::path& GetFolder() const { return m_folder; }
    // For kUnavailable: what failed, with the system's reason.
    const std::string& GetError() const { return m_error; }
    // "Another ZelTennis (process 1234) is running in /path; stop it first." for kHeldByOther.
    std::string DescribeHolder() const;

    // Gives the lock up now (the destructor does the same).
    void Release();

  private:
    State m_state = State::kUnavailable;
    int m_fd = -1;
    pid_t m_holder = 0;
    std::filesystem::path m_folder;
    std::string m_error;
};
