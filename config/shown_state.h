#pragma once
// What the scoreboards draw: the newest state that a save has made durable, read back from the
// very bytes written, so that no board shows a change a crash would take back; and the flashes of
// a commit drawn ahead while its save still runs.
//
// Each durable state is decoded once, and shared (never changed) by every output and every pass.
// The decode of a state being written is handed to the output thread ("zel-outputs") while the
// disk works, when the hand-over rule says it pays (config/decode_handover.h); otherwise the
// commit thread decodes it once durable, for the flashes it draws, or the first pass that needs
// it does. While saves fail, and before the first save, no durable state is shown: the owner then
// shows a copy of the live state (CZelTenConfiguration::GetShownState), so that a broken disk
// never freezes the boards.
//
// The flash drawn ahead: the commit thread announces the flashes of the save it is about to make;
// the decode job of that save keeps them beside the decoded state (TakeFlashAhead), and each RTD
// output draws its flash picture from it into its flash picture slot (config/flash_picture_slot.h)
// before the save ends. Once the save is durable the commit thread hands the durable generation
// to every output's slot (WriteFlashPicturesAhead), which puts a picture ready for it on the line;
// where the output thread has not drawn it yet, the commit thread decodes and draws it itself.
//
// Ownership: one per configuration, a member of CZelTenConfiguration (its owner, which it refers
// to), never copied. The saver tells it of every write (Prepare, SaveTook, MadeDurable, Failed,
// ShowLive, SaveEnded, under the saver's write lock but SaveEnded); the commit thread announces
// flashes and hands durable states to the slots; the output thread reads it (Durable,
// TakeFlashAhead) and runs its decode jobs. A job holds the part it shares with this object (a
// shared pointer), never this object or its owner, so that a job that outlives its configuration
// finds what it uses.
//
// Locks, in the order they may be taken (never one while a later one is held):
//   1. the owner's m_csLock (WriteFlashPicturesAhead takes it for the outputs, with none of the
//      locks below held; callers of Durable may hold it);
//   2. m_shownMutex: the decoded durable state; held through a decode on demand;
//   3. leaves, never held while any other lock is taken: m_durableMutex (the durable snapshot),
//      the shared part's lock (the snapshots handed to the decode jobs, the announced flashes, the
//      flash drawn ahead; also taken under the saver's write lock), and the output clock's own.
// An output's flash picture slot is told of a durable state with none of these locks held.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "config/port_input.h"

class CZelTenConfiguration;

// Watches the decodes of durable states: told of each, made ahead on the output thread while its
// save ran (bPrepared) or by Durable itself (on demand). The program sets none; a test sets one
// to see that a saved state is decoded once, ahead of its pass. Called under the shown state's
// leaf lock: it must return at once and call nothing of the configuration.
class IShownDecodeWatch {
  public:
    virtual ~IShownDecodeWatch() = default;
    virtual void Decoded(bool bPrepared) = 0;
};

class CShownState {
  public:
    explicit CShownState(CZelTenConfiguration& owner);
    CShownState(const CShownState&) = delete;
    CShownState& operator=(const CShownState&) = delete;

    // --- The saver, under its write lock ----------------------------------------------------
    // The snapshot covering nCovers requests is about to be written: decoded ahead on the output
    // thread while the disk works (when the hand-over rule says so, and an output thread runs),
    // with the flashes announced for it. Shown only once MadeDurable names it.
    void Prepare(std::uint64_t nCovers, std::shared_ptr<const std::vector<std::uint8_t>> pBytes);
    // The disk work of a save that succeeded took ns.
    void SaveTook(std::int64_t ns);
    // The snapshot is on disk: shown from now on (told before the callers it covers are let go,
    // so that what a caller shows after its save returns is on disk).
    void MadeDurable(std::uint64_t nCovers,
                     std::shared_ptr<const std::vector<std::uint8_t>> pBytes);
    // The write of nCovers failed: its decode is dropped, and the boards show the live state.
    void Failed(std::uint64_t nCovers);
    // The boards show the live state until a save succeeds (a snapshot could not be encoded).
    void ShowLive();
    // After a write, with no lock of the saver held: what the boards show has changed (the newest
    // state is durable, or saves fail and they show the live state), so every output of the owner
    // draws it now, not at its next redraw. Not for a commit with flashes, which tells the
    // outputs itself with its signals, so that no plain picture of the press comes before its
    // flash.
    void SaveEnded();

    // --- The commit thread ------------------------------------------------------------------
    // The flashes of the commit whose save is under way (null: none any more).
    void AnnounceFlashes(const std::vector<FlashSignal>* pFlashes);
    // The save whose flashes were announced is durable: its pictures written ahead to every
    // output whose picture is ready (the rest write theirs when it is), drawn here first where
    // the output thread has not drawn them and may not soon. Call it without holding a lock.
    void WriteFlashPicturesAhead();

    // --- Readers, any thread ----------------------------------------------------------------
    // The newest durable state, with its generation (the requests its save covers) in
    // *pGeneration; null while the boards show the live state (saves fail, or none has been
    // made), *pGeneration then untouched. Decoded once per durable state.
    std::shared_ptr<const CZelTenConfiguration> Durable(std::uint64_t* pGeneration);
    // The newest state with flashes to draw ahead, of a generation above nAfter, or an empty one
    // (pState null). Output thread.
    struct FlashAhead {
        std::uint64_t nGen = 0;
        std::shared_ptr<const CZelTenConfiguration> pState;
        std::vector<FlashSignal> flashes;
    };
    FlashAhead TakeFlashAhead(std::uint64_t nAfter) const;
    // The watch of the decodes (null: none). Once the call has returned, the watch it replaced
    // is not called any more and may go.
    void SetDecodeWatch(IShownDecodeWatch* pWatch);

  private:
    // The part shared with the decode jobs (shown_state.cpp).
    struct Shared;
    // The prepared state of exactly nCovers, or null (the caller decodes).
    std::shared_ptr<const CZelTenConfiguration> TakePrepared(std::uint64_t nCovers);
    void DropPrepared(std::uint64_t nCovers);

    CZelTenConfiguration& m_owner;

    // The newest snapshot on disk (no bytes before the first save).
    struct Snapshot {
        std::uint64_t nCovers = 0;
        std::shared_ptr<const std::vector<std::uint8_t>> pBytes;
    };
    mutable std::mutex m_durableMutex;
    Snapshot m_durable;                    // under m_durableMutex
    std::atomic<bool> m_bShowLive{false};  // the last save failed (set under the saver's lock)

    std::mutex m_shownMutex;
    std::uint64_t m_nShownCovers = 0;                      // under m_shownMutex
    std::shared_ptr<const CZelTenConfiguration> m_pShown;  // under m_shownMutex

    std::shared_ptr<Shared> m_pShared;  // made with this object, never replaced
};
