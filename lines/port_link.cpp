#include "lines/port_link.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "devices/comm_port.h"
#include "devices/network_address.h"
#include "devices/traffic_monitor.h"
#include "lines/line_loop.h"
#include "lines/serial_line_settings.h"
#include "platform/thread.h"
#include "platform/trace_points.h"

namespace {

// The device is handed the next segment only once it has passed everything before it to the
// system: what waits stays in our queue, where a newer keyed write can still replace it. The
// driver's own buffer (a few KiB) keeps the line busy meanwhile.
constexpr qint64 kDeviceWindow = 1;
// Adjacent plain writes are merged into one segment up to this size.
constexpr std::size_t kMergeLimit = 4096;

bool ApplyLineSettings(const PortSettings& s, QSerialPort& port, std::string* pError) {
    SerialLine line;
    if (!ToSerialLine(s, &line, pError)) return false;
    port.setBaudRate(line.nBaudRate);
    port.setDataBits(line.dataBits);
    port.setParity(line.parity);
    port.setStopBits(line.stopBits);
    port.setFlowControl(line.flowControl);
    return true;
}

// Errors after which the line is treated as gone and reopened.
bool IsLineLoss(QSerialPort::SerialPortError e) {
    return e == QSerialPort::ResourceError || e == QSerialPort::ReadError ||
           e == QSerialPort::WriteError || e == QSerialPort::UnknownError ||
           e == QSerialPort::PermissionError;
}

// A serial device server that vanishes without closing the connection (power cut, cable pulled)
// is noticed within about ten seconds instead of the system's default of hours.
void TuneTcpSocket(QTcpSocket& socket) {
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    // A small send buffer, so that a device server whose serial side is slower than the redraw
    // does not collect many pictures in this machine's socket buffer.
    socket.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 8192);
    const int fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0) return;
    int idle = 5, interval = 2, count = 3;
    unsigned userTimeout = 10000;
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
}

std::string ToStd(const QString& s) { return s.toLocal8Bit().toStdString(); }

// What waitForConnected said when the first connection took too long.
constexpr const char* kConnectTimedOut = "Socket operation timed out";

// Descriptors an open line needs at most besides its device: a lock file, and the wake-ups of the
// I/O thread's event loop when the line starts it. Checked by taking and giving back a few.
constexpr int kDescriptorsPerLine = 4;
bool HaveSpareDescriptors() {
    int fds[kDescriptorsPerLine];
    int n = 0;
    for (; n < kDescriptorsPerLine; ++n) {
        fds[n] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fds[n] < 0) break;
    }
    const bool ok = n == kDescriptorsPerLine;
    while (n > 0) ::close(fds[--n]);
    return ok;
}

}  // namespace

PortLink::PortLink(const LinkOptions& options)
    : m_options(options),
      m_writeTimeout(options.writeTimeout),
      m_sink(options.statusSink),
      m_lineListener(options.lineListener) {}

PortLink::~PortLink() { Close(); }

void PortLink::InstallAsLineOpener() {
    CQxCommPort::SetLineOpener(
        [](const LinkOptions& options, std::string* pError) -> std::shared_ptr<IPortLine> {
            return Open(options, pError);
        });
}

std::shared_ptr<PortLink> PortLink::Open(const LinkOptions& options, std::string* pError) {
    // Qt delivers no event (socket notifier, timer, queued call) to a thread of its own without
    // an application object, so the I/O thread would sit deaf.
    if (QCoreApplication::instance() == nullptr) {
        if (pError)
            *pError = "no QCoreApplication: the program must create one before opening ports";
        return nullptr;
    }
    // The line and the I/O thread's event loop need descriptors, and Qt's event machinery ends
    // the program when it cannot get them: a port that would find none does not open.
    if (!HaveSpareDescriptors()) {
        if (pError) *pError = std::string("no free file descriptor: ") + std::strerror(EMFILE);
        return nullptr;
    }
    // The outcome of a TCP connection comes through the loop, which cannot serve while it waits.
    if (LineLoop::OnLoopThread() && options.settings.nKind == kPortNetwork) {
        if (pError) *pError = "a network line cannot be opened on the line thread";
        return nullptr;
    }
    LineLoop& loop = LineLoop::Instance();
    if (!loop.Acquire(pError)) return nullptr;
    std::shared_ptr<PortLink> link(new PortLink(options));
    std::future<OpenResult> result = link->m_openResult.get_future();
    // The loop serves the other lines while a TCP connection is being made.
    loop.Run([&link] { link->StartOnLoop(); });
    const OpenResult opened = result.get();
    if (!opened.bOpened) {
        loop.Release();
        if (pError) *pError = opened.strError;
        return nullptr;
    }
    if (pError) *pError = opened.strError;
    return link;
}

void PortLink::StartOnLoop() {
    m_pContext = std::make_unique<QObject>();
    m_pRetry = new QTimer(m_pContext.get());
    m_pRetry->setInterval(m_options.reconnectInterval);
    QObject::connect(m_pRetry, &QTimer::timeout, m_pContext.get(), [this] { RetryTick(); });
    m_bOpening = true;
    const PortSettings& s = m_options.settings;
    if (s.nKind == kPortSerial) {
        std::string error;
        bool retry = false;
        const bool up = OpenSerial(&error, &retry);
        FinishOpen(up, retry, std::move(error), false);
        return;
    }
    if (s.nKind == kPortNetwork) {
        NetworkAddress address;
        if (!ParseNetworkAddress(s.strName, &address)) {
            FinishOpen(false, false, "not a host:port name", false);
            return;
        }
        m_pDevice = std::make_unique<QTcpSocket>();
        ConnectSocketSignals();
        // No waitForConnected: the loop goes on serving the other lines meanwhile.
        m_pConnectTimer = new QTimer(m_pContext.get());
        m_pConnectTimer->setSingleShot(true);
        m_pConnectTimer->setInterval(m_options.connectTimeout);
        QObject::connect(m_pConnectTimer, &QTimer::timeout, m_pContext.get(), [this] {
            if (m_bOpening) FinishOpen(false, true, kConnectTimedOut, true);
        });
        m_pConnectTimer->start();
        m_connectStarted = std::chrono::steady_clock::now();
        static_cast<QTcpSocket*>(m_pDevice.get())
            ->connectToHost(QString::fromLocal8Bit(address.strHost.c_str()), address.nPort);
        return;
    }
    FinishOpen(false, false, "no port chosen", false);
}

void PortLink::FinishOpen(bool bUp, bool bRetry, std::string error, bool bFromSignal) {
    if (!m_bOpening) return;
    m_bOpening = false;
    if (m_pConnectTimer) m_pConnectTimer->stop();
    if (error.empty()) error = "cannot open";
    if (!bUp && !(m_options.bKeepTrying && bRetry && m_pDevice)) {
        if (!bFromSignal) {
            TearDown(false, false);
            m_openResult.set_value(OpenResult{false, error});
            return;
        }
        // Torn down from a task of its own, not from within the socket's signal; the task's
        // reference keeps the link until the result is out.
        LineLoop::Instance().Post([self = shared_from_this(), error] {
            self->TearDown(false, false);
            self->m_openResult.set_value(OpenResult{false, error});
        });
        return;
    }
    if (bUp && m_options.settings.nKind == kPortNetwork)
        TuneTcpSocket(*static_cast<QTcpSocket*>(m_pDevice.get()));
    m_bLineUp = bUp;
    m_bWasUp = bUp;
    {
        std::lock_guard lock(m_mutex);
        m_bLive = true;
        if (bUp) PublishLineUpLocked();
    }
    if (m_options.pMonitor)
        m_options.pMonitor->RecordStatus(bUp ? "opened" : "open failed: " + error);
    // The owner reports a line that is not there yet; the retries are quiet until it comes.
    if (!bUp) m_pRetry->start();
    m_openResult.set_value(OpenResult{true, bUp ? std::string() : error});
}

void PortLink::TearDown(bool bDeferDelete, bool bReportClosed) {
    // Closing the line must not be taken for a loss: no more signals from the device.
    m_bLineUp = false;
    m_bOpening = false;
    if (m_pDevice && m_pContext)
        QObject::disconnect(m_pDevice.get(), nullptr, m_pContext.get(), nullptr);
    for (QTimer* timer : {m_pRetry, m_pConnectTimer}) {
        if (timer == nullptr) continue;
        timer->stop();
        QObject::disconnect(timer, nullptr, nullptr, nullptr);
    }
    {
        std::lock_guard lock(m_mutex);
        m_bLive = false;
        m_bConnected = false;
        DropQueuedLocked();
    }
    m_cvRoom.notify_all();
    CloseLine();
    if (bDeferDelete) {
        if (m_pDevice) m_pDevice.release()->deleteLater();
        if (m_pContext) m_pContext.release()->deleteLater();
    } else {
        m_pDevice.reset();
        m_pContext.reset();
    }
    m_pRetry = nullptr;
    m_pConnectTimer = nullptr;
    if (bReportClosed && m_options.pMonitor) m_options.pMonitor->RecordStatus("closed");
}

bool PortLink::OpenSerial(std::string* pError, bool* pRetry) {
    *pRetry = false;
    const PortSettings& s = m_options.settings;
    if (s.strName.empty()) {
        *pError = "no device name";
        return false;
    }
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(QString::fromLocal8Bit(s.strName.c_str()));
    if (!ApplyLineSettings(s, *port, pError)) return false;
    QSerialPort* p = port.get();
    QObject* context = m_pContext.get();
    QObject::connect(p, &QSerialPort::readyRead, context, [this] { OnReadyRead(); });
    QObject::connect(p, &QSerialPort::bytesWritten, context, [this] { Pump(); });
    QObject::connect(p, &QSerialPort::errorOccurred, context,
                     [this, p](QSerialPort::SerialPortError e) {
                         if (m_bLineUp && IsLineLoss(e)) Lost(ToStd(p->errorString()));
                     });
    const bool opened = port->open(QIODevice::ReadWrite);
    if (!opened) *pError = ToStd(port->errorString());
    // A device that is not there now may come (an adapter plugged in later).
    *pRetry = true;
    m_pDevice = std::move(port);
    return opened;
}

void PortLink::ConnectSocketSignals() {
    auto* p = static_cast<QTcpSocket*>(m_pDevice.get());
    QObject* context = m_pContext.get();
    QObject::connect(p, &QTcpSocket::readyRead, context, [this] { OnReadyRead(); });
    QObject::connect(p, &QTcpSocket::bytesWritten, context, [this] { Pump(); });
    QObject::connect(p, &QTcpSocket::connected, context, [this] {
        // The first connection is no restore.
        if (m_bOpening)
            FinishOpen(true, true, {}, true);
        else
            OnConnected();
    });
    QObject::connect(p, &QTcpSocket::disconnected, context, [this] {
        if (m_bLineUp) Lost("connection closed");
    });
    QObject::connect(p, &QTcpSocket::errorOccurred, context,
                     [this, p](QAbstractSocket::SocketError) {
                         if (m_bOpening)
                             FinishOpen(false, true, ToStd(p->errorString()), true);
                         else if (m_bLineUp)
                             Lost(ToStd(p->errorString()));
                     });
}

void PortLink::OnReadyRead() {
    if (!m_pDevice) return;
    const QByteArray data = m_pDevice->readAll();
    if (data.isEmpty()) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    const auto n = static_cast<std::size_t>(data.size());
    TracePoint(ETracePoint::kLineRead, static_cast<std::int64_t>(n));
    if (m_options.pMonitor) m_options.pMonitor->Record(TrafficDirection::kReceived, bytes, n);
    std::lock_guard lock(m_receiverMutex);
    if (m_pReceiver) m_pReceiver->OnReceived(bytes, n);
}

void PortLink::Pump() {
    {
        std::lock_guard lock(m_mutex);
        m_bPumpPosted = false;
    }
    if (!m_bLineUp || !m_pDevice) return;
    while (m_pDevice->bytesToWrite() < kDeviceWindow) {
        Segment seg;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty()) break;
            seg = std::move(m_queue.front());
            m_queue.pop_front();
            m_nQueued -= seg.bytes.size();
            // Until the device says what it still holds: no direct write passes it meanwhile.
            m_nDeviceBacklog += seg.bytes.size();
        }
        const auto size = static_cast<qint64>(seg.bytes.size());
        const qint64 n = m_pDevice->write(reinterpret_cast<const char*>(seg.bytes.data()), size);
        TracePoint(ETracePoint::kLineWrite, n);
        if (n > 0 && m_options.pMonitor)
            m_options.pMonitor->Record(TrafficDirection::kSent, seg.bytes.data(),
                                       static_cast<std::size_t>(n));
        if (n < size) {
            std::lock_guard lock(m_mutex);
            m_nDropped += static_cast<std::uint64_t>(size - std::max<qint64>(n, 0));
        }
        if (!m_bLineUp) break;  // the write itself may have found the line gone
    }
    if (m_pDevice) {
        std::lock_guard lock(m_mutex);
        m_nDeviceBacklog = static_cast<std::size_t>(std::max<qint64>(m_pDevice->bytesToWrite(), 0));
    }
    m_cvRoom.notify_all();
}

void PortLink::Lost(const std::string& reason) {
    if (!m_bLineUp) return;
    m_bLineUp = false;
    // What the old line still delivered belongs before the change (a read error it raises now
    // finds the line already down and is not a second loss).
    OnReadyRead();
    PostLineChange(false);
    const qint64 pending = m_pDevice ? m_pDevice->bytesToWrite() : 0;
    CloseLine();
    {
        std::lock_guard lock(m_mutex);
        m_bConnected = false;
        m_nDropped += static_cast<std::uint64_t>(std::max<qint64>(pending, 0));
        DropQueuedLocked();
    }
    m_cvRoom.notify_all();
    Report("line lost (" + reason + "); reopening every " +
           std::to_string(m_options.reconnectInterval.count()) + " ms");
    TellListener(false);
    if (m_pRetry) m_pRetry->start();
}

void PortLink::RetryTick() {
    if (m_bLineUp || !m_pDevice) {
        if (m_pRetry) m_pRetry->stop();
        return;
    }
    if (m_options.settings.nKind == kPortSerial) {
        if (ReopenSerial()) OnConnected();
        return;
    }
    auto* socket = static_cast<QTcpSocket*>(m_pDevice.get());
    const bool stale =
        std::chrono::steady_clock::now() - m_connectStarted > m_options.connectTimeout;
    if (socket->state() == QAbstractSocket::UnconnectedState || stale) StartConnect();
}

bool PortLink::ReopenSerial() {
    return static_cast<QSerialPort*>(m_pDevice.get())->open(QIODevice::ReadWrite);
}

void PortLink::StartConnect() {
    auto* socket = static_cast<QTcpSocket*>(m_pDevice.get());
    socket->abort();
    NetworkAddress address;
    ParseNetworkAddress(m_options.settings.strName, &address);  // checked by StartOnLoop
    m_connectStarted = std::chrono::steady_clock::now();
    socket->connectToHost(QString::fromLocal8Bit(address.strHost.c_str()), address.nPort);
}

void PortLink::OnConnected() {
    if (m_bLineUp) return;
    if (m_options.settings.nKind == kPortNetwork)
        TuneTcpSocket(*static_cast<QTcpSocket*>(m_pDevice.get()));
    m_bLineUp = true;
    if (m_pRetry) m_pRetry->stop();
    PostLineChange(true);
    {
        std::lock_guard lock(m_mutex);
        PublishLineUpLocked();
    }
    Report(m_bWasUp ? "line restored" : "now open");
    m_bWasUp = true;
    TellListener(true);
}

void PortLink::PublishLineUpLocked() {
    m_bConnected = true;
    int fd = -1;
    if (m_options.settings.nKind == kPortSerial) {
        fd = static_cast<int>(static_cast<QSerialPort*>(m_pDevice.get())->handle());
        m_nSerialFd = fd;
    } else {
        fd = static_cast<int>(static_cast<QTcpSocket*>(m_pDevice.get())->socketDescriptor());
    }
    // Direct writes only to a descriptor that never blocks (Qt opens both kinds so), and to a
    // copy of the line's own: Qt closes a socket's descriptor by itself when the far side closes,
    // before this link hears of it, and a number closed there may at once name another file.
    if (m_nWriteFd >= 0) ::close(m_nWriteFd);
    const int flags = fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
    m_nWriteFd = flags >= 0 && (flags & O_NONBLOCK) != 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
}

void PortLink::TellListener(bool bUp) {
    LineStateListener listener;
    {
        std::lock_guard lock(m_mutex);
        listener = m_lineListener;
    }
    if (listener) listener(bUp);
}

void PortLink::CloseLine() {
    if (!m_pDevice) return;
    {
        // Direct writes and WaitSent use the descriptor only under the lock, so never after it
        // is closed.
        std::lock_guard lock(m_mutex);
        m_nSerialFd = -1;
        if (m_nWriteFd >= 0) ::close(m_nWriteFd);
        m_nWriteFd = -1;
        m_nDeviceBacklog = 0;
    }
    if (m_options.settings.nKind == kPortSerial) {
        auto* port = static_cast<QSerialPort*>(m_pDevice.get());
        if (port->isOpen()) {
            // Discard what the driver still holds: closing a line whose output is held by flow
            // control would otherwise wait for it to drain. Only then: on a pseudo-terminal the
            // output flush also throws away what the far side has not read yet.
            int pending = 0;
            const bool held =
                ::ioctl(static_cast<int>(port->handle()), TIOCOUTQ, &pending) == 0 && pending > 0;
            port->clear(held ? QSerialPort::AllDirections : QSerialPort::Input);
            port->close();
        }
    } else {
        static_cast<QTcpSocket*>(m_pDevice.get())->abort();
    }
}

void PortLink::Report(const std::string& text) {
    const std::string message = "Port " + m_options.settings.strName + ": " + text;
    if (m_options.pMonitor) m_options.pMonitor->RecordStatus(text);
    LineStatusSink sink;
    {
        std::lock_guard lock(m_mutex);
        sink = m_sink;
    }
    if (sink) {
        sink(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

void PortLink::PostLineChange(bool bUp) {
    std::lock_guard lock(m_receiverMutex);
    if (m_pReceiver) m_pReceiver->OnLineChanged(bUp);
}

void PortLink::RequestPumpLocked() {
    if (m_bPumpPosted || !m_bLive || m_bStopping) return;
    m_bPumpPosted = true;
    // Through the loop's own task queue (a std::mutex hand-off); a link gone meanwhile is
    // skipped.
    LineLoop::Instance().Post([weak = weak_from_this()] {
        if (const auto link = weak.lock()) link->Pump();
    });
}

void PortLink::DropQueuedLocked() {
    m_nDropped += m_nQueued;
    m_queue.clear();
    m_nQueued = 0;
}

bool PortLink::CanWriteDirectLocked() const {
    return m_nWriteFd >= 0 && m_bConnected && !m_bStopping && m_queue.empty() &&
           m_nDeviceBacklog == 0;
}

std::size_t PortLink::WriteDirectLocked(const std::uint8_t* pData, std::size_t nLength) {
    ssize_t n = -1;
    do {
        if (m_options.settings.nKind == kPortSerial)
            n = ::write(m_nWriteFd, pData, nLength);
        else
            n = ::send(m_nWriteFd, pData, nLength, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // EAGAIN: the system's buffer is full, the queue takes it. Any other error is left to the
    // I/O thread, whose own write of the queued bytes finds the loss and reports it.
    if (n <= 0) return 0;
    const auto sent = static_cast<std::size_t>(n);
    TracePoint(ETracePoint::kLineWrite, n);
    if (m_options.pMonitor) m_options.pMonitor->Record(TrafficDirection::kSent, pData, sent);
    return sent;
}

void PortLink::Close() {
    bool live = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_bStopping) return;
        m_bStopping = true;
        DropQueuedLocked();
        live = m_bLive;
    }
    m_cvRoom.notify_all();
    SetReceiver(nullptr);
    if (!live) return;  // a link that never ran (its Open failed)
    LineLoop& loop = LineLoop::Instance();
    if (LineLoop::OnLoopThread())
        TearDown(true, true);  // may be inside a handler of the loop: the Qt objects go later
    else
        loop.Run([this] { TearDown(false, true); });
    loop.Release();
    std::lock_guard lock(m_mutex);  // after the I/O thread's last step for this link
}

bool PortLink::WaitSent(std::chrono::milliseconds timeout) {
    if (LineLoop::OnLoopThread()) timeout = std::chrono::milliseconds(0);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    {
        std::unique_lock lock(m_mutex);
        const auto done = [&] {
            return m_bStopping || !m_bConnected || (m_queue.empty() && m_nDeviceBacklog == 0);
        };
        if (!m_cvRoom.wait_until(lock, deadline, done)) return false;
        if (m_bStopping || !m_bConnected) return true;
    }
    // A serial driver still holds what was written until the line has sent it.
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            int pending = 0;
            if (m_nSerialFd < 0 || ::ioctl(m_nSerialFd, TIOCOUTQ, &pending) != 0 || pending <= 0)
                return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool PortLink::IsConnected() const {
    std::lock_guard lock(m_mutex);
    return m_bConnected && !m_bStopping;
}

void PortLink::SetReceiver(IPortReceiver* pReceiver) {
    std::lock_guard lock(m_receiverMutex);
    m_pReceiver = pReceiver;
}

void PortLink::SetWriteTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(m_mutex);
    m_writeTimeout = timeout;
}

void PortLink::SetStatusSink(LineStatusSink sink) {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

void PortLink::SetLineListener(LineStateListener listener) {
    std::lock_guard lock(m_mutex);
    m_lineListener = std::move(listener);
}

int PortLink::Write(const std::uint8_t* pData, std::size_t nLength, std::optional<Key> key) {
    return WriteWith(pData, nLength, key, true);
}

int PortLink::WriteLatestNow(const std::uint8_t* pData, std::size_t nLength, Key key) {
    return WriteWith(pData, nLength, key, false);
}

int PortLink::WriteWith(const std::uint8_t* pData, std::size_t nLength, std::optional<Key> key,
                        bool bMayWait) {
    if (nLength == 0) return 0;
    std::unique_lock lock(m_mutex);
    const std::size_t capacity = m_options.nMaxQueued;
    // On the I/O thread no room can come while the write waits for it. A write that may not
    // wait still queues the rest of a block begun on the line when it fits at once.
    const auto deadline =
        std::chrono::steady_clock::now() +
        (!bMayWait || LineLoop::OnLoopThread() ? std::chrono::milliseconds(0) : m_writeTimeout);
    auto usable = [this] { return !m_bStopping && m_bConnected; };
    if (!usable() || (key && nLength > capacity)) {
        if (bMayWait) m_nDropped += nLength;
        return -1;
    }
    // Nothing of this link waits: straight to the line from this thread.
    std::size_t done = 0;
    if (CanWriteDirectLocked()) {
        done = WriteDirectLocked(pData, nLength);
        if (done == nLength) return static_cast<int>(nLength);
        // The rest of a block already begun on the line must follow it whole: it loses its key.
        if (done > 0) key.reset();
    }
    if (key) {
        for (;;) {
            // Replace what is still waiting under this key (again after every wait: another
            // thread may have queued one meanwhile).
            for (auto it = m_queue.begin(); it != m_queue.end();) {
                if (it->key == key) {
                    m_nQueued -= it->bytes.size();
                    m_nReplaced += it->bytes.size();
                    it = m_queue.erase(it);
                } else {
                    ++it;
                }
            }
            if (m_nQueued + nLength <= capacity) break;
            if (!bMayWait) return -1;  // what was replaced was replaced by a newer picture
            const bool woke = m_cvRoom.wait_until(
                lock, deadline, [&] { return !usable() || m_nQueued + nLength <= capacity; });
            if (!woke || !usable()) {
                m_nDropped += nLength;
                return -1;
            }
        }
        m_queue.push_back(Segment{key, {pData, pData + nLength}});
        m_nQueued += nLength;
        RequestPumpLocked();
        return static_cast<int>(nLength);
    }
    // Plain bytes: a block that fits is queued whole, so that writers on several threads never
    // interleave inside one block; a larger one goes in pieces as room appears.
    while (done < nLength) {
        const std::size_t left = nLength - done;
        const std::size_t want = std::min(left, capacity);
        const bool woke = m_cvRoom.wait_until(
            lock, deadline, [&] { return !usable() || m_nQueued + want <= capacity; });
        if (!woke || !usable()) break;
        const std::uint8_t* p = pData + done;
        if (!m_queue.empty() && !m_queue.back().key &&
            m_queue.back().bytes.size() + want <= kMergeLimit) {
            m_queue.back().bytes.insert(m_queue.back().bytes.end(), p, p + want);
        } else {
            m_queue.push_back(Segment{std::nullopt, {p, p + want}});
        }
        m_nQueued += want;
        done += want;
        RequestPumpLocked();
    }
    m_nDropped += nLength - done;
    return done > 0 ? static_cast<int>(done) : -1;
}

std::uint64_t PortLink::DroppedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_nDropped;
}

std::uint64_t PortLink::ReplacedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_nReplaced;
}
