#pragma once
// The recent traffic of one port for its monitor window: what was received and sent, when, and
// the line's status changes. Bounded: the oldest entries go first once the byte or entry limit is
// reached, so a busy line never grows memory. Thread-safe: the port's I/O thread records, the
// window reads.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

enum class TrafficDirection { kReceived, kSent, kStatus };

struct TrafficEntry {
    std::uint64_t nSequence = 0;  // 1, 2, 3, ... in recording order, never reused
    TrafficDirection direction = TrafficDirection::kReceived;
    std::chrono::system_clock::time_point time;
    std::vector<std::uint8_t> bytes;  // for kStatus: the status text
    bool bTruncated = false;          // only the last bytes of a chunk larger than the limit kept
};

class TrafficMonitor {
  public:
    static constexpr std::size_t kDefaultMaxBytes = 64 * 1024;
    static constexpr std::size_t kDefaultMaxEntries = 2000;

    explicit TrafficMonitor(std::size_t nMaxBytes = kDefaultMaxBytes,
                            std::size_t nMaxEntries = kDefaultMaxEntries);

    void Record(TrafficDirection direction, const std::uint8_t* pData, std::size_t nLength);
    void RecordStatus(const std::string& text);

    // Every entry held, oldest first.
    std::vector<TrafficEntry> Snapshot() const;
    // The entries recorded after the one numbered nSequence (0: all), for a window that polls.
    std::vector<TrafficEntry> Since(std::uint64_t nSequence) const;
    // Bytes ever recorded in one direction, including those that have been forgotten since.
    std::uint64_t TotalBytes(TrafficDirection direction) const;
    // Bytes held at the moment (never above the limit).
    std::size_t HeldBytes() const;
    void Clear();

  private:
    void Add(TrafficEntry entry);

    mutable std::mutex m_mutex;
    std::deque<TrafficEntry> m_entries;
    std::size_t m_nMaxBytes;
    std::size_t m_nMaxEntries;
    std::size_t m_nHeldBytes = 0;
    std::uint64_t m_nNextSequence = 1;
    std::uint64_t m_nTotal[3] = {0, 0, 0};
};
