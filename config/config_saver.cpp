// Saving the configuration: grouped writes of the newest snapshot, the failure report and the
// retries, the next save's file made ready (rules in config_saver.h).
#include "config/config_saver.h"

#include <algorithm>

#include "config/commit_place.h"
#include "config/config_file.h"
#include "config/configuration.h"
#include "config/shown_state.h"
#include "platform/trace_points.h"

CConfigSaver::CConfigSaver(CZelTenConfiguration& config, CShownState& shown, CCommitPlace& place)
    : m_config(config), m_shown(shown), m_place(place) {}

CConfigSaver::~CConfigSaver() { m_retry.Stop(); }

bool CConfigSaver::Save(std::uint64_t nChanges) {
    // Every change this call is to save was made before this number was drawn, so any snapshot
    // taken after another thread has seen the number holds the change.
    nChanges = std::max<std::uint64_t>(nChanges, 1);
    const std::uint64_t request = m_nRequests.fetch_add(nChanges) + nChanges;
    std::string error;
    try {
        std::lock_guard<std::recursive_mutex> lock(m_config.GetLock());
        bool covered;
        {
            std::lock_guard<std::mutex> pending(m_pendingMutex);
            covered = m_pending.nCovers >= request;
        }
        if (!covered) {
            Snapshot snapshot;
            snapshot.nCovers = m_nRequests.load();
            snapshot.path = m_config.GetFilePath();
            snapshot.pBytes = std::make_shared<const std::vector<std::uint8_t>>(
                EncodeConfigurationFile(m_config));
            std::lock_guard<std::mutex> pending(m_pendingMutex);
            if (snapshot.nCovers > m_pending.nCovers) m_pending = std::move(snapshot);
        }
    } catch (const std::exception& e) {
        error = std::string("cannot encode the configuration: ") + e.what();
    }

    if (!error.empty()) {
        CFailureReport::Say say;
        std::uint64_t notOnDisk;
        {
            std::lock_guard<std::mutex> write(m_writeMutex);
            say = m_failure.Failed(CFailureReport::Clock::now());
            notOnDisk = m_nRequests.load() - m_nOnDiskCovers;
            m_shown.ShowLive();
        }
        ReportOutcome(say, error, notOnDisk);
        return false;
    }
    // One caller writes the newest snapshot while the others wait for that write, all woken
    // at once when it ends: a caller whose change it holds returns, one of the rest writes
    // next. (Queued one by one on the write lock instead, callers already covered would sit
    // out whole further writes.)
    std::unique_lock<std::mutex> state(m_stateMutex);
    for (;;) {
        if (m_nSavedUpTo >= request) return true;  // a later snapshot is on disk already
        if (!m_bWriting) break;
        m_written.wait(state);
    }
    m_bWriting = true;
    state.unlock();
    return WriteNewest(false);
}

bool CConfigSaver::WriteNewest(bool bOnlyWhileFailing) {
    std::uint64_t covers = 0;
    struct EndOfWrite {
        CConfigSaver& s;
        std::uint64_t& covers;
        ~EndOfWrite() {
            {
                std::lock_guard<std::mutex> state(s.m_stateMutex);
                s.m_nSavedUpTo = std::max(s.m_nSavedUpTo, covers);
                s.m_bWriting = false;
            }
            s.m_written.notify_all();
        }
    } endOfWrite{*this, covers};
    std::string error;
    bool written = false;
    CFailureReport::Say say = CFailureReport::Say::kNothing;
    std::uint64_t notOnDisk = 0;
    {
        std::lock_guard<std::mutex> write(m_writeMutex);
        if (bOnlyWhileFailing && !m_failure.IsFailing()) return true;
        Snapshot newest;
        {
            std::lock_guard<std::mutex> pending(m_pendingMutex);
            newest = m_pending;
        }
        if (!newest.pBytes) return true;  // nothing was ever encoded
        // Decoded for the boards on the output thread while the disk work runs here; shown only
        // once this write is durable (MadeDurable), dropped if it fails.
        m_shown.Prepare(newest.nCovers, newest.pBytes);
        TracePoint(ETracePoint::kSaveStart, static_cast<std::int64_t>(newest.nCovers));
        const auto started = std::chrono::steady_clock::now();
        written = WriteFileAtomically(newest.path, *newest.pBytes, &error, &m_nextSave);
        if (written)
            TracePoint(ETracePoint::kSaveDurable, static_cast<std::int64_t>(newest.nCovers));
        if (written) {
            const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now() - started)
                                        .count();
            m_shown.SaveTook(ns);
            m_place.SaveTook(ns);
            covers = newest.nCovers;
            m_nOnDiskCovers = std::max(m_nOnDiskCovers, covers);
            m_writtenPath = newest.path;
            m_nWrittenBytes = newest.pBytes->size();
            m_nSaveCount.fetch_add(1);
            say = m_failure.Succeeded();
            // Before the callers covered by this write are let go (endOfWrite): what a caller
            // shows after its save returns is on disk.
            m_shown.MadeDurable(newest.nCovers, newest.pBytes);
            m_bNextSaveDue = true;
        } else {
            m_shown.Failed(newest.nCovers);
            m_place.SaveFailed();
            say = m_failure.Failed(CFailureReport::Clock::now());
            notOnDisk = m_nRequests.load() - m_nOnDiskCovers;
        }
    }
    // Told outside the locks: the sink may take locks of its own.
    ReportOutcome(say, error, notOnDisk);
    if (!written) m_retry.Arm();
    m_shown.SaveEnded();
    return written;
}

bool CConfigSaver::Retry() {
    {
        std::unique_lock<std::mutex> state(m_stateMutex);
        m_written.wait(state, [this] { return !m_bWriting; });
        m_bWriting = true;
    }
    WriteNewest(true);
    return IsFailing();
}

bool CConfigSaver::IsFailing() const {
    std::lock_guard<std::mutex> write(m_writeMutex);
    return m_failure.IsFailing();
}

void CConfigSaver::SetRetryTiming(std::chrono::milliseconds retry,
                                  std::chrono::milliseconds repeat) {
    m_retry.SetInterval(retry);
    std::lock_guard<std::mutex> write(m_writeMutex);
    m_failure.SetRepeat(repeat);
}

void CConfigSaver::StopRetries() { m_retry.Stop(); }

void CConfigSaver::PrepareNextSave() {
    std::lock_guard<std::mutex> write(m_writeMutex);
    // Taken under the writer's lock: a stop that discarded the file meanwhile is not undone.
    if (!m_bNextSaveDue.exchange(false)) return;
    // Not while saves fail: each failed attempt would take it and remove it again.
    if (m_failure.IsFailing()) return;
    if (m_nOnDiskCovers == 0) return;  // nothing written yet
    m_nextSave.Prepare(m_writtenPath, m_nWrittenBytes);
}

void CConfigSaver::DiscardNextSave() {
    std::lock_guard<std::mutex> write(m_writeMutex);
    m_bNextSaveDue = false;
    m_nextSave.Discard();
}

void CConfigSaver::ReportOutcome(CFailureReport::Say say, const std::string& error,
                                 std::uint64_t nNotOnDisk) const {
    switch (say) {
        case CFailureReport::Say::kNothing:
            return;
        case CFailureReport::Say::kStarted: {
            // The reason as a sentence of its own: "Cannot create ...: No space left on device."
            std::string reason = error;
            if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z') reason[0] -= 'a' - 'A';
            m_config.ReportError(std::string(kErrorWritingConfig) + " " + reason +
                                 ". The newest state is saved as soon as the file can be written "
                                 "again.");
            return;
        }
        case CFailureReport::Say::kStill:
            m_config.ReportError("Saving the configuration still fails (" + error +
                                 "): " + std::to_string(nNotOnDisk) +
                                 (nNotOnDisk == 1 ? " change is" : " changes are") +
                                 " not yet on disk.");
            return;
        case CFailureReport::Say::kEnded:
            m_config.ReportError(kConfigSavedAgain);
            return;
    }
}
