// The record half of an input: fields, copying, the controller map, and the run-time members
// handed to its running half (ports/port_input_run.cpp).
#include "config/port_input.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {
// Only the pointer is atomic: a reader gets either the old table or the new one, and nothing here
// keeps the table itself alive.
std::atomic<const InputTypeTable*> g_inputTypes{nullptr};
}  // namespace

void CZelTenPortInput::SetInputTypes(const InputTypeTable* pTypes) { g_inputTypes = pTypes; }

const InputTypeTable* CZelTenPortInput::GetInputTypes() { return g_inputTypes.load(); }

CZelTenPortInput::CZelTenPortInput() = default;

// Runs while m_pRunOwned still exists, so the running half is closed before the members and the
// base port are destroyed.
CZelTenPortInput::~CZelTenPortInput() { Close(); }

IInputRun* CZelTenPortInput::Run() {
    // Acquire pairs with the release store below: a thread that sees the pointer also sees the
    // finished object behind it.
    if (IInputRun* run = m_pRun.load(std::memory_order_acquire)) return run;
    const CPortRuns* runs = InstalledPortRuns();
    // The failure is not remembered, so a call made after the table is installed succeeds.
    if (runs == nullptr || runs->pfnMakeInputRun == nullptr) return nullptr;
    m_pRunOwned = runs->pfnMakeInputRun(*this);
    m_pRun.store(m_pRunOwned.get(), std::memory_order_release);
    return m_pRunOwned.get();
}

BOOL CZelTenPortInput::Open() {
    IInputRun* run = Run();
    if (run == nullptr) {
        SetLastOpenError(kNoPortRunsError);
        return FALSE;
    }
    return run->Open();
}

BOOL CZelTenPortInput::Close() {
    // Reads m_pRun instead of calling Run(), so closing or destroying a record that never ran
    // makes no running half.
    if (IInputRun* run = m_pRun.load(std::memory_order_acquire)) return run->Close();
    return CQxCommPort::Close();
}

void CZelTenPortInput::SelectFrameHandlers() {
    if (IInputRun* run = Run()) run->SelectFrameHandlers();
}

void CZelTenPortInput::ResetFrameAssembler() {
    if (IInputRun* run = Run()) run->ResetFrameAssembler();
}

void CZelTenPortInput::ReceiveChunk(const BYTE* pData, std::size_t nLength) {
    if (IInputRun* run = Run()) run->ReceiveChunk(pData, nLength);
}

void CZelTenPortInput::ApplyChunk(const BYTE* pData, std::size_t nLength) {
    if (IInputRun* run = Run()) run->ApplyChunk(pData, nLength);
}

// Run() makes the half and this same byte goes into it, so the first byte of a feed is not lost.
void CZelTenPortInput::AddFirstReceivedByte(BYTE by) {
    if (IInputRun* run = Run()) run->AddReceivedByte(by);
}

void CZelTenPortInput::CommitBatch() {
    if (IInputRun* run = Run()) run->CommitBatch();
}

std::uint64_t CZelTenPortInput::GetFramesAccepted() const {
    const IInputRun* run = m_pRun.load(std::memory_order_acquire);
    return run != nullptr ? run->GetFramesAccepted() : 0;
}

// Starts from the defaults, so a copy has neither a live configuration nor a running half until it
// gets its own.
CZelTenPortInput::CZelTenPortInput(const CZelTenPortInput& other) : CZelTenPortInput() {
    *this = other;
}

CZelTenPortInput& CZelTenPortInput::operator=(const CZelTenPortInput& other) {
    if (this == &other) return *this;
    CQxCommPort::operator=(other);
    // Assigns the fields base alone, which leaves m_pConfig, m_pRunOwned and m_pRun as they were.
    StoredFields() = other.StoredFields();
    return *this;
}

// With first controller 5, controller 7 is offset 2. An entry without a position also holds -1, so
// callers cannot tell it from an offset outside the map.
int CZelTenPortInput::GetDsplyPosForController(int nOffset) const {
    if (nOffset < 0 || static_cast<std::size_t>(nOffset) >= m_arrDsplyPosMap.size()) return -1;
    return m_arrDsplyPosMap[nOffset];
}

BOOL CZelTenPortInput::SetDsplyPosForController(int nOffset, const int& nIndex) {
    if (nOffset >= 0 && static_cast<std::size_t>(nOffset) < m_arrDsplyPosMap.size())
        m_arrDsplyPosMap[nOffset] = nIndex;
    return TRUE;
}

void CZelTenPortInput::CoverControllerRange() {
    // Controller numbers run 1..99, so a range never needs more than 99 entries.
    const long long span = static_cast<long long>(m_nLastController) - m_nFirstController + 1;
    const std::size_t wanted = static_cast<std::size_t>(
        std::clamp<long long>(span, kMinDsplyPosMapEntries, kMaxControllerNumber));
    // Never shrinks, so narrowing a range keeps the positions beyond it.
    if (m_arrDsplyPosMap.size() < wanted) m_arrDsplyPosMap.resize(wanted, -1);
}

std::optional<int> CZelTenPortInput::ControllerAt(long long nOffset) const {
    // First controller 2147483647 with offset 1 gives 2147483648, which returns no number instead
    // of wrapping.
    const long long controller = static_cast<long long>(m_nFirstController) + nOffset;
    if (controller < std::numeric_limits<int>::min() ||
        controller > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(controller);
}

std::string CZelTenPortInput::GetControllerRangeProblem() const {
    auto good = [](int n) { return n >= kMinControllerNumber && n <= kMaxControllerNumber; };
    if (good(m_nFirstController) && good(m_nLastController)) return {};
    // Worded to continue a sentence in which the caller has named the input.
    return "it serves controllers " + std::to_string(m_nFirstController) + " to " +
           std::to_string(m_nLastController) + ", but controller numbers run from " +
           std::to_string(kMinControllerNumber) + " to " + std::to_string(kMaxControllerNumber) +
           "; correct the range in Configure Input";
}
