/*
 * Lets a thread sleep on several events at once by giving each wait its own stack-held waiter,
 * which it enrols with every event it finds unset. SetEvent marks the event and wakes all enrolled
 * waiters; each then polls its events again, and for an auto-reset event the first to poll takes
 * it while the rest go back to sleep. Locks are taken in the order event, then waiter, and a wait
 * holds no waiter lock while it polls.
 */
#include "platform/event.h"

#include <algorithm>

CEvent::CEvent(bool bManualReset, bool bInitiallySet)
    : m_bManualReset(bManualReset), m_bSet(bInitiallySet) {}

CEvent::~CEvent() = default;

void CEvent::SetEvent() {
    std::lock_guard lock(m_mutex);
    m_bSet = true;
    for (Waiter* w : m_waiters) {
        std::lock_guard wl(w->mutex);
        w->woken = true;
        w->cv.notify_one();
    }
}

void CEvent::ResetEvent() {
    std::lock_guard lock(m_mutex);
    m_bSet = false;
}

// Testing and enrolling under one lock leaves no gap in which a SetEvent could be missed.
bool CEvent::TakeOrRegister(Waiter* waiter) {
    std::lock_guard lock(m_mutex);
    if (m_bSet) {
        if (!m_bManualReset) m_bSet = false;
        return true;
    }
    if (std::find(m_waiters.begin(), m_waiters.end(), waiter) == m_waiters.end())
        m_waiters.push_back(waiter);
    return false;
}

void CEvent::Unregister(Waiter* waiter) {
    std::lock_guard lock(m_mutex);
    std::erase(m_waiters, waiter);
}

bool CEvent::TryWait() {
    std::lock_guard lock(m_mutex);
    if (!m_bSet) return false;
    if (!m_bManualReset) m_bSet = false;
    return true;
}

bool CEvent::Wait(std::optional<std::chrono::milliseconds> timeout) {
    return WaitForAny({this}, timeout) == 0;
}

int CEvent::WaitForAny(std::initializer_list<CEvent*> events,
                       std::optional<std::chrono::milliseconds> timeout) {
    return WaitForAny(std::vector<CEvent*>(events), timeout);
}

int CEvent::WaitForAny(const std::vector<CEvent*>& events,
                       std::optional<std::chrono::milliseconds> timeout) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    // A time-out too long for the clock to express would overflow the deadline into the past
    // and end the wait at once; it is a wait without end.
    const auto longest =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
    if (timeout && *timeout >= longest) timeout.reset();
    if (timeout && *timeout < std::chrono::milliseconds(0)) timeout = std::chrono::milliseconds(0);
    const Clock::time_point deadline = timeout ? now + *timeout : now;
    Waiter waiter;
    int result = -1;
    for (;;) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i]->TakeOrRegister(&waiter)) {
                result = static_cast<int>(i);
                break;
            }
        }
        if (result >= 0) break;
        // Checked after the poll, so a zero time-out still tests the events once.
        if (timeout && Clock::now() >= deadline) break;
        std::unique_lock wl(waiter.mutex);
        if (timeout) {
            if (!waiter.cv.wait_until(wl, deadline, [&] { return waiter.woken; })) break;
        } else {
            waiter.cv.wait(wl, [&] { return waiter.woken; });
        }
        // Cleared before the next poll: a SetEvent that comes during that poll sets it again, and
        // the next wait returns at once instead of losing it.
        waiter.woken = false;
    }
    // Once unregistered, no SetEvent touches the waiter on this stack frame any more.
    for (CEvent* e : events) e->Unregister(&waiter);
    return result;
}
