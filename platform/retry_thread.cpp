#include "platform/retry_thread.h"

#include <system_error>

CRetryThread::CRetryThread(std::function<bool()> attempt) : m_attempt(std::move(attempt)) {}

CRetryThread::~CRetryThread() { Stop(); }

void CRetryThread::SetInterval(std::chrono::milliseconds interval) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interval = interval;
}

void CRetryThread::Arm() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStopping) return;
    ++m_nArms;
    if (m_bArmed) return;
    m_bArmed = true;
    if (m_thread.joinable()) {
        m_wake.notify_all();
        return;
    }
    try {
        m_thread = std::thread(&CRetryThread::Run, this);
    } catch (const std::system_error&) {
        // No thread to spare: the next Arm (the next failure) tries again.
        m_bArmed = false;
    }
}

void CRetryThread::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CRetryThread::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStopping || m_bArmed; });
        if (m_bStopping) return;
        // Stop ends the wait early; an Arm meanwhile changes nothing.
        if (m_wake.wait_for(lock, m_interval, [this] { return m_bStopping; })) return;
        const unsigned long armsBefore = m_nArms;
        lock.unlock();
        const bool again = m_attempt();
        lock.lock();
        // An Arm during the attempt may follow a failure the attempt did not see: keep going.
        if (!again && m_nArms == armsBefore) m_bArmed = false;
    }
}
