// Signalling a flash to the outputs, and switching the drivers off at exit.
#include <mutex>

#include "config/configuration.h"
#include "config/port_output_clock.h"
#include "devices/zelmdp.h"
#include "platform/trace_points.h"

BOOL CZelTenPortOutput::MarkFlash(int nDsplyPosition, int nFlashItem) {
    if (m_pConfig == nullptr) return FALSE;
    // A bad index must not mark the shared default record, which every bad lookup returns.
    if (nDsplyPosition < 0 || nDsplyPosition >= m_pConfig->GetNumDsplyPositions()) return FALSE;
    CZelTenDsplyPosition* p = m_pConfig->GetDsplyPositionPtr(nDsplyPosition);
    p->SetFlashItem(nFlashItem);
    p->SetFlashCount(0);
    m_bFlashSignalled = true;
    CZelTenOutputClock::Instance().MarkDue(this);
    return TRUE;
}

BOOL CZelTenPortOutput::Signal(int nDsplyPosition, int nFlashItem) {
    if (m_pConfig == nullptr) return FALSE;
    BOOL marked;
    {
        std::lock_guard lock(m_pConfig->GetLock());
        marked = MarkFlash(nDsplyPosition, nFlashItem);
    }
    // Last, with no lock held: the woken thread finds nothing of this one in its way.
    if (marked) CZelTenOutputClock::Instance().Notify();
    return marked;
}

void CZelTenConfiguration::SignalOutputs(int nDsplyPosition, int nFlashItem) {
    bool marked = false;
    {
        std::lock_guard lock(GetLock());
        for (int i = 0; i < GetNumOutputs(); ++i) {
            marked |= GetOutputPtr(i)->MarkFlash(nDsplyPosition, nFlashItem) != FALSE;
        }
        TracePoint(ETracePoint::kOutputsSignalled, nDsplyPosition);
    }
    // One wake for every output, last and with no lock held: the output thread takes the
    // configuration's lock for its pass and must not find it still held here.
    if (marked) CZelTenOutputClock::Instance().Notify();
}

BOOL CZelTenPortOutput::AllDriversOff() {
    // The switch-off ends a run: a redraw of this output after it (the next second's pass, a
    // flash still going on) would light the scoreboards again for good, so the output leaves
    // the clock first. Close then closes the connection.
    StopThreads();
    IZelMdp& lib = m_pConfig ? m_pConfig->GetDriverLibrary() : ZelMdpLibrary();
    lib.SetAllDriversOff(m_bOpen ? m_run.nPort : GetPort());
    return TRUE;
}
