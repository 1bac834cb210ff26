/*
 * Put and Take keep one rule between them: every topic in m_order has exactly one payload in
 * m_waiting, so Take's lookup finds it.
 */
#include "feed/feed_queue.h"

void CFeedQueue::Put(const std::string& strTopic, std::string strPayload) {
    // try_emplace leaves strPayload unmoved when the topic exists, so the else branch can still
    // use it.
    const auto [it, inserted] = m_waiting.try_emplace(strTopic, std::move(strPayload));
    if (inserted) {
        m_order.push_back(strTopic);
    } else {
        it->second = std::move(strPayload);
        ++m_nReplaced;
    }
}

std::optional<CFeedMessage> CFeedQueue::Take() {
    if (m_order.empty()) return std::nullopt;
    CFeedMessage m;
    m.strTopic = std::move(m_order.front());
    m_order.pop_front();
    const auto it = m_waiting.find(m.strTopic);
    m.strPayload = std::move(it->second);
    m_waiting.erase(it);
    return m;
}
