// A running input: opening and closing the port, and the receiver that logs every received chunk
// (through the input types table), feeds it to the frame assembler on the line's I/O thread and
// hands what its frames applied to the configuration's commit thread.
#include "ports/port_input_run.h"

#include "config/configuration.h"

BOOL CInputRun::Open() {
    // Without the live configuration there is nowhere to apply court messages; a second Open of
    // a running input would reset the assembler under its receiver.
    CZelTenConfiguration* config = m_input.GetLiveConfiguration();
    if (config == nullptr || m_input.IsOpen()) return FALSE;
    {
        // The range under the lock: a change may set it on a listed input while it opens.
        std::lock_guard lock(config->GetLock());
        // A range no editor writes (a damaged or hand-made file): the input stays closed, and
        // the owner reports why (GetControllerRangeProblem).
        if (!m_input.GetControllerRangeProblem().empty()) return FALSE;
        m_logPlace.folder = config->GetDataDirectory();
        m_logPlace.pConfig = config;
        m_input.CoverControllerRange();
    }
    SelectFrameHandlers();
    // A reopened input starts afresh: the console it listens to may have been moved to another
    // court while it was closed, so its next frame is applied even if it repeats the last one.
    m_frameMemory = FrameMemory{};
    m_noticedControllers.clear();
    m_nBatchMessages = 0;
    m_batchFlashes.clear();
    if (!m_input.CQxCommPort::Open()) return FALSE;
    // Set once the line is open, outside the port's lock: a receiver call holds the line's lock
    // and takes the configuration's, which others hold while they take the port's.
    m_input.SetupReadReceiver(this);
    return TRUE;
}

BOOL CInputRun::Close() {
    // Taking the receiver back waits for a chunk being decoded, so a close never abandons a
    // decode holding the configuration's lock or the input log, and none starts afterwards.
    m_input.SetupReadReceiver(nullptr);
    if (m_pRunTypes != nullptr && m_pRunTypes->pfnEndLogInput != nullptr)
        m_pRunTypes->pfnEndLogInput(m_logPlace);
    return m_input.CQxCommPort::Close();
}

void CInputRun::OnReceived(const std::uint8_t* pData, std::size_t nLength) {
    ReceiveChunk(pData, nLength);
}

void CInputRun::OnLineChanged(bool /*bUp*/) {
    // A line lost or reopened ends whatever frame was being assembled: its rest never comes, and
    // bytes of the new line must not complete it.
    ResetFrameAssembler();
}

void CInputRun::ReceiveChunk(const BYTE* pData, std::size_t nLength) {
    if (pData == nullptr || nLength == 0) return;
    // The court messages first: the commit thread saves them while the chunk is being logged.
    ApplyChunk(pData, nLength);
    // The log tells the configuration the input belongs to now (a closed input may be fed).
    m_logPlace.pConfig = m_input.GetLiveConfiguration();
    if (m_bLogInput && m_pRunTypes != nullptr && m_pRunTypes->pfnLogInput != nullptr)
        m_pRunTypes->pfnLogInput(m_logPlace, std::span<const BYTE>(pData, nLength));
}

void CInputRun::ApplyChunk(const BYTE* pData, std::size_t nLength) {
    for (std::size_t i = 0; i < nLength; ++i) AddReceivedByte(pData[i]);
    CommitBatch();
}

BOOL CInputRun::ServesOffset(int nOffset) const {
    return nOffset >= 0 && static_cast<long long>(m_input.GetFirstController()) + nOffset <=
                               m_input.GetLastController();
}

std::string CInputRun::ForeignControllerNotice(int nOffset) {
    if (ServesOffset(nOffset)) return {};
    const long long controller = static_cast<long long>(m_input.GetFirstController()) + nOffset;
    if (!m_noticedControllers.insert(controller).second) return {};
    const std::string& name = m_input.GetName();
    std::string who = name.empty() ? std::string("An input") : "The input on " + name;
    CZelTenConfiguration& config = *m_input.GetLiveConfiguration();
    for (int i = 0; i < config.GetNumInputs(); ++i)
        if (config.GetInputPtr(i) == &m_input) who = "Input " + std::to_string(i + 1);
    return who + " hears controller " + std::to_string(controller) + ", outside its range " +
           std::to_string(m_input.GetFirstController()) + " to " +
           std::to_string(m_input.GetLastController()) + "; widen the range in Configure Input";
}

void CInputRun::Report(const std::string& strText) { m_input.ReportStatus(strText); }

void CInputRun::Applied(std::optional<FlashSignal> flash) {
    ++m_nBatchMessages;
    if (flash) m_batchFlashes.push_back(*flash);
    // A long chunk (or bytes fed one by one without an end) is handed over in parts.
    if (m_nBatchMessages >= CZelTenPortInput::kMaxBatchMessages) CommitBatch();
}

void CInputRun::CommitBatch() {
    CZelTenConfiguration* config = m_input.GetLiveConfiguration();
    if (m_nBatchMessages == 0 || config == nullptr) return;
    config->RequestCommit(m_batchFlashes, m_nBatchMessages);
    m_nBatchMessages = 0;
    m_batchFlashes.clear();
}
