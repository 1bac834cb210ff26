// A running output: opening the line or the driver connection, its schedule on the output clock
// (the redraw on the shared tick, the flash loop, the slow refresh of network ports, the redraw
// of a restored line), the update pass and closing. What a type declares and draws comes from its
// entry in the installed table.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include "ports/port_output_run.h"

#include "config/configuration.h"
#include "config/flash_picture_slot.h"
#include "devices/zelmdp.h"
#include "platform/trace_points.h"
#include "ports/port_output_clock.h"

namespace {
using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;
constexpr auto kRedrawInterval = 1000ms;
constexpr auto kSlowRefreshInterval = 5000ms;
constexpr auto kFlashStep = 333ms;
}  // namespace

COutputRun::COutputRun(CZelTenPortOutput& output)
    : m_output(output), m_slot(*output.GetFlashPictureSlot()) {}

BOOL COutputRun::Open() {
    if (m_bOnClock) return FALSE;
    m_pConfig = m_output.GetLiveConfiguration();
    if (m_pConfig == nullptr) return FALSE;

    m_run = OutputRunValues{m_output.GetOutputType(), m_output.GetPort(), m_output.GetType(),
                            m_output.GetTeamTNMCSize(), m_output.GetPlayerTNMCSize()};

    const OutputTypeTable* types = CZelTenPortOutput::GetOutputTypes();
    m_pRunType = types ? types->Find(m_run.nType) : nullptr;

    m_bDeclareAgain = false;
    m_bLineUp = false;  // the line's own events may set it from here on
    // A type the table does not know opens nothing; it is on the clock and draws nothing.
    if (m_pRunType != nullptr && !m_pRunType->bDriverConnection) {
        m_output.SetLineListener([this](bool bUp) { LineChanged(bUp); });
        if (!m_output.CQxCommPort::Open()) return FALSE;
        m_bLineUp = m_output.IsConnected() != FALSE;
        m_eOpened = EOpened::kLine;
    } else if (m_pRunType != nullptr) {
        if (!OpenDriverConnection(m_run.nPort)) return FALSE;
        m_eOpened = EOpened::kDriverConnection;
    }

    // Every layout shows the scores at once: declaring the drivers at Open blanked them, the
    // outdoor layouts are otherwise drawn only by flash loops, and an RTD text over a network
    // line only every 5 s.
    m_bFlashSignalled = false;
    m_bDrawAtOnce = true;
    m_eFlashStep = EFlashStep::kNone;
    m_bShownDue = false;
    {
        std::lock_guard update(m_csUpdate);
        m_drawn = OutputDrawn{};
        m_bAheadAllowed = false;
        m_slot.Reset();
        m_restOfPass = nullptr;
    }
    OutputClock& clock = OutputClock::Instance();
    m_tLastPicture = clock.Now();
    m_bOpen = true;
    std::string error;
    m_bOnClock = clock.Add(this, m_pConfig, &error);
    if (!m_bOnClock) {
        // Reported as a port that did not open, with the system's reason.
        Close();
        m_output.SetLastOpenError(error);
        return FALSE;
    }
    m_bDraws = m_pRunType != nullptr && m_pRunType->pfnDraw != nullptr;
    return TRUE;
}

// Declares the drivers of the layout and sets the scoreboard clock. A step that fails closes
// the connection again, so that a failed Open leaves nothing open behind it.
BOOL COutputRun::OpenDriverConnection(int nPort) {
    IZelMdp& lib = m_pConfig->GetDriverLibrary();
    if (lib.DefinePort(nPort, m_output.GetSettings()) != 0) return FALSE;
    // The connection's line reports through this output's own status sink, like every line.
    lib.SetLineOptions(
        nPort, CZelMdpLineOptions{[this](const std::string& text) { m_output.ReportStatus(text); },
                                  [this](bool bUp) { LineChanged(bUp); },
                                  m_output.GetKeepTrying() != FALSE});
    if (lib.OpenComm(nPort) != 0) {
        // The system's reason, as the line gave it.
        m_output.SetLastOpenError(lib.OpenError(nPort));
        lib.SetLineOptions(nPort, {});
        return FALSE;
    }
    const std::string down = lib.OpenError(nPort);
    m_output.SetLastOpenError(down);
    if (!down.empty()) {
        // The line is still to come: the drivers are declared when it does.
        m_bDeclareAgain = true;
        return TRUE;
    }
    m_bLineUp = true;
    if (!DeclareDrivers(lib)) {
        lib.CloseComm(nPort);
        lib.SetLineOptions(nPort, {});
        return FALSE;
    }
    return TRUE;
}

OutputContext COutputRun::Context() {
    return OutputContext{*m_pConfig, m_run, m_output, m_slot, m_drawn, {}, {}};
}

bool COutputRun::DeclareDrivers(IZelMdp& lib) {
    if (m_pRunType == nullptr || m_pRunType->pfnDeclareDrivers == nullptr) return true;
    OutputContext context = Context();
    return m_pRunType->pfnDeclareDrivers(lib, context);
}

void COutputRun::DrawFlashAhead() {
    if (m_pConfig == nullptr || !m_bOpen) return;
    OutputContext context = Context();
    m_pRunType->pfnFlashAhead(context);
}

void COutputRun::LineChanged(bool bUp) {
    m_bLineUp = bUp;
    if (!bUp) return;
    // Drivers powered off with the line know nothing of their declaration or picture.
    if (m_pRunType != nullptr && m_pRunType->bDriverConnection) m_bDeclareAgain = true;
    m_bDrawAtOnce = true;
    OutputClock::Instance().Wake(this);
}

void COutputRun::StopThreads() {
    // Passes never wait for a line (keyed writes replace what still waits), so a pass under way
    // ends soon; nothing is ever ended by force.
    if (!m_bOnClock) return;
    // No longer one of the outputs a flash waits for.
    m_bDraws = false;
    OutputClock::Instance().Remove(this);
    m_bOnClock = false;
    std::function<void()> rest;
    {
        std::lock_guard update(m_csUpdate);
        m_bAheadAllowed = false;
        // The rest of a pass is never written once the output is off the clock (after a
        // switch-off, for instance); let go outside the lock.
        rest = std::move(m_restOfPass);
        m_restOfPass = nullptr;
    }
    m_drawn.pDrawnState.reset();
}

BOOL COutputRun::Close() {
    StopThreads();
    m_bOpen = false;
    m_bLineUp = false;
    const EOpened opened = m_eOpened;
    m_eOpened = EOpened::kNothing;
    switch (opened) {
        case EOpened::kLine:
            return m_output.CQxCommPort::Close();
        case EOpened::kDriverConnection: {
            IZelMdp& lib = m_pConfig->GetDriverLibrary();
            const BOOL closed = lib.CloseComm(m_run.nPort) == 0 ? TRUE : FALSE;
            lib.SetLineOptions(m_run.nPort, {});
            return closed;
        }
        case EOpened::kNothing:
            break;
    }
    // Nothing of this record is open (a closed copy, or an output that never opened): a driver
    // connection of the same port number may belong to the live record and stays untouched.
    return FALSE;
}

bool COutputRun::WantsFlashFirst() const {
    return m_eFlashStep != EFlashStep::kNone || m_bFlashSignalled.load();
}

TimePoint COutputRun::NextIdleDue() const {
    if (m_pRunType == nullptr) return TimePoint::max();
    const bool network = m_run.nKind == kPortNetwork;
    const IOutputTime& time = OutputClock::Instance().Time();
    // Direct outdoor layouts are redrawn only by flash loops and saves; RTD on a network port
    // by the slow refresh. Both fall on the shared tick.
    TimePoint due = TimePoint::max();
    if (network ? m_pRunType->bSecondRedrawNetwork : m_pRunType->bSecondRedrawSerial)
        due = time.CeilTick(m_tLastPicture + kRedrawInterval);
    if (network && m_pRunType->bSlowRefreshNetwork)
        due = std::min(due, time.CeilTick(m_tLastPicture + kSlowRefreshInterval));
    return due;
}

TimePoint COutputRun::RunSchedule(TimePoint now, bool bShownChanged, bool* pDrew) {
    if (bShownChanged) m_bShownDue = true;
    const bool drawsAhead = m_pRunType != nullptr && m_pRunType->pfnFlashAhead != nullptr;
    {
        std::lock_guard update(m_csUpdate);
        // Nothing is drawn ahead by the commit thread while this one decides what to draw.
        m_bAheadAllowed = false;
        // A flash of a save still running is drawn ahead only where its signal would draw it at
        // once: no flash loop under way, nothing else to draw first.
        if (drawsAhead && m_eFlashStep == EFlashStep::kNone && !m_bDrawAtOnce.load() &&
            !m_bFlashSignalled.load())
            DrawFlashAhead();
    }
    const TimePoint due = RunDue(now, pDrew);
    std::lock_guard update(m_csUpdate);
    m_bAheadAllowed = drawsAhead && m_eFlashStep == EFlashStep::kNone;
    return due;
}

bool COutputRun::MayDrawFlashAheadHereLocked() const {
    return m_bAheadAllowed && !m_bDrawAtOnce.load() && !m_bFlashSignalled.load();
}

bool COutputRun::MayDrawFlashAheadHere() {
    std::unique_lock update(m_csUpdate, std::try_to_lock);
    return update.owns_lock() && MayDrawFlashAheadHereLocked();
}

void COutputRun::DrawFlashAheadHere() {
    std::unique_lock update(m_csUpdate, std::try_to_lock);
    if (update.owns_lock() && MayDrawFlashAheadHereLocked()) DrawFlashAhead();
}

TimePoint COutputRun::RunDue(TimePoint now, bool* pDrew) {
    *pDrew = false;
    // The rest of a pass that paused for its drivers comes before a redraw for a save. A pass
    // due at a time of its own (a flash, its steps, the tick, a full redraw) does not wait for
    // it: that pass writes the whole picture again, and its own rest replaces the older one
    // (OutputContext::LeaveRestOfPass), so that outputs signalled together draw together.
    const TimePoint rest = RunRestOfPass(now);
    if (rest != TimePoint::max() && !PassDueAtItsTime(now)) return rest;
    TimePoint due = TimePoint::max();
    // A flash loop: a flash-phase picture, a normal one a step later, and after another step the
    // next turn unless every item has ended. Restores and signals meanwhile wait for its end.
    if (m_eFlashStep != EFlashStep::kNone) {
        if (now < m_tFlashDue) {
            // A save changed the state meanwhile: the phase on the board is drawn again with it
            // at once, and the flash keeps its steps and its count.
            if (m_bShownDue) {
                m_bShownDue = false;
                *pDrew = Draw({m_eFlashStep == EFlashStep::kNormalNext, false, true});
            }
            due = m_tFlashDue;
        } else {
            const TimePoint step = std::max(m_tFlashDue + kFlashStep, now);
            if (m_eFlashStep == EFlashStep::kNormalNext) {
                Draw({false, true, false});
                m_eFlashStep = EFlashStep::kTurnEnd;
            } else if (!AllFlashItemsClear()) {
                Draw({true, true, false});
                m_eFlashStep = EFlashStep::kNormalNext;
            } else {
                m_eFlashStep = EFlashStep::kNone;
            }
            if (m_eFlashStep != EFlashStep::kNone) {
                *pDrew = true;
                m_bShownDue = false;
                m_tLastPicture = now;
                m_tFlashDue = step;
                due = step;
            }
        }
    }
    if (m_eFlashStep == EFlashStep::kNone) due = RunOutsideFlash(now, pDrew);
    // The rest of a pass just drawn, if it left one, goes before what is due next.
    std::lock_guard update(m_csUpdate);
    return m_restOfPass ? std::min(due, m_tRestDue) : due;
}

TimePoint COutputRun::RunOutsideFlash(TimePoint now, bool* pDrew) {
    if (m_bDrawAtOnce.exchange(false)) {
        // Opened, or the line came back: one full redraw at once (the pass declares the drivers
        // first).
        Draw({false, true, false});
        m_tLastPicture = now;
        m_bShownDue = false;
        *pDrew = true;
    } else if (m_bFlashSignalled.exchange(false)) {
        Draw({true, true, false});
        m_eFlashStep = EFlashStep::kNormalNext;
        m_tLastPicture = now;
        m_tFlashDue = now + kFlashStep;
        m_bShownDue = false;
        *pDrew = true;
        return m_tFlashDue;
    } else if (now >= NextIdleDue()) {
        Draw({false, true, false});
        // Counted from its tick, so that the next redraw falls on the next tick.
        m_tLastPicture = OutputClock::Instance().Time().FloorTick(now);
        m_bShownDue = false;
        *pDrew = true;
    } else if (m_bShownDue) {
        // A save changed what the boards show: drawn at once where this output shows something
        // else now. The redraws on the tick keep their time.
        m_bShownDue = false;
        *pDrew = Draw({false, true, true});
    }
    if (m_bDrawAtOnce.load() || m_bFlashSignalled.load()) return now;
    return NextIdleDue();
}

bool COutputRun::PassDueAtItsTime(TimePoint now) const {
    if (m_eFlashStep != EFlashStep::kNone) return now >= m_tFlashDue;
    return m_bDrawAtOnce.load() || m_bFlashSignalled.load() || now >= NextIdleDue();
}

TimePoint COutputRun::RunRestOfPass(TimePoint now) {
    std::function<void()> rest;
    {
        std::lock_guard update(m_csUpdate);
        if (!m_restOfPass) return TimePoint::max();
        if (now < m_tRestDue) return m_tRestDue;
        rest = std::move(m_restOfPass);
        m_restOfPass = nullptr;
        if (m_bOpen) rest();
    }
    return TimePoint::max();
}

BOOL COutputRun::AllFlashItemsClear() const {
    std::lock_guard lock(m_pConfig->GetLock());
    for (int i = 0; i < m_pConfig->GetNumDsplyPositions(); ++i)
        if (m_pConfig->GetDsplyPosition(i).GetFlashItem() != 0) return FALSE;
    return TRUE;
}

void COutputRun::UpdateScoreboard(bool bFlashPhase) { Draw({bFlashPhase, true, false}); }

void COutputRun::FlashMarked() {
    m_bFlashSignalled = true;
    OutputClock::Instance().MarkDue(this);
}

void COutputRun::AllDriversOff() {
    // The switch-off ends a run: a redraw of this output after it (the next second's pass, a
    // flash still going on) would light the scoreboards again for good, so the output leaves
    // the clock first. Close then closes the connection.
    StopThreads();
    CZelTenConfiguration* config = m_output.GetLiveConfiguration();
    IZelMdp& lib = config ? config->GetDriverLibrary() : ZelMdpLibrary();
    lib.SetAllDriversOff(m_bOpen ? m_run.nPort : m_output.GetPort());
}

bool COutputRun::Draw(const OutputPass& pass) {
    if (m_pConfig == nullptr || !m_bOpen) return false;
    std::lock_guard update(m_csUpdate);
    TracePoint(ETracePoint::kPassStart, pass.bFlashPhase ? 1 : 0);
    OutputPass asked = pass;
    // A restored line first gets its drivers declared again, which blanks them: this pass is
    // then written whole, whatever was written before.
    if (m_bDeclareAgain.exchange(false)) {
        DeclareDrivers(m_pConfig->GetDriverLibrary());
        m_drawn.strLastPicture.clear();
        asked.bOnlyIfChanged = false;
    }
    if (m_pRunType == nullptr || m_pRunType->pfnDraw == nullptr) return false;
    ShownSnapshot shown;
    shown.pState = m_pConfig->GetShownState(&shown.nGen);
    OutputContext context = Context();
    const bool drew = m_pRunType->pfnDraw(asked, shown, context);
    if (context.rest) {
        // A rest still waiting belongs to an older picture: this one's replaces it.
        m_restOfPass.swap(context.rest);
        m_tRestDue = OutputClock::Instance().Now() + context.restPause;
    }
    return drew;
}
