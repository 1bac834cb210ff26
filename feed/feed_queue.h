#pragma once
// The messages waiting to go to the broker: at most one per topic, the newest. A newer message
// for a topic that is still waiting replaces the older one in its place, so a court that changes
// faster than the broker takes its messages never holds up the others, and the queue never holds
// more than one message per topic. Not locked: its owner (the live feed) guards it.
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>

struct CFeedMessage {
    std::string strTopic;    // below the prefix: "court/1"
    std::string strPayload;  // empty clears the topic's retained message
};

class CFeedQueue {
  public:
    // Queues the message; one waiting for the same topic is replaced (it keeps its place).
    void Put(const std::string& strTopic, std::string strPayload);
    // The oldest waiting message, removed from the queue.
    std::optional<CFeedMessage> Take();
    std::size_t Size() const { return m_order.size(); }
    bool Empty() const { return m_order.empty(); }
    // Messages replaced before they were taken.
    std::size_t GetReplaced() const { return m_nReplaced; }

  private:
    std::deque<std::string> m_order;               // topics in the order they were queued
    std::map<std::string, std::string> m_waiting;  // topic -> newest payload
    std::size_t m_nReplaced = 0;
};
