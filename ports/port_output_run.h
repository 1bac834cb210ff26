#pragma once
// The running half of an output (CZelTenPortOutput's run-time members forward to it): opening the
// line or the driver connection, its schedule on the one output clock (ports/port_output_clock.h:
// the redraw on the shared tick, the flash loop, the slow refresh of network ports, the redraw of
// a restored line), its passes and closing. What a type declares and draws comes from its entry in
// the installed table (CZelTenPortOutput::SetOutputTypes).
//
// Ownership: made through the installed CPortRuns (ports/port_runs.h) and owned by its record,
// which it refers to; on the clock between Open and Close, which takes it off (waiting for a pass
// under way) before the record goes.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include "config/port_output.h"
#include "config/port_runs.h"

class IZelMdp;

class COutputRun final : public IOutputRun {
  public:
    explicit COutputRun(CZelTenPortOutput& output);
    ~COutputRun() override = default;

    // IOutputRun (the record's members of the same names).
    BOOL Open() override;
    BOOL Close() override;
    bool IsRunning() const override { return m_bOpen; }
    bool DrawsPictures() const override { return m_bDraws.load(); }
    bool IsLineUp() const override { return m_bLineUp.load(); }
    void UpdateScoreboard(bool bFlashPhase) override;
    void FlashMarked() override;
    void AllDriversOff() override;
    // Draws into the slot the flash picture of the save that has just become durable, where the
    // output thread has not drawn it yet (CZelTenPortOutput::DrawFlashAheadHere).
    void DrawFlashAheadHere() override;
    bool MayDrawFlashAheadHere() override;

    // --- The output clock's side (its thread only) -----------------------------------------
    // Runs what is due at `now` (at most one pass, and the rest of one that paused; *pDrew tells
    // whether it drew) and returns when this output is due next (time_point::max(): only when
    // woken). bShownChanged: a save has changed the state to show since the last call.
    std::chrono::steady_clock::time_point RunSchedule(std::chrono::steady_clock::time_point now,
                                                      bool bShownChanged, bool* pDrew);
    // A flash runs or has been signalled: its pass goes before the redraws of the same round.
    bool WantsFlashFirst() const;

  private:
    // What Open opened, so that Close (and the destructor of a closed copy) releases exactly
    // that and never a connection that another record of the same port number holds.
    enum class EOpened { kNothing, kLine, kDriverConnection };

    BOOL OpenDriverConnection(int nPort);
    // Declares the drivers of the layout (the type's entry), if it has any.
    bool DeclareDrivers(IZelMdp& lib);
    // The context of a call of the type's functions.
    OutputContext Context();
    // Calls the type's flash drawn ahead (with m_csUpdate held).
    void DrawFlashAhead();
    // From the line's I/O thread: a restored line is declared again (direct layouts) and drawn
    // in full at once.
    void LineChanged(bool bUp);
    // Takes the output off the clock; a pass of it under way ends first.
    void StopThreads();
    // One pass of the type's layout (takes m_csUpdate); true when it wrote a picture.
    bool Draw(const OutputPass& pass);
    // Writes the rest of a pass once due; returns when it is due while one waits (max: none).
    std::chrono::steady_clock::time_point RunRestOfPass(std::chrono::steady_clock::time_point now);
    // A pass is due at `now` by its own time (a flash, its steps, the tick, a full redraw), not
    // only for a save.
    bool PassDueAtItsTime(std::chrono::steady_clock::time_point now) const;
    BOOL AllFlashItemsClear() const;
    // When the next redraw or refresh of an output idle since m_tLastPicture is due.
    std::chrono::steady_clock::time_point NextIdleDue() const;
    bool MayDrawFlashAheadHereLocked() const;  // with m_csUpdate held
    // The steps of RunSchedule.
    std::chrono::steady_clock::time_point RunDue(std::chrono::steady_clock::time_point now,
                                                 bool* pDrew);
    std::chrono::steady_clock::time_point RunOutsideFlash(std::chrono::steady_clock::time_point now,
                                                          bool* pDrew);

    CZelTenPortOutput& m_output;
    // The record's slot, which outlives this object.
    CFlashPictureSlot& m_slot;
    std::atomic<bool> m_bFlashSignalled{false};  // a flash to run (set by FlashMarked)
    std::atomic<bool> m_bDrawAtOnce{false};      // opened, or the line came back: draw in full
    std::atomic<bool> m_bDeclareAgain{false};    // the next pass declares the drivers first
    std::atomic<bool> m_bLineUp{false};
    std::atomic<bool> m_bDraws{false};  // see DrawsPictures
    bool m_bOnClock = false;            // between a successful Add at Open and StopThreads
    std::recursive_mutex m_csUpdate;
    // The schedule, read and written by the clock's thread only (set by Open before Add).
    enum class EFlashStep { kNone, kNormalNext, kTurnEnd };
    EFlashStep m_eFlashStep = EFlashStep::kNone;
    std::chrono::steady_clock::time_point m_tFlashDue{};
    // A save changed the state to show and this output has not drawn it yet.
    bool m_bShownDue = false;
    // The last picture (its tick for a redraw on the tick), from which the next redraw counts.
    std::chrono::steady_clock::time_point m_tLastPicture{};
    // Under m_csUpdate: what the passes drew (see OutputDrawn).
    OutputDrawn m_drawn;
    // Under m_csUpdate: set by the clock's thread at the end of a schedule that leaves nothing
    // under way (no flash loop), cleared at the start of the next one and at Close; while set,
    // DrawFlashAheadHere may draw in its stead.
    bool m_bAheadAllowed = false;
    // Under m_csUpdate: the rest of a pass that paused (OutputContext::rest) with when it
    // is due.
    std::function<void()> m_restOfPass;
    std::chrono::steady_clock::time_point m_tRestDue{};
    // Fixed by Open for the whole run, so that the threads never read the persistent fields that
    // an assignment to the live record may be writing.
    EOpened m_eOpened = EOpened::kNothing;
    bool m_bOpen = false;  // between a successful Open and Close
    OutputRunValues m_run;
    const OutputType* m_pRunType = nullptr;  // null: a type the table does not know
    // The configuration the run belongs to, fixed at Open.
    CZelTenConfiguration* m_pConfig = nullptr;
};
