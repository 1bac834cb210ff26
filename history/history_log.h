#pragma once
// The score history of a running venue: every change of every court, from a court message or
// from the operator, appended to the day's history file in the data folder. Court messages never
// wait for it: they only mark the history as due, and the writer thread compares the live courts
// with what it wrote last (several messages that arrive together become one look, the newest
// state winning). An operator change comes with the courts right before and right after it (the
// change service takes both in one step with the change): what the courts did before it is
// written as theirs, then the change under the source that made it. What is
// written reaches the file (the system's page cache, which survives the program being killed)
// within a second at the latest.
//
// Ownership: the engine owns the log for its run; the log holds a reference to the live
// configuration, which outlives it, and owns its writer thread and the open file.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "history/history_record.h"
#include "history/match_results_live.h"

class CZelTenConfiguration;

class HistoryLog {
  public:
    HistoryLog(CZelTenConfiguration& live, std::filesystem::path folder);
    ~HistoryLog();
    HistoryLog(const HistoryLog&) = delete;
    HistoryLog& operator=(const HistoryLog&) = delete;

    // The time of the records (milliseconds since 1970); the system clock by default.
    void SetTimeSource(std::function<std::int64_t()> now);
    // A file that cannot be written is reported once, until writing works again.
    void SetErrorSink(std::function<void(const std::string&)> sink);

    // Takes the state at the start as the base of the first differences, and starts the writer.
    void Start();
    // Writes what is due, closes the file and ends the writer.
    void Stop();

    // The courts and team scores at one moment.
    struct State {
        std::vector<CZelTenDsplyPosition> courts;
        int nHomeTeamScore = 0, nVisitorTeamScore = 0;
    };

    // A court message was applied (any thread; returns at once).
    void NoteCourtChange();
    // The operator changed the configuration through window `window`: the live state right
    // before and right after the change (each taken in one moment under the lock). What differs
    // between the last look and `before` came from the courts and is written as theirs first;
    // then the change, as the window's. Returns at once.
    void NoteOperatorChange(const std::string& window, State before, State after);

    // The match results that follow from the history, kept on the writer thread.
    CMatchResultsLive& GetResults() { return m_results; }

    // Records written since Start (for tests and the benchmark).
    std::uint64_t RecordsWritten() const;
    // Blocks until everything noted before the call is in the file (tests, shutdown).
    void Flush();

  private:
    using Snapshot = State;
    Snapshot Take() const;
    CHistorySource SourceOfCourt(int court) const;
    void Writer();
    void Compare(const Snapshot& now, const CHistorySource* operatorSource);
    void Append(const std::vector<CHistoryRecord>& records);

    CZelTenConfiguration& m_live;
    std::filesystem::path m_folder;
    std::function<std::int64_t()> m_now;
    std::function<void(const std::string&)> m_errorSink;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    bool m_bCourtDue = false;  // under m_mutex
    struct OperatorChange {
        Snapshot before;
        Snapshot state;
        std::string window;
    };
    std::deque<OperatorChange> m_operatorChanges;  // under m_mutex; the interface thread's pace
    std::uint64_t m_nNoted = 0, m_nHandled = 0;    // under m_mutex
    bool m_bStop = false;                          // under m_mutex
    std::uint64_t m_nFlushWanted = 0;              // under m_mutex: Flush waits for this note
    std::uint64_t m_nWritten = 0;                  // under m_mutex

    // The writer's own.
    Snapshot m_last;
    std::FILE* m_file = nullptr;
    std::string m_fileName;
    bool m_bFailing = false;
    CMatchResultsLive m_results;  // fed by the writer only
    std::thread m_thread;
};
