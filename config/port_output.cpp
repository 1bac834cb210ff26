// The record half of an output: fields, copying, marking a flash, and the run-time members handed
// to its running half (ports/port_output_run.cpp).
#include "config/port_output.h"

#include <atomic>
#include <mutex>

#include "config/configuration.h"
#include "config/flash_picture_slot.h"
#include "devices/zelmdp.h"

namespace {
std::atomic<const OutputTypeTable*> g_outputTypes{nullptr};
}  // namespace

void CZelTenPortOutput::SetOutputTypes(const OutputTypeTable* pTypes) { g_outputTypes = pTypes; }

const OutputTypeTable* CZelTenPortOutput::GetOutputTypes() { return g_outputTypes.load(); }

// Creates and copies output records: both constructors make a new flash slot, and a copy then
// takes its settings through the assignment operator.
CZelTenPortOutput::CZelTenPortOutput() : m_pFlashSlot(std::make_shared<CFlashPictureSlot>()) {}

CZelTenPortOutput::CZelTenPortOutput(const CZelTenPortOutput& other) : CZelTenPortOutput() {
    *this = other;
}

CZelTenPortOutput& CZelTenPortOutput::operator=(const CZelTenPortOutput& other) {
    if (this == &other) return *this;
    CQxCommPort::operator=(other);
    StoredFields() = other.StoredFields();
    return *this;
}

CZelTenPortOutput::~CZelTenPortOutput() { Close(); }

BOOL CZelTenPortOutput::Open() {
    IOutputRun* run = RunMade();
    if (run == nullptr) {
        const CPortRuns* runs = InstalledPortRuns();
        if (runs == nullptr || runs->pfnMakeOutputRun == nullptr) {
            SetLastOpenError(kNoPortRunsError);
            return FALSE;
        }
        m_pRunOwned = runs->pfnMakeOutputRun(*this);
        run = m_pRunOwned.get();
        m_pRun.store(run, std::memory_order_release);
    }
    return run->Open();
}

BOOL CZelTenPortOutput::Close() {
    // Nothing of a record that never opened is open (a closed copy): a driver connection of the
    // same port number may belong to the live record and stays untouched.
    IOutputRun* run = RunMade();
    return run != nullptr ? run->Close() : FALSE;
}

BOOL CZelTenPortOutput::IsRunning() const {
    const IOutputRun* run = RunMade();
    return run != nullptr && run->IsRunning() ? TRUE : FALSE;
}

bool CZelTenPortOutput::DrawsPictures() const {
    const IOutputRun* run = RunMade();
    return run != nullptr && run->DrawsPictures();
}

BOOL CZelTenPortOutput::IsLineUp() const {
    const IOutputRun* run = RunMade();
    return run != nullptr && run->IsLineUp() ? TRUE : FALSE;
}

void CZelTenPortOutput::UpdateScoreboard(BOOL bFlashPhase) {
    if (IOutputRun* run = RunMade()) run->UpdateScoreboard(bFlashPhase != FALSE);
}

void CZelTenPortOutput::DrawFlashAheadHere() {
    if (IOutputRun* run = RunMade()) run->DrawFlashAheadHere();
}

bool CZelTenPortOutput::MayDrawFlashAheadHere() {
    IOutputRun* run = RunMade();
    return run != nullptr && run->MayDrawFlashAheadHere();
}

BOOL CZelTenPortOutput::MarkFlash(int nDsplyPosition, int nFlashItem) {
    if (m_pConfig == nullptr) return FALSE;
    // A bad index must not mark the shared default record, which every bad lookup returns.
    if (nDsplyPosition < 0 || nDsplyPosition >= m_pConfig->GetNumDsplyPositions()) return FALSE;
    CZelTenDsplyPosition* p = m_pConfig->GetDsplyPositionPtr(nDsplyPosition);
    p->SetFlashItem(nFlashItem);
    p->SetFlashCount(0);
    if (IOutputRun* run = RunMade()) run->FlashMarked();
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
    if (marked) WakeOutputs();
    return marked;
}

BOOL CZelTenPortOutput::AllDriversOff() {
    if (IOutputRun* run = RunMade()) {
        run->AllDriversOff();
        return TRUE;
    }
    IZelMdp& lib = m_pConfig ? m_pConfig->GetDriverLibrary() : ZelMdpLibrary();
    lib.SetAllDriversOff(GetPort());
    return TRUE;
}
