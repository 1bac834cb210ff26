/*
 * Passes owned messages from posting threads to a consumer through a locked, bounded queue and an
 * auto-reset arrival event. Several posts may merge into one signal, so the consumer must call
 * Take until it returns nothing after each wake.
 */
#include "platform/message_queue.h"

#include "platform/win_types.h"

CThreadMessageQueue::CThreadMessageQueue(std::size_t nMaxMessages) : m_nMax(nMaxMessages) {}

bool CThreadMessageQueue::Post(CThreadMessage message) {
    {
        std::lock_guard lock(m_mutex);
        if (m_messages.size() >= m_nMax) {
            ++m_nDropped;
            return false;
        }
        m_messages.push_back(std::move(message));
    }
    // Signalled after the lock is released, so the woken thread does not run straight into a mutex
    // this one still holds.
    m_evArrival.SetEvent();
    return true;
}

bool CThreadMessageQueue::PostReceived(const std::uint8_t* data, std::size_t length) {
    CThreadMessage m;
    m.message = WM_QXCOMM_RECEIVED;
    m.wParam = length;
    m.block = std::make_unique<std::vector<std::uint8_t>>(data, data + length);
    return Post(std::move(m));
}

std::optional<CThreadMessage> CThreadMessageQueue::Take() {
    std::lock_guard lock(m_mutex);
    if (m_messages.empty()) return std::nullopt;
    CThreadMessage m = std::move(m_messages.front());
    m_messages.pop_front();
    return m;
}

std::size_t CThreadMessageQueue::Size() const {
    std::lock_guard lock(m_mutex);
    return m_messages.size();
}

std::size_t CThreadMessageQueue::Dropped() const {
    std::lock_guard lock(m_mutex);
    return m_nDropped;
}
