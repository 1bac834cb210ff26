// Signalling a flash to the outputs, and switching the drivers off at exit.
#include <mutex>

#include "config/configuration.h"
#include "devices/zelmdp.h"
#include "platform/trace_points.h"

BOOL CZelTenPortOutput::Signal(int nDsplyPosition, int nFlashItem) {
    if (m_pConfig == nullptr) return FALSE;
    {
        std::lock_guard lock(m_pConfig->GetLock());
        // A bad index must not mark the shared default record, which every bad lookup returns.
        if (nDsplyPosition < 0 || nDsplyPosition >= m_pConfig->GetNumDsplyPositions()) return FALSE;
        CZelTenDsplyPosition* p = m_pConfig->GetDsplyPositionPtr(nDsplyPosition);
        p->SetFlashItem(nFlashItem);
        p->SetFlashCount(0);
    }
    m_evFlash.SetEvent();
    return TRUE;
}

void CZelTenConfiguration::SignalOutputs(int nDsplyPosition, int nFlashItem) {
    std::lock_guard lock(GetLock());
    for (int i = 0; i < GetNumOutputs(); ++i) GetOutputPtr(i)->Signal(nDsplyPosition, nFlashItem);
    TracePoint(ETracePoint::kOutputsSignalled, nDsplyPosition);
}

BOOL CZelTenPortOutput::AllDriversOff() {
    // The switch-off ends a run: a redraw of this output's own threads after it (the next
    // second's pass, a flash still going on) would light the scoreboards again for good, so
    // the threads stop first. Close then closes the connection.
    StopThreads();
    IZelMdp& lib = m_pConfig ? m_pConfig->GetDriverLibrary() : ZelMdpLibrary();
    lib.SetAllDriversOff(m_bOpen ? m_nRunPort : GetPort());
    return TRUE;
}
