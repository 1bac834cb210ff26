#pragma once
// What an open port's line hands to its receiver (CQxCommPort::SetupReadReceiver), kept for a
// test or a benchmark to wait for: the bytes in order, the chunks they came in, and each loss
// (false) or return (true) of the line. The receiver must outlive the port's use of it: declare
// it before the port, or take it back (SetupReadReceiver(nullptr), Close) before it goes.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "devices/port_line.h"

class ReceivedBytes : public IPortReceiver {
  public:
    // nExpected: room made at once for that many bytes (a benchmark that streams megabytes
    // measures the line, not the growth of this buffer).
    explicit ReceivedBytes(std::size_t nExpected = 0) { m_bytes.reserve(nExpected); }
    void OnReceived(const std::uint8_t* pData, std::size_t nLength) override {
        bool enough = false;
        {
            std::lock_guard lock(m_mutex);
            m_bytes.insert(m_bytes.end(), pData, pData + nLength);
            m_nTotal += nLength;
            ++m_nChunks;
            enough = m_bytes.size() >= m_nWanted;
        }
        // Only once a waiting Take has its bytes: a wake for every chunk would have the waiter
        // contend with the line's thread for the lock while data streams in.
        if (enough) m_cv.notify_all();
    }
    void OnLineChanged(bool bUp) override {
        std::lock_guard lock(m_mutex);
        m_lineChanges.push_back(bUp);
    }

    // Waits until `count` bytes that were not taken yet have come (or the time-out passed) and
    // takes the first `count` of them (all there are when the time-out passed first).
    std::vector<std::uint8_t> Take(std::size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        m_nWanted = count;
        m_cv.wait_for(lock, timeout, [&] { return m_bytes.size() >= count; });
        m_nWanted = kNoneWanted;
        const std::size_t n = m_bytes.size() < count ? m_bytes.size() : count;
        std::vector<std::uint8_t> taken(m_bytes.begin(), m_bytes.begin() + n);
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + n);
        return taken;
    }
    // Bytes and receiver calls so far, taken or not.
    std::size_t TotalBytes() const {
        std::lock_guard lock(m_mutex);
        return m_nTotal;
    }
    std::size_t Chunks() const {
        std::lock_guard lock(m_mutex);
        return m_nChunks;
    }
    std::vector<bool> LineChanges() const {
        std::lock_guard lock(m_mutex);
        return m_lineChanges;
    }

  private:
    static constexpr std::size_t kNoneWanted = static_cast<std::size_t>(-1);
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::uint8_t> m_bytes;  // not taken yet
    std::size_t m_nTotal = 0;
    std::size_t m_nChunks = 0;
    std::size_t m_nWanted = kNoneWanted;  // what a waiting Take waits for
    std::vector<bool> m_lineChanges;
};
