// A running output: opening the line or the driver connection, the worker thread that redraws
// once a second and runs the flash loop, the slow refresh thread of network ports, the update
// pass and closing. What a type declares and draws comes from its entry in the installed table.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "config/configuration.h"
#include "devices/zelmdp.h"
#include "platform/trace_points.h"

namespace {
using namespace std::chrono_literals;
constexpr auto kRedrawInterval = 1000ms;
constexpr auto kSlowRefreshInterval = 5000ms;
constexpr auto kFlashStep = 333ms;

// Output threads run above the window so that the scoreboards keep their pace. On Linux the
// nice value belongs to the calling thread; where the system refuses a higher priority (no
// privilege), the thread keeps the normal one.
void RaiseOwnPriority() { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10); }

std::atomic<const CZelTenOutputTypes*> g_outputTypes{nullptr};
}  // namespace

void CZelTenPortOutput::SetOutputTypes(const CZelTenOutputTypes* pTypes) { g_outputTypes = pTypes; }

CZelTenPortOutput::~CZelTenPortOutput() { Close(); }

BOOL CZelTenPortOutput::Open() {
    if (m_workerThread.Joinable() || m_refreshThread.Joinable()) return FALSE;
    if (m_pConfig == nullptr) return FALSE;

    m_nRunType = m_nOutputType;
    m_nRunPort = GetPort();
    m_nRunKind = GetType();
    m_nRunTeamTNMCSize = m_nTeamTNMCSize;
    m_nRunPlayerTNMCSize = m_nPlayerTNMCSize;

    const CZelTenOutputTypes* types = g_outputTypes.load();
    m_pRunType = types ? types->Find(m_nRunType) : nullptr;

    m_bDeclareAgain = false;
    m_bLineUp = false;  // the line's own events may set it from here on
    // A type the table does not know opens nothing; its threads run and draw nothing.
    if (m_pRunType != nullptr && !m_pRunType->bDriverConnection) {
        SetLineListener([this](bool bUp) { LineChanged(bUp); });
        if (!CQxCommPort::Open()) return FALSE;
        m_bLineUp = IsConnected() != FALSE;
        m_eOpened = EOpened::kLine;
    } else if (m_pRunType != nullptr) {
        if (!OpenDriverConnection(m_nRunPort)) return FALSE;
        m_eOpened = EOpened::kDriverConnection;
    }

    m_evStop.ResetEvent();
    m_evFlash.ResetEvent();
    m_evRefreshStop.ResetEvent();
    m_evRestored.ResetEvent();
    m_bOpen = true;
    std::string error;
    bool started = m_workerThread.Start([this] { OutputWorkerThread(); }, &error);
    if (started && m_nRunKind == kPortNetwork)
        started = m_refreshThread.Start([this] { SlowRefreshThread(); }, &error);
    if (!started) {
        // Reported as a port that did not open, with the system's reason.
        Close();
        SetLastOpenError(error);
        return FALSE;
    }
    return TRUE;
}

// Declares the drivers of the layout and sets the scoreboard clock. A step that fails closes
// the connection again, so that a failed Open leaves nothing open behind it.
BOOL CZelTenPortOutput::OpenDriverConnection(int nPort) {
    IZelMdp& lib = m_pConfig->GetDriverLibrary();
    if (lib.DefinePort(nPort, GetSettings()) != 0) return FALSE;
    // The connection's line reports through this output's own status sink, like every line.
    lib.SetLineOptions(
        nPort,
        CZelMdpLineOptions{[this](const std::string& text) { ReportStatus(text); },
                           [this](bool bUp) { LineChanged(bUp); }, GetKeepTrying() != FALSE});
    if (lib.OpenComm(nPort) != 0) {
        // The system's reason, as the line gave it.
        SetLastOpenError(lib.OpenError(nPort));
        lib.SetLineOptions(nPort, {});
        return FALSE;
    }
    const std::string down = lib.OpenError(nPort);
    SetLastOpenError(down);
    if (!down.empty()) {
        // The line is still to come: the drivers are declared when it does.
        m_bDeclareAgain = true;
        return TRUE;
    }
    m_bLineUp = true;
    if (!DeclareDrivers(lib, nPort)) {
        lib.CloseComm(nPort);
        lib.SetLineOptions(nPort, {});
        return FALSE;
    }
    return TRUE;
}

bool CZelTenPortOutput::DeclareDrivers(IZelMdp& lib, int nPort) {
    if (m_pRunType == nullptr || m_pRunType->pfnDeclareDrivers == nullptr) return true;
    return (this->*m_pRunType->pfnDeclareDrivers)(lib, nPort);
}

void CZelTenPortOutput::LineChanged(bool bUp) {
    m_bLineUp = bUp;
    if (!bUp) return;
    // Drivers powered off with the line know nothing of their declaration or picture.
    if (m_pRunType != nullptr && m_pRunType->bDriverConnection) m_bDeclareAgain = true;
    m_evRestored.SetEvent();
}

void CZelTenPortOutput::StopThreads() {
    // Every loop of both threads watches its stop event, and every write has a time-out, so the
    // joins complete; no thread is ever ended by force.
    if (m_workerThread.Joinable()) {
        m_evStop.SetEvent();
        m_workerThread.Join();
    }
    if (m_refreshThread.Joinable()) {
        m_evRefreshStop.SetEvent();
        m_refreshThread.Join();
    }
}

BOOL CZelTenPortOutput::Close() {
    StopThreads();
    m_bOpen = false;
    m_bLineUp = false;
    const EOpened opened = m_eOpened;
    m_eOpened = EOpened::kNothing;
    switch (opened) {
        case EOpened::kLine:
            return CQxCommPort::Close();
        case EOpened::kDriverConnection: {
            IZelMdp& lib = m_pConfig->GetDriverLibrary();
            const BOOL closed = lib.CloseComm(m_nRunPort) == 0 ? TRUE : FALSE;
            lib.SetLineOptions(m_nRunPort, {});
            return closed;
        }
        case EOpened::kNothing:
            break;
    }
    // Nothing of this record is open (a closed copy, or an output that never opened): a driver
    // connection of the same port number may belong to the live record and stays untouched.
    return FALSE;
}

void CZelTenPortOutput::OutputWorkerThread() {
    RaiseOwnPriority();
    // Every layout shows the scores at once: declaring the drivers at Open blanked them, the
    // outdoor layouts are otherwise drawn only by flash loops, and an RTD text over a network
    // line only every 5 s.
    UpdateScoreboard(FALSE);
    for (;;) {
        const int woken =
            CEvent::WaitForAny({&m_evStop, &m_evRestored, &m_evFlash}, kRedrawInterval);
        if (woken == 0) return;
        if (woken == 1) {
            // The line came back: one full redraw at once (the pass declares the drivers first).
            UpdateScoreboard(FALSE);
            continue;
        }
        if (woken == 2) {
            if (FlashLoop()) return;
            continue;
        }
        // Direct outdoor layouts are drawn only by flash loops; RTD on a network port by the
        // slow refresh thread.
        if (m_pRunType != nullptr && (m_nRunKind == kPortNetwork ? m_pRunType->bSecondRedrawNetwork
                                                                 : m_pRunType->bSecondRedrawSerial))
            UpdateScoreboard(FALSE);
    }
}

void CZelTenPortOutput::SlowRefreshThread() {
    RaiseOwnPriority();
    while (!m_evRefreshStop.Wait(kSlowRefreshInterval))
        if (m_pRunType != nullptr && m_pRunType->bSlowRefreshNetwork) UpdateScoreboard(FALSE);
}

BOOL CZelTenPortOutput::FlashLoop() {
    for (;;) {
        UpdateScoreboard(TRUE);
        if (m_evStop.Wait(kFlashStep)) return TRUE;
        UpdateScoreboard(FALSE);
        if (m_evStop.Wait(kFlashStep)) return TRUE;
        if (AllFlashItemsClear()) return FALSE;
    }
}

BOOL CZelTenPortOutput::AllFlashItemsClear() const {
    std::lock_guard lock(m_pConfig->GetLock());
    for (int i = 0; i < m_pConfig->GetNumDsplyPositions(); ++i)
        if (m_pConfig->GetDsplyPosition(i).GetFlashItem() != 0) return FALSE;
    return TRUE;
}

void CZelTenPortOutput::UpdateScoreboard(BOOL bFlashPhase) {
    if (m_pConfig == nullptr || !m_bOpen) return;
    std::lock_guard update(m_csUpdate);
    TracePoint(ETracePoint::kPassStart, bFlashPhase ? 1 : 0);
    // A restored line first gets its drivers declared again, so that this pass is seen whole.
    if (m_bDeclareAgain.exchange(false)) DeclareDrivers(m_pConfig->GetDriverLibrary(), m_nRunPort);
    if (m_pRunType != nullptr && m_pRunType->pfnPass != nullptr)
        (this->*m_pRunType->pfnPass)(bFlashPhase);
}
