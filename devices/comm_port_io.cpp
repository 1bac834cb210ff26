// The line half of CQxCommPort: opening, closing and the I/O, all carried out by the line that
// the installed opener makes (PortLink in the program and the tests).
#include <atomic>
#include <cstdio>
#include <cstring>

#include "devices/comm_port.h"
#include "devices/port_line.h"
#include "devices/rtd_frame.h"
#include "devices/traffic_monitor.h"
#include "platform/trace_points.h"

namespace {

// Keys of the pictures that ERTDSendData sends: apart from every key a caller of WriteLatest
// can give (an int).
constexpr IPortLine::Key kRtdKeyBase = IPortLine::Key{1} << 40;

// Made on first use, so a viewer can be set from another file's static initialiser, before the
// globals of this file exist.
std::mutex& ViewerMutex() {
    static std::mutex m;
    return m;
}
// Hold ViewerMutex while using the returned reference; ViewMonitor copies the function out and
// lets the lock go before calling it.
CQxCommPort::MonitorViewer& Viewer() {
    static CQxCommPort::MonitorViewer v;
    return v;
}

// Atomic, so that Open on one thread can read it while another installs it, without a lock; null
// means no opener has been installed.
std::atomic<LineOpener> g_lineOpener{nullptr};

}  // namespace

CQxCommPort::CQxCommPort() = default;

// Line, monitor, receiver, sinks and byte counts start out empty, so the copy is closed and
// reports to nobody until it is given its own.
CQxCommPort::CQxCommPort(const CQxCommPort& other)
    : m_settings(other.m_settings),
      m_writeTimeout(other.m_writeTimeout),
      m_reconnectInterval(other.m_reconnectInterval) {}

// A line already open is not told of the new values; they count from the next Open.
CQxCommPort& CQxCommPort::operator=(const CQxCommPort& other) {
    if (this != &other) {
        m_settings = other.m_settings;
        std::lock_guard lock(m_linkMutex);
        m_writeTimeout = other.m_writeTimeout;
        m_reconnectInterval = other.m_reconnectInterval;
    }
    return *this;
}

// Virtual dispatch no longer reaches a derived class here, so a derived class that overrides Close
// must undo its own part in its own destructor.
CQxCommPort::~CQxCommPort() { CQxCommPort::Close(); }

// The caller gets a share of the line, which keeps the object alive if Close drops m_pLink
// meanwhile. Reads and writes then run without m_linkMutex, so a write waiting for its time-out
// holds up neither Close nor the getters.
std::shared_ptr<IPortLine> CQxCommPort::CurrentLink() const {
    std::lock_guard lock(m_linkMutex);
    return m_pLink;
}

// Works in three steps: copy the options under the lock, make the line without it, then lock again
// to publish the line. The port stays usable from other threads while the opener runs, at the
// price of a second check for a line opened meanwhile.
BOOL CQxCommPort::Open() {
    LinkOptions options;
    {
        std::lock_guard lock(m_linkMutex);
        if (m_pLink) return FALSE;  // already open
        // Kept through Close, so one monitor records the traffic of every open of this port.
        if (!m_pMonitor) m_pMonitor = std::make_shared<TrafficMonitor>();
        options.settings = m_settings;
        options.writeTimeout = m_writeTimeout;
        options.reconnectInterval = m_reconnectInterval;
        options.bKeepTrying = m_bKeepTrying;
        options.pMonitor = m_pMonitor;
        options.statusSink = m_statusSink;
        options.lineListener = m_lineListener;
    }
    std::string error;
    const LineOpener opener = g_lineOpener.load();
    std::shared_ptr<IPortLine> link;
    if (opener != nullptr)
        link = opener(options, &error);
    else
        error = "no line support installed: the program must install it before opening ports";
    // Held from here to the end, so that a receiver set at the same time is not lost:
    // SetupReadReceiver either stores it before this point and it is passed on below, or finds
    // m_pLink set and tells the line itself.
    std::lock_guard lock(m_linkMutex);
    if (!link) {
        options.pMonitor->RecordStatus("open failed: " + error);
        m_strOpenError = error;
        return FALSE;
    }
    // The line made here is surplus and is closed; the one already published, and its error text,
    // stay as they are.
    if (m_pLink) {  // another thread opened it meanwhile
        link->Close();
        return FALSE;
    }
    m_strOpenError = error;  // empty unless the line is still to come
    if (m_pReceiver != nullptr) link->SetReceiver(m_pReceiver);
    m_pLink = std::move(link);
    return TRUE;
}

void CQxCommPort::SetLastOpenError(const std::string& text) {
    std::lock_guard lock(m_linkMutex);
    m_strOpenError = text;
}

std::string CQxCommPort::GetLastOpenError() const {
    std::lock_guard lock(m_linkMutex);
    return m_strOpenError;
}

BOOL CQxCommPort::Close() {
    std::shared_ptr<IPortLine> link;
    {
        std::lock_guard lock(m_linkMutex);
        // Taken out under the lock, so only one of several simultaneous Close calls gets the line
        // and adds its counts.
        link = std::move(m_pLink);
        m_pLink.reset();
        m_pReceiver = nullptr;
    }
    if (!link) return TRUE;
    // Called without m_linkMutex: a receiver call still running on the I/O thread may ask this
    // port something and would otherwise block on that lock.
    link->Close();
    std::lock_guard lock(m_linkMutex);
    // Read after the line has closed, so that bytes it gave up while closing are counted too.
    m_nDroppedBefore += link->DroppedBytes();
    m_nReplacedBefore += link->ReplacedBytes();
    return TRUE;
}

BOOL CQxCommPort::IsOpen() const { return CurrentLink() != nullptr; }

BOOL CQxCommPort::WaitSent(std::chrono::milliseconds timeout) {
    const auto link = CurrentLink();
    return link ? link->WaitSent(timeout) : TRUE;
}

BOOL CQxCommPort::IsConnected() const {
    const auto link = CurrentLink();
    return link && link->IsConnected();
}

void CQxCommPort::SetupReadReceiver(IPortReceiver* pReceiver) {
    std::shared_ptr<IPortLine> link;
    {
        std::lock_guard lock(m_linkMutex);
        m_pReceiver = pReceiver;
        link = m_pLink;
    }
    // Outside the port's lock: the line waits for a receiver call under way, which may itself
    // ask this port something.
    if (link) link->SetReceiver(pReceiver);
}

int CQxCommPort::Write(const char* pData, int nLength) {
    if (pData == nullptr || nLength < -1) return -1;
    // With -1 the data must be zero-terminated and ends at its first zero byte; binary data needs
    // its real length.
    const std::size_t n = nLength == -1 ? std::strlen(pData) : static_cast<std::size_t>(nLength);
    const auto link = CurrentLink();
    if (!link) return -1;
    return link->Write(reinterpret_cast<const std::uint8_t*>(pData), n, std::nullopt);
}

// Unlike Write, -1 is refused as a length here. An int key stays below 2^31, far under kRtdKeyBase
// (2^40), so these writes never replace a picture sent by ERTDSendData.
int CQxCommPort::WriteLatest(int nKey, const char* pData, int nLength) {
    if (pData == nullptr || nLength < 0) return -1;
    const auto link = CurrentLink();
    if (!link) return -1;
    return link->Write(reinterpret_cast<const std::uint8_t*>(pData),
                       static_cast<std::size_t>(nLength), IPortLine::Key{nKey});
}

// nArg4 is the frame's command byte (2: a whole picture), nArg5 non-zero lets the picture replace
// one of the same address still waiting, nArg6 is reserved (0). docs/rtd-framing.md.
int CQxCommPort::ERTDSendData(int nAddress, const unsigned char* pData, int nLength, int nArg4,
                              int nArg5, int /*nArg6*/) {
    // Checked before the casts to one byte, which would turn address 256 into 0 and send the
    // picture to another controller.
    if (pData == nullptr || nLength < 0 || nAddress < 0 || nAddress > 255 || nArg4 < 0 ||
        nArg4 > 255)
        return -1;
    const std::vector<std::uint8_t> frame =
        EncodeRtdFrame(static_cast<std::uint8_t>(nAddress), static_cast<std::uint8_t>(nArg4),
                       {pData, static_cast<std::size_t>(nLength)});
    if (frame.empty()) return -1;  // text too long for a frame
    const auto link = CurrentLink();
    if (!link) return -1;
    // Without a key the frame is queued like a plain Write and no later picture replaces it.
    // Address 5 gets the key 2^40 + 5, so pictures for different addresses do not replace each
    // other.
    std::optional<IPortLine::Key> key;
    if (nArg5 != 0) key = kRtdKeyBase + nAddress;
    const int sent = link->Write(frame.data(), frame.size(), key);
    TracePoint(ETracePoint::kPictureWritten, sent);
    // The line counts frame bytes but the caller counts picture bytes: if 20 bytes make a frame of
    // 26, 26 accepted returns 20, and 25 accepted returns -1.
    return sent == static_cast<int>(frame.size()) ? nLength : -1;
}

std::shared_ptr<const CQxCommPort::CPreparedPicture> CQxCommPort::PreparePicture(
    bool bFramed, int nAddressOrKey, const std::string& text) const {
    auto picture = std::make_shared<CPreparedPicture>();
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    if (bFramed) {
        if (nAddressOrKey < 0 || nAddressOrKey > 255) return nullptr;
        picture->bytes = EncodeRtdFrame(static_cast<std::uint8_t>(nAddressOrKey), kRtdCmdPicture,
                                        {p, text.size()});
        if (picture->bytes.empty()) return nullptr;
        // The same key as ERTDSendData uses for this address, so a prepared picture and a directly
        // sent one replace each other while waiting.
        picture->key = kRtdKeyBase + nAddressOrKey;
    } else {
        picture->bytes.assign(p, p + text.size());
        picture->key = IPortLine::Key{nAddressOrKey};
    }
    // The picture is tied to this line, not to the port: after Close and a new Open it still
    // points to the old line and has to be prepared again.
    picture->pLink = CurrentLink();
    if (!picture->pLink) return nullptr;
    return picture;
}

// Needs a picture from PreparePicture, which never hands one out without a line; pLink is used
// unchecked.
bool CQxCommPort::WritePreparedNow(const CPreparedPicture& picture) {
    const int sent =
        picture.pLink->WriteLatestNow(picture.bytes.data(), picture.bytes.size(), picture.key);
    TracePoint(ETracePoint::kPictureWritten, sent);
    return sent == static_cast<int>(picture.bytes.size());
}

std::shared_ptr<TrafficMonitor> CQxCommPort::GetMonitor() const {
    std::lock_guard lock(m_linkMutex);
    return m_pMonitor;
}

// A monitor made here before the first Open is the one Open goes on to use. The viewer runs with
// neither lock held, so it can call GetMonitor on this port without deadlock.
void CQxCommPort::ViewMonitor(int nShow) {
    {
        std::lock_guard lock(m_linkMutex);
        if (!m_pMonitor) m_pMonitor = std::make_shared<TrafficMonitor>();
    }
    MonitorViewer viewer;
    {
        std::lock_guard lock(ViewerMutex());
        viewer = Viewer();
    }
    if (viewer) viewer(*this, nShow);
}

void CQxCommPort::SetLineOpener(LineOpener opener) { g_lineOpener.store(opener); }

void CQxCommPort::SetMonitorViewer(MonitorViewer viewer) {
    std::lock_guard lock(ViewerMutex());
    Viewer() = std::move(viewer);
}

// Reaches an open line at once and is kept for later opens, unlike the reconnect interval, which
// is only stored.
void CQxCommPort::SetWriteTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(m_linkMutex);
    m_writeTimeout = timeout;
    if (m_pLink) m_pLink->SetWriteTimeout(timeout);
}

void CQxCommPort::SetKeepTrying(BOOL bKeepTrying) {
    std::lock_guard lock(m_linkMutex);
    m_bKeepTrying = bKeepTrying != FALSE;
}

BOOL CQxCommPort::GetKeepTrying() const {
    std::lock_guard lock(m_linkMutex);
    return m_bKeepTrying ? TRUE : FALSE;
}

void CQxCommPort::SetLineListener(LineListener listener) {
    std::lock_guard lock(m_linkMutex);
    m_lineListener = listener;
    if (m_pLink) m_pLink->SetLineListener(std::move(listener));
}

void CQxCommPort::SetReconnectInterval(std::chrono::milliseconds interval) {
    std::lock_guard lock(m_linkMutex);
    m_reconnectInterval = interval;
}

// Stored as well as passed on, because ReportStatus and the next Open read the port's own copy.
void CQxCommPort::SetStatusSink(StatusSink sink) {
    std::lock_guard lock(m_linkMutex);
    m_statusSink = sink;
    if (m_pLink) m_pLink->SetStatusSink(std::move(sink));
}

// The sink is copied and called outside the lock, so it may use the port's getters, which take the
// same non-recursive mutex.
void CQxCommPort::ReportStatus(const std::string& text) const {
    StatusSink sink;
    {
        std::lock_guard lock(m_linkMutex);
        sink = m_statusSink;
    }
    if (sink)
        sink(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

// Closed lines plus the current one: 100 bytes from earlier opens and 50 on this line give 150,
// and still 150 once Close has moved the 50 into the first number.
std::uint64_t CQxCommPort::GetDroppedBytes() const {
    std::lock_guard lock(m_linkMutex);
    return m_nDroppedBefore + (m_pLink ? m_pLink->DroppedBytes() : 0);
}

std::uint64_t CQxCommPort::GetReplacedBytes() const {
    std::lock_guard lock(m_linkMutex);
    return m_nReplacedBefore + (m_pLink ? m_pLink->ReplacedBytes() : 0);
}
