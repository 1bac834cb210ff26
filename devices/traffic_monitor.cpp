/*
 * Keeps a bounded queue of timestamped data chunks and status texts. Record and RecordStatus cut
 * and copy their data before taking the mutex, then Add numbers the entry and drops old ones from
 * the front. Readers get copies made under the same mutex, and a poller passes the last number it
 * saw to Since.
 */
#include "devices/traffic_monitor.h"

#include <algorithm>

TrafficMonitor::TrafficMonitor(std::size_t nMaxBytes, std::size_t nMaxEntries)
    : m_nMaxBytes(std::max<std::size_t>(nMaxBytes, 1)),
      m_nMaxEntries(std::max<std::size_t>(nMaxEntries, 1)) {}

void TrafficMonitor::Record(TrafficDirection direction, const std::uint8_t* pData,
                            std::size_t nLength) {
    if (pData == nullptr || nLength == 0) return;
    TrafficEntry entry;
    entry.direction = direction;
    entry.time = std::chrono::system_clock::now();
    if (nLength > m_nMaxBytes) {
        entry.bTruncated = true;
        // Keeps the end of the chunk: with a limit of 4 and 6 bytes given, the pointer moves on by
        // 2.
        pData += nLength - m_nMaxBytes;
        entry.bytes.assign(pData, pData + m_nMaxBytes);
    } else {
        entry.bytes.assign(pData, pData + nLength);
    }
    std::lock_guard lock(m_mutex);
    // Counts the whole chunk, including any part cut off above.
    m_nTotal[static_cast<int>(direction)] += nLength;
    Add(std::move(entry));
}

void TrafficMonitor::RecordStatus(const std::string& text) {
    // A status text keeps its beginning, unlike a data chunk, and does not count in m_nTotal.
    const std::size_t n = std::min(text.size(), m_nMaxBytes);
    TrafficEntry entry;
    entry.direction = TrafficDirection::kStatus;
    entry.time = std::chrono::system_clock::now();
    entry.bytes.assign(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    entry.bTruncated = n < text.size();
    std::lock_guard lock(m_mutex);
    Add(std::move(entry));
}

// Called with m_mutex held.
void TrafficMonitor::Add(TrafficEntry entry) {
    entry.nSequence = m_nNextSequence++;
    m_nHeldBytes += entry.bytes.size();
    m_entries.push_back(std::move(entry));
    // Both limits are at least 1 and no entry is larger than m_nMaxBytes, so the new entry itself
    // always stays.
    while (m_entries.size() > m_nMaxEntries || m_nHeldBytes > m_nMaxBytes) {
        m_nHeldBytes -= m_entries.front().bytes.size();
        m_entries.pop_front();
    }
}

std::vector<TrafficEntry> TrafficMonitor::Snapshot() const { return Since(0); }

std::vector<TrafficEntry> TrafficMonitor::Since(std::uint64_t nSequence) const {
    std::lock_guard lock(m_mutex);
    auto first = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const TrafficEntry& e) { return e.nSequence > nSequence; });
    return {first, m_entries.end()};
}

std::uint64_t TrafficMonitor::TotalBytes(TrafficDirection direction) const {
    std::lock_guard lock(m_mutex);
    return m_nTotal[static_cast<int>(direction)];
}

std::size_t TrafficMonitor::HeldBytes() const {
    std::lock_guard lock(m_mutex);
    return m_nHeldBytes;
}

void TrafficMonitor::Clear() {
    std::lock_guard lock(m_mutex);
    // The numbering and the totals run on, so a poller's last number still works with Since after
    // a clear.
    m_entries.clear();
    m_nHeldBytes = 0;
}
