#pragma once
// The flash picture of one output drawn ahead, while the save of the state it shows still runs,
// and put on the line by whichever of the two comes second: the picture (the output thread) or
// the save made durable (the commit thread). So a press's flash reaches the board the moment its
// save is on disk, without waiting for the output thread to wake and draw after it.
//
// Generations are the save's numbers (the requests a snapshot covers): a larger one is a newer
// state. The rules, all under one lock, so that the writes of one output happen in one order:
//   - a picture is written only once its generation is durable, never before;
//   - a picture of a generation older than the newest durable one is dropped, never written;
//   - any other picture of the output (a pass) is written only if it is not older than the last
//     picture written ahead, and a picture is written ahead only if it is not older than the
//     last a pass wrote: an older state never follows a newer one onto the line;
//   - the flash pass that the signal after the save runs learns (TakeWritten) whether the picture
//     written ahead of it is still the last one on the line, and then only does its bookkeeping.
// A write is a callable that puts the picture on the line without waiting (a keyed write that
// replaces a waiting picture); it returns false when the line did not take it, and the flash pass
// then draws as it would have without this slot.
#include <cstdint>
#include <functional>
#include <mutex>

class CFlashPictureSlot {
  public:
    using Write = std::function<bool()>;

    // Output thread: the flash picture of generation nGen is drawn. Written at once when nGen is
    // durable already; kept until it is; dropped when a newer generation is durable or an early
    // picture of nGen or newer was written. True when it was written here.
    bool Prepared(std::uint64_t nGen, Write write);
    // Commit thread: generation nGen is durable (its flashes are signalled next). Writes the
    // picture of nGen if it is drawn already (and no pass wrote a newer state); drops a kept
    // picture older than nGen. True when a picture was written here.
    bool Durable(std::uint64_t nGen);
    // Any other picture of the output, showing generation nGen: written (by `write`, under the
    // lock) unless a picture of a newer generation was written ahead. True when written.
    bool WritePass(std::uint64_t nGen, const Write& write);
    // The signalled flash pass of generation nGen: true (once) when the picture of nGen written
    // ahead is the last picture written, so that the pass has nothing left to draw.
    bool TakeWritten(std::uint64_t nGen);
    // Forgets everything (an output opening again, perhaps for another configuration).
    void Reset();

  private:
    bool WriteAheadLocked(std::uint64_t nGen, const Write& write);

    std::mutex m_mutex;                 // guards everything below; taken before the line's own lock
    std::uint64_t m_nDurable = 0;       // the newest generation said durable
    std::uint64_t m_nKept = 0;          // the generation of m_kept
    Write m_kept;                       // a picture drawn before its generation was durable
    std::uint64_t m_nWrittenAhead = 0;  // the newest generation written ahead
    std::uint64_t m_nPassWritten = 0;   // the newest generation a pass wrote
    bool m_bAheadIsLast = false;        // ... and no other picture written since
};
