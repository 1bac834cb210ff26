/*
 * Makes, lists, thins out and restores dated copies of the configuration file. The time stamp in a
 * copy's name is the only record of when it was made: rotation, listing and restoring parse it
 * back and never look at file times. MakeBackup copies the live file first and applies the
 * rotation rules afterwards, while RestoreBackup checks a copy before it touches the file in
 * place. The keeper class runs MakeBackup at the start and then from a thread, its last backup
 * time, last seen save count and stop flag shared under m_mutex; BackUpAtStart comes first, then
 * Start, then Stop.
 */
#include "config/config_backups.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>
#include <system_error>

#include "config/config_file.h"
#include "config/configuration.h"
#include "config/safe_file.h"

namespace {
constexpr std::int64_t kDayMs = 24 * 60 * 60 * 1000;
constexpr std::string_view kPrefix = "ZelTenCfg.";
constexpr std::string_view kSuffix = ".dat";
constexpr std::string_view kKeptTag = ".before-restore";
// "2026-12-18T20-45-00Z"
constexpr std::size_t kStampLength = 20;

std::int64_t SystemMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The stamp is UTC and drops the milliseconds, so two times within one second (1000 and 1999) give
// the same name.
std::string Stamp(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d-%02d-%02dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// The time of a stamp that is exactly of the form above (and a real date), else null.
std::optional<std::int64_t> ParseStamp(std::string_view s) {
    // The length is checked first because the loop and num below index up to kStampLength without
    // a check of their own.
    if (s.size() != kStampLength) return std::nullopt;
    static constexpr char kForm[] = "dddd-dd-ddTdd-dd-ddZ";
    for (std::size_t i = 0; i < kStampLength; ++i) {
        const bool digit = s[i] >= '0' && s[i] <= '9';
        // A 'd' in the form stands for a digit, and other characters must match exactly: a space
        // instead of the 'T' fails at index 10.
        if (kForm[i] == 'd' ? !digit : s[i] != kForm[i]) return std::nullopt;
    }
    auto num = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
        return v;
    };
    std::tm tm{};
    tm.tm_year = num(0, 4) - 1900;
    tm.tm_mon = num(5, 2) - 1;
    tm.tm_mday = num(8, 2);
    tm.tm_hour = num(11, 2);
    tm.tm_min = num(14, 2);
    tm.tm_sec = num(17, 2);
    // timegm would carry hour 24 into the next day instead of refusing it, so the ranges are
    // checked here. Month 00 gives tm_mon -1 and passes this test, but timegm turns it into
    // December of the year before and the comparison below refuses it.
    if (tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 59)
        return std::nullopt;
    const std::tm asked = tm;
    const std::time_t seconds = timegm(&tm);
    // timegm moves 31 February on to March: such a name is none of ours.
    if (tm.tm_mday != asked.tm_mday || tm.tm_mon != asked.tm_mon) return std::nullopt;
    return static_cast<std::int64_t>(seconds) * 1000;
}

// The stamp part of "ZelTenCfg.<stamp><tag>.dat", when the name has that form.
std::optional<std::int64_t> TimeWithTag(std::string_view name, std::string_view tag) {
    // The exact length keeps the substr calls below inside the name and lets a name match one tag
    // only: 10 + 20 + 0 + 4 = 34 characters without a tag, 49 with kKeptTag.
    if (name.size() != kPrefix.size() + kStampLength + tag.size() + kSuffix.size()) return {};
    if (name.substr(0, kPrefix.size()) != kPrefix) return {};
    if (name.substr(kPrefix.size() + kStampLength, tag.size()) != tag) return {};
    if (name.substr(name.size() - kSuffix.size()) != kSuffix) return {};
    return ParseStamp(name.substr(kPrefix.size(), kStampLength));
}

// Rounds down for times before 1970 too: -1 ms gives (-1 - 86400000 + 1) / 86400000 = day -1,
// where a plain division would give day 0.
std::int64_t DayOf(std::int64_t ms) { return ms >= 0 ? ms / kDayMs : (ms - kDayMs + 1) / kDayMs; }

std::filesystem::path BackupFolder(const std::filesystem::path& dataDir) {
    return dataDir / kBackupFolderName;
}

// A folder that exists already sets no error code, so this can be called before every backup.
bool EnsureFolder(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "cannot make the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Copies `from` to `to` atomically. A missing `from` is an error with `missing` set.
bool CopyAtomically(const std::filesystem::path& from, const std::filesystem::path& to,
                    bool* missing, std::string* error) {
    // The whole source is in memory before the target is written, so a failed read leaves the
    // target as it was.
    const WholeFile read = ReadWholeFile(from, kMaxConfigFileBytes);
    if (missing) *missing = read.status == WholeFileStatus::kMissing;
    if (read.status == WholeFileStatus::kMissing) {
        if (error) *error = from.string() + ": no such file";
        return false;
    }
    if (read.status != WholeFileStatus::kRead) {
        if (error) *error = read.error;
        return false;
    }
    return WriteFileAtomically(to, read.bytes, error);
}
}  // namespace

std::string BackupName(std::int64_t nTimeMs) {
    return std::string(kPrefix) + Stamp(nTimeMs) + std::string(kSuffix);
}

std::string KeptBeforeRestoreName(std::int64_t nTimeMs) {
    return std::string(kPrefix) + Stamp(nTimeMs) + std::string(kKeptTag) + std::string(kSuffix);
}

std::optional<std::int64_t> BackupTime(std::string_view name) { return TimeWithTag(name, ""); }

bool IsRestorableName(std::string_view name) {
    return TimeWithTag(name, "").has_value() || TimeWithTag(name, kKeptTag).has_value();
}

// Names that BackupTime does not parse are dropped first, so files kept by a restore neither use
// up a place among the newest nor get removed.
std::vector<std::string> BackupsToRemove(const std::vector<std::string>& names,
                                         std::int64_t nowMs) {
    std::vector<std::pair<std::int64_t, std::string>> backups;
    for (const std::string& name : names)
        if (const auto time = BackupTime(name)) backups.emplace_back(*time, name);
    // Newest first; the names of one second are one backup's anyway.
    std::sort(backups.begin(), backups.end(), std::greater<>());
    std::set<std::int64_t> daysKept;
    // Today counts as one of the days: with today as day 100, the first day kept is 100 - 29 = 71.
    const std::int64_t firstDay = DayOf(nowMs) - (kBackupDaysKept - 1);
    std::vector<std::string> remove;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        const auto& [time, name] = backups[i];
        const std::int64_t day = DayOf(time);
        // The newest of its day is the first of that day met; it counts even when rule 1
        // already keeps it.
        const bool newestOfDay = daysKept.insert(day).second;
        // The backup at index 48 is the first that needs the day rule: it stays if no newer one is
        // of its day and that day is recent enough, and goes otherwise.
        const bool keep =
            i < static_cast<std::size_t>(kBackupsKeptNewest) || (newestOfDay && day >= firstDay);
        if (!keep) remove.push_back(name);
    }
    return remove;
}

std::vector<BackupEntry> ListBackups(const std::filesystem::path& dataDir) {
    std::vector<BackupEntry> list;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(BackupFolder(dataDir), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Links are none of ours (restore refuses them too).
        if (!IsRestorableName(name) || it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
        BackupEntry e;
        e.name = name;
        // The name passed IsRestorableName, so one that is not a rotating backup must carry the
        // kept tag, and neither dereference below meets an empty value.
        e.bKeptBeforeRestore = !BackupTime(name).has_value();
        e.nTimeMs = e.bKeptBeforeRestore ? *TimeWithTag(name, kKeptTag) : *BackupTime(name);
        e.nBytes = it->file_size(ec);
        list.push_back(std::move(e));
    }
    // At equal times the greater name comes first, which puts "….dat" before
    // "….before-restore.dat" because 'd' sorts after 'b'.
    std::sort(list.begin(), list.end(), [](const BackupEntry& a, const BackupEntry& b) {
        return a.nTimeMs != b.nTimeMs ? a.nTimeMs > b.nTimeMs : a.name > b.name;
    });
    return list;
}

bool MakeBackup(const std::filesystem::path& dataDir, std::int64_t nowMs, std::string* name,
                std::string* error) {
    const std::filesystem::path folder = BackupFolder(dataDir);
    if (!EnsureFolder(folder, error)) return false;
    const std::string made = BackupName(nowMs);
    // A failed copy returns before the rotation, so old backups are not removed when no new one
    // was made.
    if (!CopyAtomically(dataDir / kConfigFileName, folder / made, nullptr, error)) return false;
    if (name) *name = made;
    // The names are collected before anything is removed, because whether a directory iterator
    // still shows entries deleted during its walk is unspecified.
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        names.push_back(it->path().filename().string());
    for (const std::string& old : BackupsToRemove(names, nowMs))
        std::filesystem::remove(folder / old, ec);  // one left behind is removed next time
    return true;
}

RestoreResult RestoreBackup(const std::filesystem::path& dataDir, const std::string& name,
                            std::int64_t nowMs) {
    RestoreResult result;
    // The fixed form has no room for a path separator, so the source path below stays directly
    // inside the backup folder.
    if (!IsRestorableName(name)) {
        result.error = "'" + name +
                       "' is not the name of a backup (a name as zeltennis-cfg backups lists "
                       "it, such as " +
                       BackupName(nowMs) + ", without a folder)";
        return result;
    }
    const std::filesystem::path folder = BackupFolder(dataDir);
    const std::filesystem::path source = folder / name;
    std::error_code ec;
    // symlink_status does not follow a link, so a link to a regular file is refused here like a
    // missing backup.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(source, ec))) {
        result.error = "no backup " + source.string();
        return result;
    }
    // The bytes read here are both checked and written below, so a change to the backup file in
    // between has no effect on what is restored.
    const WholeFile backup = ReadWholeFile(source, kMaxConfigFileBytes);
    if (backup.status != WholeFileStatus::kRead) {
        result.error = backup.status == WholeFileStatus::kMissing ? "no backup " + source.string()
                                                                  : backup.error;
        return result;
    }
    // A backup that the program would not load would only be kept aside again at the next
    // start: refuse it while the file in place is still untouched.
    CZelTenConfiguration check;
    const ConfigDecodeResult decoded = DecodeConfigurationFile(backup.bytes, check);
    if (decoded.status != ConfigDecodeStatus::kLoaded) {
        result.error = source.string() + " is not a configuration file this program reads" +
                       (decoded.strDetail.empty() ? "" : " (" + decoded.strDetail + ")");
        return result;
    }
    const std::filesystem::path file = dataDir / kConfigFileName;
    std::string kept = KeptBeforeRestoreName(nowMs);
    // Names hold whole seconds, so each try moves on by 1000 ms: if the name for 20-45-00 is
    // taken, 20-45-01 is tried next.
    for (int n = 1; std::filesystem::exists(folder / kept, ec); ++n)
        kept = KeptBeforeRestoreName(nowMs + n * 1000);  // a second later: never replace one
    bool missing = false;
    // Only a missing current file lets the restore go on without a kept copy; any other failure
    // ends it before the file in place is replaced.
    if (!CopyAtomically(file, folder / kept, &missing, &result.error)) {
        if (!missing) {
            result.error = "the current " + std::string(kConfigFileName) +
                           " could not be kept aside, nothing was restored: " + result.error;
            return result;
        }
        kept.clear();  // nothing in place to keep
        result.error.clear();
    }
    std::string error;
    if (!WriteFileAtomically(file, backup.bytes, &error)) {
        result.error = file.string() + " could not be replaced: " + error;
        return result;
    }
    result.bRestored = true;
    result.keptName = kept;
    return result;
}

CConfigBackupKeeper::CConfigBackupKeeper(std::filesystem::path dataDir,
                                         std::function<std::uint64_t()> saveCount)
    : m_dataDir(std::move(dataDir)), m_saveCount(std::move(saveCount)), m_now(SystemMs) {}

// A std::thread destroyed while still joinable ends the process, so the thread is joined here if
// Stop was not called before.
CConfigBackupKeeper::~CConfigBackupKeeper() { Stop(); }

void CConfigBackupKeeper::SetTimeSource(std::function<std::int64_t()> now) {
    m_now = std::move(now);
}

void CConfigBackupKeeper::SetErrorSink(std::function<void(const std::string&)> sink) {
    m_errorSink = std::move(sink);
}

// Reports only the step from working to failing: of fail, fail, success, fail, the first and the
// last reach the sink. Both callers hold m_mutex, so the sink must not call Tick, BackUpAtStart or
// Stop.
void CConfigBackupKeeper::Note(bool ok, const std::string& error) {
    if (!ok && !m_bFailing && m_errorSink)
        m_errorSink("No backup of " + std::string(kConfigFileName) + " could be made: " + error);
    m_bFailing = !ok;
}

void CConfigBackupKeeper::BackUpAtStart() {
    std::lock_guard lock(m_mutex);
    std::error_code ec;
    if (!std::filesystem::exists(m_dataDir / kConfigFileName, ec)) return;  // nothing to keep
    const std::int64_t now = m_now();
    std::string error;
    const bool ok = MakeBackup(m_dataDir, now, nullptr, &error);
    Note(ok, error);
    // After a failure the time stays empty, so Tick does not wait out the hour once the save count
    // has moved.
    if (ok) m_lastBackupMs = now;
    m_nLastSaveCount = m_saveCount();
}

bool CConfigBackupKeeper::Tick() {
    std::lock_guard lock(m_mutex);
    const std::int64_t now = m_now();
    // Read before the copy, so a save that lands meanwhile is not lost: if 7 is read and the count
    // reaches 8 during the copy, 7 is stored and the next look still sees a change.
    const std::uint64_t saves = m_saveCount();
    if (saves == m_nLastSaveCount) return false;
    // With no backup made so far there is no hour to wait for, and the first change is backed up
    // at once.
    if (m_lastBackupMs && now - *m_lastBackupMs < kBackupPeriodMs) return false;
    std::string error;
    const bool ok = MakeBackup(m_dataDir, now, nullptr, &error);
    Note(ok, error);
    // A failure is tried again at the next look, not an hour later.
    if (!ok) return false;
    m_lastBackupMs = now;
    m_nLastSaveCount = saves;
    return true;
}

void CConfigBackupKeeper::Start() {
    // A second call while the thread is held does nothing; after Stop, the thread can be started
    // again because the stop flag is reset below.
    if (m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_bStop = false;
        // The start-up save that follows the load is no change of the operator's or a court's.
        m_nLastSaveCount = m_saveCount();
    }
    try {
        m_thread = std::thread([this] {
            std::unique_lock lock(m_mutex);
            for (;;) {
                // The predicate is tested before the first sleep too, so a stop set before the
                // thread gets here ends it at once. Otherwise the first look comes a minute after
                // the start.
                if (m_wake.wait_for(lock, std::chrono::minutes(1), [this] { return m_bStop; }))
                    return;
                // Tick locks m_mutex itself, and the mutex is not recursive, so holding it across
                // the call would deadlock.
                lock.unlock();
                Tick();
                lock.lock();
            }
        });
    } catch (const std::system_error& e) {
        // A process limit that leaves no thread costs the hourly backups, never the venue.
        if (m_errorSink)
            m_errorSink(std::string("No backups of ") + kConfigFileName +
                        " are made during this run: no thread could be started for them (" +
                        e.what() + ").");
    }
}

void CConfigBackupKeeper::Stop() {
    // m_thread is read here and in Start without m_mutex, so the two must not run at the same time
    // on different threads.
    if (!m_thread.joinable()) return;
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // test of the flag and its sleep. A backup under way holds the mutex, so Stop waits for it
        // to end.
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_one();
    // Joined with the mutex released, since the thread has to take it again to leave its wait.
    m_thread.join();
}
