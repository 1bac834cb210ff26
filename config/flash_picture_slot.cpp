/*
 * Puts a flash picture on the line from whichever of Prepared and Durable comes second, both
 * through WriteAheadLocked. WritePass shares the mutex and generation counters with them, so
 * writes cannot interleave. TakeWritten then reads what they left behind.
 */
#include "config/flash_picture_slot.h"

#include <utility>

bool CFlashPictureSlot::WriteAheadLocked(std::uint64_t nGen, const Write& write) {
    // A pass may have drawn a newer state meanwhile (one saved by another thread).
    if (nGen <= m_nWrittenAhead || nGen < m_nPassWritten) return false;
    // A refused write changes no counter, so TakeWritten(nGen) stays false and the flash pass
    // draws.
    if (!write()) return false;
    m_nWrittenAhead = nGen;
    m_bAheadIsLast = true;
    return true;
}

bool CFlashPictureSlot::Prepared(std::uint64_t nGen, Write write) {
    std::lock_guard lock(m_mutex);
    if (nGen <= m_nWrittenAhead || nGen < m_nDurable || nGen < m_nKept) return false;
    if (nGen == m_nDurable) {
        m_kept = nullptr;
        return WriteAheadLocked(nGen, write);
    }
    m_nKept = nGen;
    m_kept = std::move(write);
    return false;
}

bool CFlashPictureSlot::Durable(std::uint64_t nGen) {
    Write kept;
    bool written = false;
    {
        std::lock_guard lock(m_mutex);
        if (nGen > m_nDurable) m_nDurable = nGen;
        if (!m_kept || m_nKept > m_nDurable) return false;  // drawn for a save still running
        kept = std::move(m_kept);
        // A moved-from std::function is unspecified; the test for a kept picture needs it empty.
        m_kept = nullptr;
        if (m_nKept == nGen) written = WriteAheadLocked(nGen, kept);
    }
    // A picture older than the durable state is let go outside the lock.
    return written;
}

bool CFlashPictureSlot::WritePass(std::uint64_t nGen, const Write& write) {
    std::lock_guard lock(m_mutex);
    if (nGen < m_nWrittenAhead) return false;
    if (!write()) return false;
    m_bAheadIsLast = false;
    // Passes may arrive out of order: after 6, a pass of 4 is written but the mark stays 6.
    if (nGen > m_nPassWritten) m_nPassWritten = nGen;
    return true;
}

void CFlashPictureSlot::Reset() {
    // Declared before the guard, so the callable is destroyed after the mutex is released.
    Write kept;
    std::lock_guard lock(m_mutex);
    kept = std::move(m_kept);
    m_kept = nullptr;
    m_nDurable = m_nKept = m_nWrittenAhead = m_nPassWritten = 0;
    m_bAheadIsLast = false;
}

bool CFlashPictureSlot::TakeWritten(std::uint64_t nGen) {
    std::lock_guard lock(m_mutex);
    const bool last = m_bAheadIsLast && m_nWrittenAhead == nGen;
    // Cleared even on a mismatch: with 8 written ahead, asking for 7 makes a later 8 false too.
    m_bAheadIsLast = false;
    return last;
}
