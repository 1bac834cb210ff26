#pragma once
// The live line of an open CQxCommPort. The serial devices (QSerialPort) and TCP sockets
// (QTcpSocket) of all open links live on one shared I/O thread, a Qt event loop (LineLoop,
// lines/line_loop.h), which starts with the first open link and ends with the last; each link
// keeps its own context object, device, timers and state there. Every other call is thread-safe
// and may come from any thread. A QCoreApplication must exist while ports are open (Qt delivers
// a thread's events only then); without one, Open fails with a clear reason.
//
// A write goes straight to the descriptor from the writer's thread (a non-blocking write(2) or
// send(2) under the link's lock) when the line is up and nothing of the link waits: nothing
// queued, nothing held by the device. What the system does not take at once goes into a bounded
// outgoing queue that the I/O thread hands to the device a little at a time, so that keyed writes
// still waiting can be replaced by newer ones. A line that goes away while open is reported
// through the status sink and reopened at the reconnect interval; bytes that cannot be sent
// (queue full past the write time-out, line down, port closing) are dropped and counted.
//
// One thread serves every line: a receiver call, a status sink or a line listener that takes
// long delays the reading and the queued writes of every other line (direct writes go on). Open
// and Close of any line wait for that thread, so they must not be called while holding a lock
// that a receiver, status sink or line listener of any line may take.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devices/port_line.h"

class QObject;
class QIODevice;
class QTimer;

// Owned through shared_ptr by the port that opened it (Open makes it so); the I/O thread holds a
// weak reference only, for the writes it is asked to hand on.
class PortLink final : public IPortLine, public std::enable_shared_from_this<PortLink> {
  public:
    // Opens the line now. Null, with the reason in *pError, when it cannot be opened. With
    // bKeepTrying, a line that cannot be opened now gives a link whose line is down (not
    // IsConnected), with the reason in *pError.
    static std::shared_ptr<PortLink> Open(const LinkOptions& options, std::string* pError);
    // Makes CQxCommPort open its lines through Open (the program and the tests call it once at
    // start, before any port opens).
    static void InstallAsLineOpener();
    ~PortLink() override;
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    // Closes the line on the I/O thread and waits for it (inline when called there); waiting
    // writers return at once. Idempotent. Once it has returned, no receiver call is under way
    // and the status sink is not called.
    void Close() override;
    // True while the line is up (false while it is being reopened after a loss).
    bool IsConnected() const override;
    void SetReceiver(IPortReceiver* pReceiver) override;
    void SetWriteTimeout(std::chrono::milliseconds timeout) override;
    void SetStatusSink(LineStatusSink sink) override;
    void SetLineListener(LineStateListener listener) override;

    // Sends bytes: straight to the descriptor when nothing waits, else (and whatever the system
    // did not take) into the queue. With a key, bytes of that key still waiting are replaced and
    // the whole block must fit the queue; the rest of a block that went out in part is queued
    // without its key (never replaced: the far end would get a torn block). Without a key, a
    // block larger than the queue is queued in pieces. Returns the bytes accepted, or -1 when
    // none were. On the I/O thread itself (a receiver that answers) a write never waits for room.
    int Write(const std::uint8_t* pData, std::size_t nLength, std::optional<Key> key) override;
    int WriteLatestNow(const std::uint8_t* pData, std::size_t nLength, Key key) override;

    // Waits until every byte queued so far has left: handed to the device and, for a serial
    // device, sent out of the driver's buffer. False when the time-out passed first; true at
    // once when the line is down or closing (nothing more will leave). On the I/O thread it does
    // not wait (what waits can only leave once the thread is free).
    bool WaitSent(std::chrono::milliseconds timeout) override;

    std::uint64_t DroppedBytes() const override;
    std::uint64_t ReplacedBytes() const override;

  private:
    struct Segment {
        std::optional<Key> key;
        std::vector<std::uint8_t> bytes;
    };
    struct OpenResult {
        bool bOpened = false;  // the link runs (its line may be down when bKeepTrying)
        std::string strError;  // why it did not open, or why its line is down
    };

    explicit PortLink(const LinkOptions& options);

    // --- I/O thread only ---
    // Makes the context, the device and the timers; opens a serial device, or starts a TCP
    // connection whose outcome comes later (FinishOpen either way).
    void StartOnLoop();
    // The outcome of the first opening: sets m_openResult. bFromSignal: called from a signal of
    // the device (a link that failed is then torn down from a task of its own).
    void FinishOpen(bool bUp, bool bRetry, std::string error, bool bFromSignal);
    // Ends the link's I/O: no more signals, the device closed and gone. bDeferDelete: the Qt
    // objects go with deleteLater (called from within the loop's own handlers).
    void TearDown(bool bDeferDelete, bool bReportClosed);
    // False with the reason; *pRetry tells whether trying again may help (the device object is
    // then kept in m_pDevice, ready for the retries).
    bool OpenSerial(std::string* pError, bool* pRetry);
    void ConnectSocketSignals();
    bool ReopenSerial();
    void StartConnect();
    void OnConnected();
    void OnReadyRead();
    void Pump();
    void Lost(const std::string& reason);
    void RetryTick();
    void CloseLine();
    void Report(const std::string& text);
    // Tells the receiver and the line listener that the line went (false) or came back (true).
    void PostLineChange(bool bUp);
    void TellListener(bool bUp);
    // With m_mutex held: the line is up; its descriptor is published for direct writes.
    void PublishLineUpLocked();

    // Called with m_mutex held.
    void RequestPumpLocked();
    void DropQueuedLocked();
    bool CanWriteDirectLocked() const;
    int WriteWith(const std::uint8_t* pData, std::size_t nLength, std::optional<Key> key,
                  bool bMayWait);
    // Writes what the system takes at once; the bytes taken (0 when it would block or failed).
    std::size_t WriteDirectLocked(const std::uint8_t* pData, std::size_t nLength);

    const LinkOptions m_options;
    std::promise<OpenResult> m_openResult;

    // I/O thread state. The context owns the timers; the device is connected to the context.
    std::unique_ptr<QObject> m_pContext;
    std::unique_ptr<QIODevice> m_pDevice;
    QTimer* m_pRetry = nullptr;         // child of m_pContext
    QTimer* m_pConnectTimer = nullptr;  // child of m_pContext: the first TCP connection's limit
    bool m_bOpening = false;            // until FinishOpen
    bool m_bLineUp = false;
    bool m_bWasUp = false;  // the line has been up since Open: a return is a restore
    std::chrono::steady_clock::time_point m_connectStarted;

    // Shared state, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_cvRoom;
    std::deque<Segment> m_queue;
    std::size_t m_nQueued = 0;
    std::size_t m_nDeviceBacklog = 0;  // bytes handed to the device that it has not written yet
    int m_nSerialFd = -1;              // the open serial device, for its output queue
    int m_nWriteFd = -1;  // a copy of the line's descriptor for direct writes, while up (owned)
    bool m_bConnected = false;
    bool m_bStopping = false;
    bool m_bLive = false;        // the link runs on the I/O thread (holds a share of it)
    bool m_bPumpPosted = false;  // a Pump is on its way to the I/O thread
    std::uint64_t m_nDropped = 0;
    std::uint64_t m_nReplaced = 0;
    std::chrono::milliseconds m_writeTimeout;
    LineStatusSink m_sink;
    LineStateListener m_lineListener;

    // The receiver, under its own lock so that reading never waits for a writer. It is called
    // with the lock held, so that replacing it waits for the call.
    std::mutex m_receiverMutex;
    IPortReceiver* m_pReceiver = nullptr;
};
