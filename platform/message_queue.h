#pragma once
// The message queue of one worker thread: owned byte buffers posted by other threads (a serial
// port's receive thread posts each received chunk as WM_QXCOMM_RECEIVED). The queue is bounded:
// a post to a full queue is refused and counted, never grows memory without limit.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/event.h"

struct CThreadMessage {
    unsigned int message = 0;
    std::size_t wParam = 0;
    // The data block; null stands for a message whose lParam is zero.
    std::unique_ptr<std::vector<std::uint8_t>> block;
};

class CThreadMessageQueue {
  public:
    explicit CThreadMessageQueue(std::size_t nMaxMessages = 10000);
    CThreadMessageQueue(const CThreadMessageQueue&) = delete;
    CThreadMessageQueue& operator=(const CThreadMessageQueue&) = delete;

    // False (and counted as dropped) when the queue is full.
    bool Post(CThreadMessage message);
    // Posts a chunk of bytes as WM_QXCOMM_RECEIVED with wParam = its length.
    bool PostReceived(const std::uint8_t* data, std::size_t length);
    // Takes the next message, if any, without waiting.
    std::optional<CThreadMessage> Take();
    // Set after every successful post; wait on it together with a stop event.
    CEvent& Arrival() { return m_evArrival; }
    std::size_t Size() const;
    std::size_t Dropped() const;

  private:
    mutable std::mutex m_mutex;
    std::deque<CThreadMessage> m_messages;
    std::size_t m_nMax;
    std::size_t m_nDropped = 0;
    CEvent m_evArrival;
};
