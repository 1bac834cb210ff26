#pragma once
// Saving the configuration to ZelTenCfg.dat: each save encodes a snapshot of the store, saves
// from many threads share as few writes as the disk needs, a failure is reported and the newest
// state written again by a retry thread until a write succeeds, and the next save's file is made
// ready while nothing waits for it (docs/config-file.md, "How the program reads and writes the
// file").
//
// Requests are numbered; a snapshot covers every request made before it was taken. One caller at
// a time writes the newest snapshot (it holds the writer slot); the others wait until a write
// covers their request and return without writing (grouped saves), or one of them writes next.
// Every write is told to the shown state (before the disk work, and its outcome) and its
// duration to the commit place rule.
//
// Ownership: one per configuration, a member of CZelTenConfiguration, never copied. It refers to
// its configuration (a snapshot is encoded under its lock; its file path and error sink), to the
// shown state and to the commit place, which the configuration declares before it, so they
// outlive it. It owns the snapshots, the failure report, the retry thread and the prepared file;
// the retry thread is stopped (StopRetries, or the destructor) before anything it uses goes away,
// and the prepared file is removed at the latest when this object goes.
//
// Locks, in the order they may be taken (never one while a later one is held):
//   1. the configuration's m_csLock, held only while a snapshot is encoded; a write never takes
//      it (a load decodes into a working copy of its own under m_writeMutex, that copy's lock);
//   2. m_writeMutex: the file on disk, held through the whole disk work of a write (or a load,
//      HoldFile), and what it marks below;
//   3. leaves, never held while any other lock is taken: m_pendingMutex (the newest snapshot,
//      taken under m_csLock or m_writeMutex), and under m_writeMutex the shown state's and the
//      output clock's own.
// m_stateMutex (the writer slot) is taken alone. The failure is reported, and the shown state
// told that a write ended, with no lock held: the error sink may take locks of its own.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/safe_file.h"
#include "platform/failure_report.h"
#include "platform/retry_thread.h"

class CCommitPlace;
class CShownState;
class CZelTenConfiguration;

class CConfigSaver {
  public:
    CConfigSaver(CZelTenConfiguration& config, CShownState& shown, CCommitPlace& place);
    ~CConfigSaver();
    CConfigSaver(const CConfigSaver&) = delete;
    CConfigSaver& operator=(const CConfigSaver&) = delete;

    // Saves nChanges changes made before the call (at least one; they count as that many in the
    // report of changes not yet on disk). True once a write that holds them is on disk (it may be
    // another caller's, begun after this call); false when the write failed or the state could
    // not be encoded, which has been reported then. Safe from any thread, holding the
    // configuration's lock or not. CZelTenConfiguration::SaveToFile tells the rest.
    bool Save(std::uint64_t nChanges);
    // The requests made so far: the generation of the live state, newer than every durable one.
    std::uint64_t GetRequestCount() const { return m_nRequests.load(); }
    // Files actually written.
    std::uint64_t GetSaveCount() const { return m_nSaveCount.load(); }

    // Periods of the retries and of the repeated report.
    void SetRetryTiming(std::chrono::milliseconds retry, std::chrono::milliseconds repeat);
    // The last save failed and no save has succeeded since.
    bool IsFailing() const;
    // Ends the retry thread for good; saves still run on their callers' threads.
    void StopRetries();

    // A save has succeeded since the next save's file was made ready (or removed).
    bool IsNextSaveDue() const { return m_bNextSaveDue.load(); }
    // Makes the next save's file ready (the commit thread, while it has nothing to do): not while
    // saves fail, and not when a stop has removed it since the last save.
    void PrepareNextSave();
    // Removes the file made ready, at a stop; the next save that succeeds makes one ready again.
    void DiscardNextSave();

    // No write replaces the file while the lock returned is held (a load keeps a damaged file
    // aside under it). What the configuration marks "under the saver's file lock" is guarded by
    // it too.
    std::unique_lock<std::mutex> HoldFile() const { return std::unique_lock(m_writeMutex); }

  private:
    struct Snapshot {
        std::shared_ptr<const std::vector<std::uint8_t>> pBytes;
        std::filesystem::path path;
        std::uint64_t nCovers = 0;
    };
    // The caller holds the writer slot (m_bWriting), which this gives back. Writes the newest
    // snapshot (only while saves fail, when bOnlyWhileFailing) and reports the outcome; true when
    // the file on disk is the newest snapshot.
    bool WriteNewest(bool bOnlyWhileFailing);
    // One attempt of the retry thread; true while saves still fail.
    bool Retry();
    // Words what the failure report decided and reports it.
    void ReportOutcome(CFailureReport::Say say, const std::string& error,
                       std::uint64_t nNotOnDisk) const;

    CZelTenConfiguration& m_config;
    CShownState& m_shown;
    CCommitPlace& m_place;

    std::atomic<std::uint64_t> m_nRequests{0};
    std::mutex m_pendingMutex;
    Snapshot m_pending;  // the newest snapshot, under m_pendingMutex

    mutable std::mutex m_writeMutex;
    CFailureReport m_failure;           // under m_writeMutex
    std::uint64_t m_nOnDiskCovers = 0;  // under m_writeMutex: requests the file on disk holds
    // The last file written: where, and how long (under m_writeMutex), for the next one.
    std::filesystem::path m_writtenPath;
    std::size_t m_nWrittenBytes = 0;
    CPreparedReplacement m_nextSave;          // under m_writeMutex
    std::atomic<bool> m_bNextSaveDue{false};  // a save succeeded since m_nextSave was made ready
    std::atomic<std::uint64_t> m_nSaveCount{0};

    std::mutex m_stateMutex;
    std::condition_variable m_written;  // a write ended
    bool m_bWriting = false;            // under m_stateMutex: the writer slot is taken
    std::uint64_t m_nSavedUpTo = 0;     // under m_stateMutex

    // Declared last: stopped (by the destructor at the latest) before anything above goes.
    CRetryThread m_retry{[this] { return Retry(); }};
};
