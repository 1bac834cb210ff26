#pragma once
// The match results of a running venue: the rules of match_results.h kept up to date from the
// records the history writes. Everything is worked out on the history's writer thread, after the
// records are in the file: court messages never wait for it. At the writer's start it reads the
// history of the last days, so that a match under way when the program was stopped goes on as
// the same match, with its start. Readers on any thread get copies.
//
// Ownership: owned by the history log, which feeds it from its writer thread; listeners are
// owned by whoever added them and are removed before what they capture goes away.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "history/history_record.h"
#include "history/match_results.h"

class CMatchResultsLive {
  public:
    // Called on the history's writer thread after every batch that changed a match, with the
    // matches that batch ended (possibly none). A listener returns quickly (it queues its work)
    // and does not add or remove listeners.
    using Listener = std::function<void(const std::vector<CMatchResult>& ended)>;

    // The writer thread, before its first batch: the matches of the history files since three
    // days before nNowMs, with `courts` the state after them (the live configuration at the
    // start).
    void Load(const std::filesystem::path& folder, std::int64_t nNowMs,
              const std::vector<CZelTenDsplyPosition>& courts);
    // The writer thread: a batch of records just written.
    void Apply(const std::vector<CHistoryRecord>& records);

    // Any thread: the matches of a local day (MatchesOfDay), in the order they began.
    std::vector<CMatchResult> Day(const std::string& strLocalDate) const;
    // Any thread: how many times the matches changed since the start (0: not loaded yet).
    std::uint64_t Changes() const;

    int AddListener(Listener listener);
    // After it returns, the listener is not running and is not called again.
    void RemoveListener(int id);

  private:
    void Tell(const std::vector<CMatchResult>& ended);

    mutable std::mutex m_mutex;
    CMatchTracker m_tracker;        // under m_mutex
    std::uint64_t m_nChanges = 0;   // under m_mutex
    std::int64_t m_nForgotten = 0;  // under m_mutex: last time old matches were forgotten

    std::mutex m_listenerMutex;  // held while listeners run
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nNextId = 1;
};
