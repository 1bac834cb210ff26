#pragma once
// Whether the state a save writes is handed to the output thread to be decoded while the disk
// works, or left to the commit thread once the save is durable.
#include <atomic>
#include <cstdint>

// Handing the decode over pays only while a save lasts longer than the output thread takes to
// start the job: on a fast disk (a memory file system) the save is over before that thread has
// woken, and the wake-up it is sent costs the save some time and may put a pass in the way of the
// commit thread's own drawing. So the decode is handed over while the last save took at least as
// long as the last job took to start, and every kProbeEvery-th save all the same, to learn how
// long the start takes now. Owned by the configuration: HandOver and SaveTook under its write
// lock, JobStarted from the output thread.
class CDecodeHandover {
  public:
    static constexpr unsigned kProbeEvery = 16;

    // Asked once per save, before its disk work.
    bool HandOver() {
        const std::int64_t start = m_nLastStartNs.load(std::memory_order_relaxed);
        const bool handOver =
            start == 0 || m_nLastSaveNs >= start || ++m_nSavesSinceHandOver >= kProbeEvery;
        if (handOver) m_nSavesSinceHandOver = 0;
        return handOver;
    }
    // The disk work of a save that succeeded.
    void SaveTook(std::int64_t ns) { m_nLastSaveNs = ns; }
    // A handed-over job began this long after it was posted (at least 1 ns is kept).
    void JobStarted(std::int64_t ns) {
        m_nLastStartNs.store(ns > 0 ? ns : 1, std::memory_order_relaxed);
    }

  private:
    std::int64_t m_nLastSaveNs = 0;
    unsigned m_nSavesSinceHandOver = 0;
    std::atomic<std::int64_t> m_nLastStartNs{0};  // 0: no job has started yet
};
