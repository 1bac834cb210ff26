// The thread that runs the passes of every open output, on one clock.
#include "ports/port_output_clock.h"

#include <algorithm>
#include <utility>

#include "ports/port_output_run.h"

namespace {
class CSteadyOutputTime : public IOutputTime {
  public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    TimePoint CeilTick(TimePoint t) const override {
        return std::chrono::ceil<OutputClock::Tick>(t);
    }
    TimePoint FloorTick(TimePoint t) const override {
        return std::chrono::floor<OutputClock::Tick>(t);
    }
};
const CSteadyOutputTime g_steadyTime;
}  // namespace

const IOutputTime& OutputClock::Time() const {
    const IOutputTime* time = m_pTime.load();
    return time != nullptr ? *time : g_steadyTime;
}

void OutputClock::SetTime(const IOutputTime* pTime) {
    m_pTime = pTime;
    Notify();
}

OutputClock& OutputClock::Instance() {
    // Never destroyed: an output still open when the program ends must not find its clock gone.
    static OutputClock* clock = new OutputClock;
    return *clock;
}

OutputClock::Entry* OutputClock::Find(COutputRun* pOutput) {
    for (Entry& e : m_entries)
        if (e.pOutput == pOutput) return &e;
    return nullptr;
}

bool OutputClock::Add(COutputRun* pOutput, const void* pOwner, std::string* pError) {
    std::lock_guard life(m_lifeMutex);
    {
        std::lock_guard lock(m_mutex);
        if (Find(pOutput) != nullptr) return true;
        m_entries.push_back(Entry{pOutput, pOwner, TimePoint::min(), false, false});
        m_bStop = false;
    }
    if (!m_thread.Joinable() && !m_thread.Start([this] { Run(); }, pError)) {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_entries, [&](const Entry& e) { return e.pOutput == pOutput; });
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_bRunning = true;
    }
    Notify();
    return true;
}

void OutputClock::Remove(COutputRun* pOutput) {
    std::lock_guard life(m_lifeMutex);
    bool last;
    {
        std::unique_lock lock(m_mutex);
        std::erase_if(m_entries, [&](const Entry& e) { return e.pOutput == pOutput; });
        m_cvPassDone.wait(lock, [&] { return m_pRunning != pOutput; });
        last = m_entries.empty();
        if (last) {
            m_bStop = true;
            m_bRunning = false;
        }
    }
    if (last && m_thread.Joinable()) {
        m_cvWake.notify_all();
        m_thread.Join();
    }
    if (last) {
        // Dropped outside the lock: what a job holds may take locks of its own as it goes.
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(m_mutex);
            dropped.swap(m_jobs);
        }
    }
}

bool OutputClock::Post(std::function<void()> job) {
    std::function<void()> pushedOut;
    {
        std::lock_guard lock(m_mutex);
        if (!m_bRunning) return false;
        if (m_jobs.size() >= kMaxJobs) {
            pushedOut = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        m_jobs.push_back(std::move(job));
    }
    Notify();
    return true;
}

void OutputClock::MarkDue(COutputRun* pOutput) {
    std::lock_guard lock(m_mutex);
    if (Entry* e = Find(pOutput)) {
        e->due = TimePoint::min();
        e->bWoken = true;
    }
}

void OutputClock::MarkAllDue() {
    std::lock_guard lock(m_mutex);
    for (Entry& e : m_entries) e.due = TimePoint::min();
}

void OutputClock::MarkShownChanged(const void* pOwner) {
    std::lock_guard lock(m_mutex);
    for (Entry& e : m_entries) {
        if (e.pOwner != pOwner) continue;
        e.bShownChanged = true;
        e.due = TimePoint::min();
        e.bWoken = true;
    }
}

// Outside the lock, so that the woken thread finds it free.
void OutputClock::Notify() { m_cvWake.notify_one(); }

void OutputClock::SetRoundWatch(IOutputRoundWatch* pWatch) {
    std::lock_guard lock(m_mutex);
    m_pRoundWatch = pWatch;
}

void OutputClock::Run() {
    // Above the window, so that the scoreboards keep their pace.
    NameAndRaiseThisThread("zel-outputs");
    std::vector<COutputRun*> due;
    std::unique_lock lock(m_mutex);
    while (!m_bStop) {
        const TimePoint now = Now();
        TimePoint next = TimePoint::max();
        due.clear();
        for (const Entry& e : m_entries) {
            if (e.due <= now)
                due.push_back(e.pOutput);
            else
                next = std::min(next, e.due);
        }
        if (due.empty() && !m_jobs.empty()) {
            // Between passes: one job, then the schedule is looked at again.
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            continue;
        }
        if (due.empty()) {
            // The stop, a mark, a job or the earliest deadline ends the wait.
            // In the clock's own time, which a test may hold or move by hand.
            if (next == TimePoint::max())
                m_cvWake.wait(lock);
            else
                m_cvWake.wait_for(lock, next - now);
            continue;
        }
        // Flashes first: a press waits for no other output's redraw.
        std::stable_partition(due.begin(), due.end(),
                              [](COutputRun* p) { return p->WantsFlashFirst(); });
        int drawn = 0;
        for (COutputRun* p : due) {
            if (m_bStop) break;
            Entry* e = Find(p);
            if (e == nullptr) continue;  // removed meanwhile
            e->bWoken = false;
            const bool shownChanged = std::exchange(e->bShownChanged, false);
            m_pRunning = p;
            lock.unlock();
            bool drew = false;
            // The round's own time for every output in it: outputs signalled together keep
            // their flash steps together, one wake for all of them.
            const TimePoint after = p->RunSchedule(now, shownChanged, &drew);
            lock.lock();
            m_pRunning = nullptr;
            m_cvPassDone.notify_all();
            if (Entry* again = Find(p)) again->due = again->bWoken ? TimePoint::min() : after;
            drawn += drew ? 1 : 0;
        }
        if (drawn > 0 && m_pRoundWatch != nullptr) m_pRoundWatch->RoundDrawn(drawn);
    }
}
