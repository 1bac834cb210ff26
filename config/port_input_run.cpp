// A running input: opening and closing the port, and the receiver that logs every received chunk
// (through the input types table), feeds it to the frame assembler on the line's I/O thread and
// hands what its frames applied to the configuration's commit thread.
#include "config/configuration.h"

CZelTenPortInput::~CZelTenPortInput() { Close(); }

BOOL CZelTenPortInput::Open() {
    // Without the live configuration there is nowhere to apply court messages; a second Open of
    // a running input would reset the assembler under its receiver.
    if (m_pConfig == nullptr || IsOpen()) return FALSE;
    {
        // The range under the lock: a change may set it on a listed input while it opens.
        std::lock_guard lock(m_pConfig->GetLock());
        // A range no editor writes (a damaged or hand-made file): the input stays closed, and
        // the owner reports why (GetControllerRangeProblem).
        if (!GetControllerRangeProblem().empty()) return FALSE;
        m_logPlace.folder = m_pConfig->GetDataDirectory();
        CoverControllerRange();
    }
    SelectFrameHandlers();
    // A reopened input starts afresh: the console it listens to may have been moved to another
    // court while it was closed, so its next frame is applied even if it repeats the last one.
    m_frameMemory = CZelTenFrameMemory{};
    m_noticedControllers.clear();
    m_nBatchMessages = 0;
    m_batchFlashes.clear();
    if (!CQxCommPort::Open()) return FALSE;
    // Set once the line is open, outside the port's lock: a receiver call holds the line's lock
    // and takes the configuration's, which others hold while they take the port's.
    SetupReadReceiver(this);
    return TRUE;
}

BOOL CZelTenPortInput::Close() {
    // Taking the receiver back waits for a chunk being decoded, so a close never abandons a
    // decode holding the configuration's lock or the input log, and none starts afterwards.
    SetupReadReceiver(nullptr);
    if (m_pRunTypes != nullptr && m_pRunTypes->pfnEndLogInput != nullptr)
        m_pRunTypes->pfnEndLogInput(m_logPlace);
    return CQxCommPort::Close();
}

void CZelTenPortInput::OnReceived(const std::uint8_t* pData, std::size_t nLength) {
    ReceiveChunk(pData, nLength);
}

void CZelTenPortInput::OnLineChanged(bool /*bUp*/) {
    // A line lost or reopened ends whatever frame was being assembled: its rest never comes, and
    // bytes of the new line must not complete it.
    ResetFrameAssembler();
}

void CZelTenPortInput::ReceiveChunk(const BYTE* pData, std::size_t nLength) {
    if (pData == nullptr || nLength == 0) return;
    // The court messages first: the commit thread saves them while the chunk is being logged.
    ApplyChunk(pData, nLength);
    if (m_bLogInput && m_pRunTypes != nullptr && m_pRunTypes->pfnLogInput != nullptr)
        m_pRunTypes->pfnLogInput(m_logPlace, std::span<const BYTE>(pData, nLength));
}

void CZelTenPortInput::ApplyChunk(const BYTE* pData, std::size_t nLength) {
    for (std::size_t i = 0; i < nLength; ++i) AddReceivedByte(pData[i]);
    CommitBatch();
}

BOOL CZelTenPortInput::ServesOffset(int nOffset) const {
    return nOffset >= 0 &&
           static_cast<long long>(m_nFirstController) + nOffset <= m_nLastController;
}

std::string CZelTenPortInput::ForeignControllerNotice(int nOffset) {
    if (ServesOffset(nOffset)) return {};
    const long long controller = static_cast<long long>(m_nFirstController) + nOffset;
    if (!m_noticedControllers.insert(controller).second) return {};
    std::string who = GetName().empty() ? std::string("An input") : "The input on " + GetName();
    for (int i = 0; i < m_pConfig->GetNumInputs(); ++i)
        if (m_pConfig->GetInputPtr(i) == this) who = "Input " + std::to_string(i + 1);
    return who + " hears controller " + std::to_string(controller) + ", outside its range " +
           std::to_string(m_nFirstController) + " to " + std::to_string(m_nLastController) +
           "; widen the range in Configure Input";
}

void CZelTenPortInput::Report(const std::string& strText) { ReportStatus(strText); }

void CZelTenPortInput::Applied(std::optional<CZelTenFlash> flash) {
    ++m_nBatchMessages;
    if (flash) m_batchFlashes.push_back(*flash);
    // A long chunk (or bytes fed one by one without an end) is handed over in parts.
    if (m_nBatchMessages >= kMaxBatchMessages) CommitBatch();
}

void CZelTenPortInput::CommitBatch() {
    if (m_nBatchMessages == 0 || m_pConfig == nullptr) return;
    m_pConfig->RequestCommit(m_batchFlashes, m_nBatchMessages);
    m_nBatchMessages = 0;
    m_batchFlashes.clear();
}
