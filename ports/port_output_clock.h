#pragma once
// The one clock of every running output: a single thread ("zel-outputs") runs the passes of all
// open outputs in turn, each when its own schedule says (COutputRun::RunSchedule: the
// redraw on the shared one-second tick, the steps of a flash, the 5 s refresh of a network line,
// a full redraw at once after a restore, a redraw at once when a save changed what the boards
// show, the rest of a pass whose drivers want a pause), outputs with a flash first. Redraws fall
// on the same ticks for every output, so an idle venue wakes once a second whatever the number of
// outputs.
//
// A pass never waits for a line: every picture is a keyed write that replaces the one still
// waiting, so a slow or flow-held line costs its own output a replaced picture, never another
// output a delay.
//
// Ownership: the process has one clock (Instance(), never destroyed). It owns its thread, which
// runs while at least one output is on the clock and is joined when the last one leaves. It holds
// a pointer to each output between Add and Remove, and never uses it after Remove has returned;
// the output calls Remove (its Close) before it goes away.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/thread.h"

class COutputRun;

// The time the output clock and every schedule on it run by: now, and where the redraw ticks
// fall. The steady clock with a tick every whole second, unless a test installs another
// (OutputClock::SetTime) to hold the tick back or to move the time by hand.
class IOutputTime {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~IOutputTime() = default;
    virtual TimePoint Now() const = 0;
    // The first tick at or after t; TimePoint::max() when no tick is to come.
    virtual TimePoint CeilTick(TimePoint t) const = 0;
    // The last tick at or before t.
    virtual TimePoint FloorTick(TimePoint t) const = 0;
};

// Watches the rounds of the clock's thread (a round is every pass that was due when it woke): told
// after each round that drew, with the number of outputs that drew in it. The program sets none;
// a test sets one to see that outputs share their wakes. Called on the clock's thread under the
// clock's own lock: it must return at once and call nothing of the clock.
class IOutputRoundWatch {
  public:
    virtual ~IOutputRoundWatch() = default;
    virtual void RoundDrawn(int nOutputs) = 0;
};

class OutputClock {
  public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    // The shared tick of the redraws: whole seconds of the steady clock.
    using Tick = std::chrono::seconds;
    static constexpr Tick kTick{1};

    static OutputClock& Instance();

    // The time of the clock: the steady clock unless SetTime installed another.
    const IOutputTime& Time() const;
    TimePoint Now() const { return Time().Now(); }
    // For tests: the time every output runs by (null: the steady clock again). It must outlive
    // its use; install it while no output is on the clock. After moving a time of its own, a
    // test calls Notify so that the thread looks at the schedule again.
    void SetTime(const IOutputTime* pTime);

    // Puts the output on the clock, due at once; starts the thread with the first output. pOwner
    // names the configuration whose saves concern it (MarkShownChanged). False with the system's
    // reason in *pError when the thread cannot be started.
    bool Add(COutputRun* pOutput, const void* pOwner, std::string* pError);
    // Takes the output off the clock and waits for a pass of it under way; the thread ends with
    // the last output. Never from a pass (the clock's own thread). Call it without holding a lock
    // that a pass takes (the configuration's).
    void Remove(COutputRun* pOutput);
    // Makes an output on the clock due at once, without waking the thread yet (safe under the
    // configuration's lock: this lock is taken after it, never before); Notify then wakes it.
    void MarkDue(COutputRun* pOutput);
    void Notify();
    // Makes every output on the clock due at once, from a job (Post) on the clock's thread,
    // which looks at the schedule again right after it: each output's RunSchedule then sees
    // what the job left for it.
    void MarkAllDue();
    // A save of pOwner's state is durable (or failed, and the boards show the live state): every
    // output of that owner is due at once and told so by its next RunSchedule, without waking
    // the thread yet (safe under the configuration's lock); Notify then wakes it.
    void MarkShownChanged(const void* pOwner);
    void Wake(COutputRun* pOutput) {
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

    // For tests: the watch of the rounds (null: none). Once the call has returned, the watch it
    // replaced is not called any more and may go.
    void SetRoundWatch(IOutputRoundWatch* pWatch);

  private:
    OutputClock() = default;
    void Run();

    struct Entry {
        COutputRun* pOutput = nullptr;
        const void* pOwner = nullptr;
        TimePoint due{};
        bool bWoken = false;         // marked due during its own pass: due again at once after it
        bool bShownChanged = false;  // a save changed the state to show since its last schedule
    };
    Entry* Find(COutputRun* pOutput);

    std::atomic<const IOutputTime*> m_pTime{nullptr};  // null: the steady clock
    std::mutex m_lifeMutex;  // Add and Remove one at a time (start and join of the thread)
    CWorkerThread m_thread;  // under m_lifeMutex

    mutable std::mutex m_mutex;  // guards everything below; a leaf lock
    std::condition_variable m_cvWake;
    std::condition_variable m_cvPassDone;
    std::vector<Entry> m_entries;
    COutputRun* m_pRunning = nullptr;  // whose pass is under way
    bool m_bStop = false;
    bool m_bRunning = false;                     // the thread runs and takes jobs
    std::deque<std::function<void()>> m_jobs;    // owned here until run or dropped
    IOutputRoundWatch* m_pRoundWatch = nullptr;  // not owned
};
