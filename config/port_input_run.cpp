// A running input: opening and closing the port, and the reader thread that logs every received
// chunk (through the input types table) and feeds it to the frame assembler.
#include <sys/resource.h>
#include <unistd.h>

#include "config/configuration.h"

CZelTenPortInput::~CZelTenPortInput() { Close(); }

BOOL CZelTenPortInput::Open() {
    // Without the live configuration there is nowhere to apply court messages; a second Open of
    // a running input would start a second reader on the same queue.
    if (m_pConfig == nullptr || m_thread.Joinable()) return FALSE;
    // A range no editor writes (a damaged or hand-made file): the input stays closed, and the
    // owner reports why (GetControllerRangeProblem).
    if (!GetControllerRangeProblem().empty()) return FALSE;
    {
        std::lock_guard lock(m_pConfig->GetLock());
        m_logDirectory = m_pConfig->GetDataDirectory();
        CoverControllerRange();
    }
    SelectFrameHandlers();
    // A reopened input starts afresh: the console it listens to may have been moved to another
    // court while it was closed, so its next frame is applied even if it repeats the last one.
    m_arrLastPayload.fill(0);
    m_arrLastParams.fill(0);
    m_byLastFrameType = 0;
    m_noticedControllers.clear();
    if (!CQxCommPort::Open()) return FALSE;

    while (m_queue.Take()) {
    }
    m_evStop.ResetEvent();
    std::string error;
    if (!m_thread.Start([this] { InputReaderThread(); }, &error)) {
        // Reported as a port that did not open, with the system's reason.
        CQxCommPort::Close();
        SetLastOpenError(error);
        return FALSE;
    }
    SetupReadMessaging(&m_queue);
    return TRUE;
}

BOOL CZelTenPortInput::Close() {
    // The reader ends at its next look at the stop event, so a stop never abandons it holding
    // the configuration's lock or the input log.
    if (m_thread.Joinable()) {
        m_evStop.SetEvent();
        m_thread.Join();
    }
    const BOOL result = CQxCommPort::Close();
    // Chunks posted after the reader ended are released; none survives into the next Open.
    while (m_queue.Take()) {
    }
    m_evStop.ResetEvent();
    return result;
}

void CZelTenPortInput::InputReaderThread() {
    // Best effort: an unprivileged process may not raise a thread's priority.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10);
    for (;;) {
        std::optional<CThreadMessage> message = m_queue.Take();
        if (!message) {
            if (CEvent::WaitForAny({&m_evStop, &m_queue.Arrival()}) == 0) break;
            continue;
        }
        // A stop wins over queued chunks: the message just taken is released unprocessed.
        if (m_evStop.TryWait()) break;
        // A line lost or reopened ends whatever frame was being assembled: its rest never comes,
        // and bytes of the new line must not complete it.
        if (message->message == WM_QXCOMM_LINE) {
            ResetFrameAssembler();
            continue;
        }
        if (message->message != WM_QXCOMM_RECEIVED || !message->block) continue;
        const std::vector<std::uint8_t>& block = *message->block;
        // Never read past the block, whatever length the message claims.
        const std::size_t length = std::min(message->wParam, block.size());
        if (m_bLogInput && m_pRunTypes != nullptr && m_pRunTypes->pfnLogInput != nullptr)
            (this->*m_pRunTypes->pfnLogInput)(block.data(), static_cast<int>(length));
        for (std::size_t i = 0; i < length; ++i) AddReceivedByte(block[i]);
    }
    while (m_queue.Take()) {
    }
}
