#pragma once
// Rotating backups of ZelTenCfg.dat in the folder "backups" beside it: one at every start and one
// an hour while the file changes, kept by two rules (the newest 48, and the newest of each of the
// last 30 days), each written atomically. A backup can be put back, with the current file kept
// aside first. The file format of a backup is that of ZelTenCfg.dat, byte for byte; the names
// and rules are described in docs/history.md.
//
// Ownership: the engine owns one CConfigBackupKeeper for its run; the keeper owns its thread and
// reads the live file's save count through the function it was given, which must stay valid
// until Stop. The free functions own nothing.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

inline constexpr char kBackupFolderName[] = "backups";
inline constexpr int kBackupsKeptNewest = 48;
inline constexpr int kBackupDaysKept = 30;
inline constexpr std::int64_t kBackupPeriodMs = 60 * 60 * 1000;

// "ZelTenCfg.2026-12-18T20-45-00Z.dat" for a time in milliseconds since 1970 (UTC, seconds).
std::string BackupName(std::int64_t nTimeMs);
// "ZelTenCfg.2026-12-18T20-45-00Z.before-restore.dat": the current file kept by a restore.
std::string KeptBeforeRestoreName(std::int64_t nTimeMs);
// The time of a rotating backup's name (milliseconds); null for any other name.
std::optional<std::int64_t> BackupTime(std::string_view name);
// A name that restore accepts: a rotating backup or a file kept by a restore, nothing else (no
// path, no other file).
bool IsRestorableName(std::string_view name);

// The rotation rules, as a pure function: of `names` (any file names of the folder), those that
// are rotating backups kept by neither rule at `nowMs`. Other names are never in the result.
std::vector<std::string> BackupsToRemove(const std::vector<std::string>& names, std::int64_t nowMs);

struct BackupEntry {
    std::string name;
    std::int64_t nTimeMs = 0;  // the time in the name (for a kept file, the time it was kept)
    std::uintmax_t nBytes = 0;
    bool bKeptBeforeRestore = false;
};
// The restorable files in dataDir/backups, newest first; empty when there is no such folder.
std::vector<BackupEntry> ListBackups(const std::filesystem::path& dataDir);

// Copies dataDir/ZelTenCfg.dat into dataDir/backups under BackupName(nowMs) (atomically), then
// removes what the rules no longer keep. False with the reason when there was nothing to copy or
// the copy failed; the removal of old backups never fails the call.
bool MakeBackup(const std::filesystem::path& dataDir, std::int64_t nowMs, std::string* name,
                std::string* error);

struct RestoreResult {
    bool bRestored = false;
    std::string keptName;  // the name in backups/ of the file that was in place (empty if none)
    std::string error;     // the reason when not restored
};
// Puts backups/`name` back as ZelTenCfg.dat: refuses a name that is not restorable, a missing
// backup, and one that is no configuration file this program reads. Keeps the current file as
// backups/KeptBeforeRestoreName(nowMs) first; ZelTenCfg.dat is replaced atomically and is never
// missing on the way. The caller makes sure no engine runs in the folder.
RestoreResult RestoreBackup(const std::filesystem::path& dataDir, const std::string& name,
                            std::int64_t nowMs);

// The backups of a running engine: one at Start (the file as found) and, looking once a minute,
// one whenever an hour has passed since the last and the file has been saved since.
class CConfigBackupKeeper {
  public:
    // saveCount: how many saves the program has made (it changes when the file does).
    CConfigBackupKeeper(std::filesystem::path dataDir, std::function<std::uint64_t()> saveCount);
    ~CConfigBackupKeeper();
    CConfigBackupKeeper(const CConfigBackupKeeper&) = delete;
    CConfigBackupKeeper& operator=(const CConfigBackupKeeper&) = delete;

    // The clock (milliseconds since 1970); the system clock by default. Set before Start.
    void SetTimeSource(std::function<std::int64_t()> now);
    // Failures, once until a backup succeeds again.
    void SetErrorSink(std::function<void(const std::string&)> sink);

    // The start's backup of the file as it is now (nothing when there is no file).
    void BackUpAtStart();
    // Starts the thread that calls Tick once a minute; saves made so far do not count as a
    // change (call it after the start-up save).
    void Start();
    void Stop();
    // One look: a backup when an hour has passed since the last one and the save count moved.
    // True when a backup was made. The thread calls it; tests call it with their own clock.
    bool Tick();

  private:
    void Note(bool ok, const std::string& error);

    std::filesystem::path m_dataDir;
    std::function<std::uint64_t()> m_saveCount;
    std::function<std::int64_t()> m_now;
    std::function<void(const std::string&)> m_errorSink;
    std::mutex m_mutex;  // guards everything below (Tick runs on the thread and in tests)
    std::condition_variable m_wake;
    bool m_bStop = false;
    bool m_bFailing = false;
    std::optional<std::int64_t> m_lastBackupMs;
    std::uint64_t m_nLastSaveCount = 0;
    std::thread m_thread;
};
