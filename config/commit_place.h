#pragma once
// Where a batch of court messages is committed: on the commit thread, or on the thread that
// applied them (the lines' I/O thread).
//
// The commit thread is the rule: a save waits for the disk, and the thread that applies the court
// messages serves every line. But while saves are fast (each of the last kInARow took at most
// kFastSaveNs of disk work: a memory file system, a fast disk) and the commit thread has nothing
// to do, the applying thread commits itself: the press then stays on one thread from the line's
// read to the picture's write, without the commit thread's wake-up, as a program that relays
// between the lines would (docs/performance.md has what it saves). One slower save, or a failed
// one, sends the commits back to the commit thread until kInARow fast ones have come again; a
// save that stalls when it was expected to be fast holds the applying thread for that one save
// (the lines' bytes wait in the kernel meanwhile).
//
// Owned by the configuration: SaveTook and SaveFailed under its write lock, Here from any thread.
#include <atomic>
#include <cstdint>

class CCommitPlace {
  public:
    static constexpr std::int64_t kFastSaveNs = 300'000;
    static constexpr unsigned kInARow = 8;

    // True when the applying thread may commit itself (the commit thread being idle is the
    // caller's to check).
    bool Here() const { return m_nFastInARow.load(std::memory_order_relaxed) >= kInARow; }
    // The disk work of a save that succeeded.
    void SaveTook(std::int64_t ns) {
        if (ns <= kFastSaveNs)
            m_nFastInARow.fetch_add(1, std::memory_order_relaxed);
        else
            m_nFastInARow.store(0, std::memory_order_relaxed);
    }
    void SaveFailed() { m_nFastInARow.store(0, std::memory_order_relaxed); }

    // Commits under way on applying threads, under the configuration's commit mutex (a wait for
    // the commits waits for them too).
    unsigned nUnderWay = 0;

  private:
    std::atomic<unsigned> m_nFastInARow{0};
};
