#pragma once
// The one clock of every running output: a single thread ("zel-outputs") runs the passes of all
// open outputs in turn, each when its own schedule says (CZelTenPortOutput::RunSchedule: the
// redraw on the shared one-second tick, the steps of a flash, the 5 s refresh of a network line,
// a full redraw at once after a restore), outputs with a flash first. Redraws fall on the same
// ticks for every output, so an idle venue wakes once a second whatever the number of outputs.
//
// A pass never waits for a line: every picture is a keyed write that replaces the one still
// waiting, so a slow or flow-held line costs its own output a replaced picture, never another
// output a delay.
//
// Ownership: the process has one clock (Instance(), never destroyed). It owns its thread, which
// runs while at least one output is on the clock and is joined when the last one leaves. It holds
// a pointer to each output between Add and Remove, and never uses it after Remove has returned;
// the output calls Remove (its Close) before it goes away.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/thread.h"

class CZelTenPortOutput;

class CZelTenOutputClock {
  public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    // The shared tick of the redraws: whole seconds of the steady clock.
    using Tick = std::chrono::seconds;
    static constexpr Tick kTick{1};
    // The first tick at or after t.
    static TimePoint CeilTick(TimePoint t);
    // The last tick at or before t.
    static TimePoint FloorTick(TimePoint t);

    static CZelTenOutputClock& Instance();

    // Puts the output on the clock, due at once; starts the thread with the first output. False
    // with the system's reason in *pError when the thread cannot be started.
    bool Add(CZelTenPortOutput* pOutput, std::string* pError);
    // Takes the output off the clock and waits for a pass of it under way; the thread ends with
    // the last output. Never from a pass (the clock's own thread). Call it without holding a lock
    // that a pass takes (the configuration's).
    void Remove(CZelTenPortOutput* pOutput);
    // Makes an output on the clock due at once, without waking the thread yet (safe under the
    // configuration's lock: this lock is taken after it, never before); Notify then wakes it.
    void MarkDue(CZelTenPortOutput* pOutput);
    void Notify();
    // Makes every output on the clock due at once, from a job (Post) on the clock's thread,
    // which looks at the schedule again right after it: each output's RunSchedule then sees
    // what the job left for it.
    void MarkAllDue();
    void Wake(CZelTenPortOutput* pOutput) {
        MarkDue(pOutput);
        Notify();
    }
    // Runs the job on the clock's thread between passes, when no pass is due; a job under way
    // runs to its end. False (the job dropped) when the thread is not running. At most kMaxJobs
    // wait (a newer job pushes out the oldest); jobs still waiting when the thread ends are
    // dropped, so a job must hold what it uses and leave nothing undone that matters when it
    // never runs. Safe under the configuration's lock (this lock is a leaf).
    static constexpr std::size_t kMaxJobs = 8;
    bool Post(std::function<void()> job);

    // For tests and benchmarks: rounds the thread ran so far (a round is every pass that was due
    // when it woke) and how many pictures each of the last kRecentRounds rounds drew.
    static constexpr std::size_t kRecentRounds = 32;
    std::uint64_t Rounds() const;
    std::vector<int> RecentRounds() const;

  private:
    CZelTenOutputClock() = default;
    void Run();

    struct Entry {
        CZelTenPortOutput* pOutput = nullptr;
        TimePoint due{};
        bool bWoken = false;  // marked due during its own pass: due again at once after it
    };
    Entry* Find(CZelTenPortOutput* pOutput);

    std::mutex m_lifeMutex;  // Add and Remove one at a time (start and join of the thread)
    CWorkerThread m_thread;  // under m_lifeMutex

    mutable std::mutex m_mutex;  // guards everything below; a leaf lock
    std::condition_variable m_cvWake;
    std::condition_variable m_cvPassDone;
    std::vector<Entry> m_entries;
    CZelTenPortOutput* m_pRunning = nullptr;  // whose pass is under way
    bool m_bStop = false;
    bool m_bRunning = false;                   // the thread runs and takes jobs
    std::deque<std::function<void()>> m_jobs;  // owned here until run or dropped
    std::uint64_t m_nRounds = 0;
    std::deque<int> m_recent;
};
