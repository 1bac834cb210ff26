/*
 * Keeps one match tracker current from batches of history records and hands out copies of its
 * results. Load replays the files into a new tracker and swaps it in; Apply then feeds it record
 * by record. Both change the tracker under m_mutex and call the listeners only after releasing it,
 * so a listener may call Day or Changes without a deadlock.
 */
#include "history/match_results_live.h"

#include "history/history_files.h"

namespace {
constexpr std::int64_t kDayMs = 24 * 60 * 60 * 1000;
// The files read at the start reach back this far: the local day of any time zone, and the
// matches under way at its start.
constexpr std::int64_t kReadBackMs = 3 * kDayMs;
// A long run keeps the matches of the last days only.
constexpr std::int64_t kKeepMs = 4 * kDayMs;
}  // namespace

void CMatchResultsLive::Load(const std::filesystem::path& folder, std::int64_t nNowMs,
                             const std::vector<CZelTenDsplyPosition>& courts) {
    // Reading and replaying work on a local tracker, so readers wait only for the move, not for
    // the disk.
    const std::vector<CHistoryRecord> records = ReadHistorySince(folder, nNowMs - kReadBackMs);
    CMatchTracker tracker(CourtsBefore(records, courts));
    for (const CHistoryRecord& r : records) tracker.Apply(r);
    {
        std::lock_guard lock(m_mutex);
        m_tracker = std::move(tracker);
        m_nForgotten = nNowMs;
        ++m_nChanges;
    }
    Tell({});
}

void CMatchResultsLive::Apply(const std::vector<CHistoryRecord>& records) {
    std::vector<CMatchResult> ended;
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        const std::vector<CMatchResult> before = m_tracker.Results();
        for (const CHistoryRecord& r : records) {
            // The indices fit the results as this record left them, so the matches are copied
            // before Forget or the next record changes the list.
            for (const std::size_t i : m_tracker.Apply(r)) ended.push_back(m_tracker.Results()[i]);
            if (r.nTimeMs - m_nForgotten > kDayMs) {
                m_tracker.Forget(r.nTimeMs - kKeepMs);
                m_nForgotten = r.nTimeMs;
            }
        }
        // A score can change without a match ending, hence the comparison with the results from
        // before the batch.
        changed = !ended.empty() || m_tracker.Results() != before;
        if (changed) ++m_nChanges;
    }
    if (changed) Tell(ended);
}

std::vector<CMatchResult> CMatchResultsLive::Day(const std::string& strLocalDate) const {
    std::lock_guard lock(m_mutex);
    return MatchesOfDay(m_tracker.Results(), strLocalDate);
}

std::uint64_t CMatchResultsLive::Changes() const {
    std::lock_guard lock(m_mutex);
    return m_nChanges;
}

int CMatchResultsLive::AddListener(Listener listener) {
    std::lock_guard lock(m_listenerMutex);
    m_listeners.emplace_back(m_nNextId, std::move(listener));
    return m_nNextId++;
}

void CMatchResultsLive::RemoveListener(int id) {
    std::lock_guard lock(m_listenerMutex);
    std::erase_if(m_listeners, [id](const auto& l) { return l.first == id; });
}

void CMatchResultsLive::Tell(const std::vector<CMatchResult>& ended) {
    std::lock_guard lock(m_listenerMutex);
    for (const auto& [id, listener] : m_listeners) listener(ended);
}
