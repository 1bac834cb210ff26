#include "devices/port_link.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QSerialPort>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "devices/comm_port.h"
#include "devices/network_address.h"
#include "devices/serial_line_settings.h"
#include "devices/traffic_monitor.h"
#include "platform/message_queue.h"
#include "platform/thread.h"
#include "platform/trace_points.h"
#include "platform/win_types.h"

namespace {

// The device is handed the next segment only once it has passed everything before it to the
// system: what waits stays in our queue, where a newer keyed write can still replace it. The
// driver's own buffer (a few KiB) keeps the line busy meanwhile.
constexpr qint64 kDeviceWindow = 1;
// Adjacent plain writes are merged into one segment up to this size.
constexpr std::size_t kMergeLimit = 4096;

bool ApplyLineSettings(const CQxPortSettings& s, QSerialPort& port, std::string* pError) {
    CQxSerialLine line;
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

// Descriptors an open line needs at most besides its device: the wake-up of the I/O thread's
// event loop and a lock file. Checked by taking and giving back a few.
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

class CQxPortLink::IoThread : public QThread {
  public:
    explicit IoThread(CQxPortLink* pLink) : m_pLink(pLink) {}
    int Loop() { return exec(); }

  protected:
    void run() override { m_pLink->RunIo(*this); }

  private:
    CQxPortLink* m_pLink;
};

CQxPortLink::CQxPortLink(const CQxLinkOptions& options)
    : m_options(options),
      m_writeTimeout(options.writeTimeout),
      m_sink(options.statusSink),
      m_lineListener(options.lineListener) {}

CQxPortLink::~CQxPortLink() { Close(); }

void CQxPortLink::InstallAsLineOpener() {
    CQxCommPort::SetLineOpener(
        [](const CQxLinkOptions& options, std::string* pError) -> std::shared_ptr<IQxLine> {
            return Open(options, pError);
        });
}

std::shared_ptr<CQxPortLink> CQxPortLink::Open(const CQxLinkOptions& options, std::string* pError) {
    // Qt delivers no event (socket notifier, timer, queued call) to a thread of its own without
    // an application object, so the I/O thread would sit deaf.
    if (QCoreApplication::instance() == nullptr) {
        if (pError)
            *pError = "no QCoreApplication: the program must create one before opening ports";
        return nullptr;
    }
    // The I/O thread's event loop needs descriptors of its own, and Qt's event machinery ends
    // the program when it cannot get them: a port that would find none does not open.
    if (!HaveSpareDescriptors()) {
        if (pError) *pError = std::string("no free file descriptor: ") + std::strerror(EMFILE);
        return nullptr;
    }
    std::shared_ptr<CQxPortLink> link(new CQxPortLink(options));
    std::future<OpenResult> result = link->m_openResult.get_future();
    link->m_pThread = std::make_unique<IoThread>(link.get());
    link->m_pThread->setStackSize(static_cast<uint>(EngineThreadStack()));
    link->m_pThread->start();
    // Qt reports a thread the system refused only as a warning: the thread neither runs nor
    // has finished.
    if (!link->m_pThread->isRunning() && !link->m_pThread->isFinished()) {
        if (pError) *pError = "no thread could be started for the line";
        return nullptr;
    }
    const OpenResult opened = result.get();
    if (!opened.bOpened) {
        link->m_pThread->wait();
        if (pError) *pError = opened.strError;
        return nullptr;
    }
    if (pError) *pError = opened.strError;
    return link;
}

void CQxPortLink::RunIo(IoThread& thread) {
    // The owner may destroy this link once Qt's wait() has seen this thread end, an order the
    // thread sanitizer cannot see (Qt is not instrumented). Every run ends by taking the link's
    // lock, which Close takes again after wait(), so that the order is plain to it too.
    struct EndUnderLock {
        std::mutex& m;
        ~EndUnderLock() { std::lock_guard lock(m); }
    } endUnderLock{m_mutex};
    QObject context;
    std::string error;
    bool retry = false;
    const bool up = OpenLine(context, &error, &retry);
    if (error.empty()) error = "cannot open";
    if (!up && !(m_options.bKeepTrying && retry && m_pDevice)) {
        m_pDevice.reset();
        m_openResult.set_value(OpenResult{false, error});
        return;
    }
    QTimer retryTimer;
    retryTimer.setInterval(m_options.reconnectInterval);
    QObject::connect(&retryTimer, &QTimer::timeout, &context, [this] { RetryTick(); });
    m_pRetry = &retryTimer;
    m_bLineUp = up;
    m_bWasUp = up;
    {
        std::lock_guard lock(m_mutex);
        m_bConnected = up;
        m_pContext = &context;
        if (up && m_options.settings.nKind == kPortSerial)
            m_nSerialFd = static_cast<int>(static_cast<QSerialPort*>(m_pDevice.get())->handle());
    }
    if (m_options.pMonitor)
        m_options.pMonitor->RecordStatus(up ? "opened" : "open failed: " + error);
    // The owner reports a line that is not there yet; the retries are quiet until it comes.
    if (!up) retryTimer.start();
    m_openResult.set_value(OpenResult{true, up ? std::string() : error});

    thread.Loop();

    // Closing the line must not be taken for a loss: no more signals from the device.
    m_bLineUp = false;
    if (m_pDevice) QObject::disconnect(m_pDevice.get(), nullptr, &context, nullptr);
    {
        std::lock_guard lock(m_mutex);
        m_pContext = nullptr;
        m_bConnected = false;
        DropQueuedLocked();
    }
    m_cvRoom.notify_all();
    CloseLine();
    m_pDevice.reset();
    m_pRetry = nullptr;
    if (m_options.pMonitor) m_options.pMonitor->RecordStatus("closed");
}

bool CQxPortLink::OpenLine(QObject& context, std::string* pError, bool* pRetry) {
    *pRetry = false;
    const CQxPortSettings& s = m_options.settings;
    if (s.nKind == kPortSerial) {
        if (s.strName.empty()) {
            *pError = "no device name";
            return false;
        }
        auto port = std::make_unique<QSerialPort>();
        port->setPortName(QString::fromLocal8Bit(s.strName.c_str()));
        if (!ApplyLineSettings(s, *port, pError)) return false;
        QSerialPort* p = port.get();
        QObject::connect(p, &QSerialPort::readyRead, &context, [this] { OnReadyRead(); });
        QObject::connect(p, &QSerialPort::bytesWritten, &context, [this] { Pump(); });
        QObject::connect(p, &QSerialPort::errorOccurred, &context,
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
    if (s.nKind == kPortNetwork) {
        CQxNetworkAddress address;
        if (!ParseNetworkAddress(s.strName, &address)) {
            *pError = "not a host:port name";
            return false;
        }
        auto socket = std::make_unique<QTcpSocket>();
        m_connectStarted = std::chrono::steady_clock::now();
        socket->connectToHost(QString::fromLocal8Bit(address.strHost.c_str()), address.nPort);
        const bool connected =
            socket->waitForConnected(static_cast<int>(m_options.connectTimeout.count()));
        if (connected)
            TuneTcpSocket(*socket);
        else
            *pError = ToStd(socket->errorString());
        *pRetry = true;
        m_pDevice = std::move(socket);
        // Only now: the first connection is no restore.
        ConnectSocketSignals(context);
        return connected;
    }
    *pError = "no port chosen";
    return false;
}

void CQxPortLink::ConnectSocketSignals(QObject& context) {
    auto* p = static_cast<QTcpSocket*>(m_pDevice.get());
    QObject::connect(p, &QTcpSocket::readyRead, &context, [this] { OnReadyRead(); });
    QObject::connect(p, &QTcpSocket::bytesWritten, &context, [this] { Pump(); });
    QObject::connect(p, &QTcpSocket::connected, &context, [this] { OnConnected(); });
    QObject::connect(p, &QTcpSocket::disconnected, &context, [this] {
        if (m_bLineUp) Lost("connection closed");
    });
    QObject::connect(p, &QTcpSocket::errorOccurred, &context,
                     [this, p](QAbstractSocket::SocketError) {
                         if (m_bLineUp) Lost(ToStd(p->errorString()));
                     });
}

void CQxPortLink::OnReadyRead() {
    if (!m_pDevice) return;
    const QByteArray data = m_pDevice->readAll();
    if (data.isEmpty()) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    const auto n = static_cast<std::size_t>(data.size());
    TracePoint(ETracePoint::kLineRead, static_cast<std::int64_t>(n));
    if (m_options.pMonitor) m_options.pMonitor->Record(CQxTrafficDirection::kReceived, bytes, n);
    std::lock_guard lock(m_queueMutex);
    if (m_pReceiver)
        m_pReceiver->OnReceived(bytes, n);
    else if (m_pQueue)
        m_pQueue->PostReceived(bytes, n);
}

void CQxPortLink::Pump() {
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
            m_nDeviceBacklog += seg.bytes.size();  // until the device says what it still holds
        }
        const auto size = static_cast<qint64>(seg.bytes.size());
        const qint64 n = m_pDevice->write(reinterpret_cast<const char*>(seg.bytes.data()), size);
        TracePoint(ETracePoint::kLineWrite, n);
        if (n > 0 && m_options.pMonitor)
            m_options.pMonitor->Record(CQxTrafficDirection::kSent, seg.bytes.data(),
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

void CQxPortLink::Lost(const std::string& reason) {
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

void CQxPortLink::RetryTick() {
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

bool CQxPortLink::ReopenSerial() {
    auto* port = static_cast<QSerialPort*>(m_pDevice.get());
    if (!port->open(QIODevice::ReadWrite)) return false;
    std::lock_guard lock(m_mutex);
    m_nSerialFd = static_cast<int>(port->handle());
    return true;
}

void CQxPortLink::StartConnect() {
    auto* socket = static_cast<QTcpSocket*>(m_pDevice.get());
    socket->abort();
    CQxNetworkAddress address;
    ParseNetworkAddress(m_options.settings.strName, &address);  // checked by OpenLine
    m_connectStarted = std::chrono::steady_clock::now();
    socket->connectToHost(QString::fromLocal8Bit(address.strHost.c_str()), address.nPort);
}

void CQxPortLink::OnConnected() {
    if (m_bLineUp) return;
    if (m_options.settings.nKind == kPortNetwork)
        TuneTcpSocket(*static_cast<QTcpSocket*>(m_pDevice.get()));
    m_bLineUp = true;
    if (m_pRetry) m_pRetry->stop();
    PostLineChange(true);
    {
        std::lock_guard lock(m_mutex);
        m_bConnected = true;
    }
    Report(m_bWasUp ? "line restored" : "now open");
    m_bWasUp = true;
    TellListener(true);
}

void CQxPortLink::TellListener(bool bUp) {
    CQxLineListener listener;
    {
        std::lock_guard lock(m_mutex);
        listener = m_lineListener;
    }
    if (listener) listener(bUp);
}

void CQxPortLink::CloseLine() {
    if (!m_pDevice) return;
    {
        // WaitSent looks at the descriptor only under the lock, so never after it is closed.
        std::lock_guard lock(m_mutex);
        m_nSerialFd = -1;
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

void CQxPortLink::Report(const std::string& text) {
    const std::string message = "Port " + m_options.settings.strName + ": " + text;
    if (m_options.pMonitor) m_options.pMonitor->RecordStatus(text);
    CQxStatusSink sink;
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

void CQxPortLink::PostLineChange(bool bUp) {
    CThreadMessage message;
    message.message = WM_QXCOMM_LINE;
    message.wParam = bUp ? 1 : 0;
    std::lock_guard lock(m_queueMutex);
    if (m_pReceiver)
        m_pReceiver->OnLineChanged(bUp);
    else if (m_pQueue)
        m_pQueue->Post(std::move(message));
}

void CQxPortLink::RequestPumpLocked() {
    if (m_bPumpPosted || m_pContext == nullptr) return;
    m_bPumpPosted = true;
    QMetaObject::invokeMethod(
        m_pContext, [this] { Pump(); }, Qt::QueuedConnection);
}

void CQxPortLink::DropQueuedLocked() {
    m_nDropped += m_nQueued;
    m_queue.clear();
    m_nQueued = 0;
}

void CQxPortLink::Close() {
    {
        std::lock_guard lock(m_mutex);
        if (m_bStopping) return;
        m_bStopping = true;
        DropQueuedLocked();
    }
    m_cvRoom.notify_all();
    SetQueue(nullptr);
    SetReceiver(nullptr);
    if (m_pThread) {
        m_pThread->quit();
        if (QThread::currentThread() != m_pThread.get()) m_pThread->wait();
    }
    std::lock_guard lock(m_mutex);  // after the I/O thread's last step (RunIo)
}

bool CQxPortLink::WaitSent(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    {
        std::unique_lock lock(m_mutex);
        const auto done = [&] {
            return m_bStopping || !m_bConnected || (m_queue.empty() && m_nDeviceBacklog == 0);
        };
        if (!m_cvRoom.wait_until(lock, deadline, done)) return false;
        if (m_bStopping || !m_bConnected) return true;
    }
    // A serial driver still holds what the device has written until the line has sent it.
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

bool CQxPortLink::IsConnected() const {
    std::lock_guard lock(m_mutex);
    return m_bConnected && !m_bStopping;
}

void CQxPortLink::SetQueue(CThreadMessageQueue* pQueue) {
    std::lock_guard lock(m_queueMutex);
    m_pQueue = pQueue;
}

void CQxPortLink::SetReceiver(IQxReceiver* pReceiver) {
    std::lock_guard lock(m_queueMutex);
    m_pReceiver = pReceiver;
}

void CQxPortLink::SetWriteTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(m_mutex);
    m_writeTimeout = timeout;
}

void CQxPortLink::SetStatusSink(CQxStatusSink sink) {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

void CQxPortLink::SetLineListener(CQxLineListener listener) {
    std::lock_guard lock(m_mutex);
    m_lineListener = std::move(listener);
}

int CQxPortLink::Write(const std::uint8_t* pData, std::size_t nLength, std::optional<Key> key) {
    if (nLength == 0) return 0;
    std::unique_lock lock(m_mutex);
    const std::size_t capacity = m_options.nMaxQueued;
    const auto deadline = std::chrono::steady_clock::now() + m_writeTimeout;
    auto usable = [this] { return !m_bStopping && m_bConnected; };
    if (!usable() || (key && nLength > capacity)) {
        m_nDropped += nLength;
        return -1;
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
    std::size_t done = 0;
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

std::uint64_t CQxPortLink::DroppedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_nDropped;
}

std::uint64_t CQxPortLink::ReplacedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_nReplaced;
}
