#pragma once
// The live line of an open CQxCommPort. One I/O thread per open port runs a Qt event loop and
// owns the serial device (QSerialPort) or the TCP socket (QTcpSocket); every other call is
// thread-safe and may come from any thread. A QCoreApplication must exist while ports are open
// (Qt delivers a thread's events only then); without one, Open fails with a clear reason.
//
// Writes go into a bounded outgoing queue that the I/O thread hands to the device a little at a
// time, so that keyed writes still waiting can be replaced by newer ones. A line that goes away
// while open is reported through the status sink and reopened at the reconnect interval; bytes
// that cannot be sent (queue full past the write time-out, line down, port closing) are dropped
// and counted.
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

class CQxPortLink final : public IQxLine {
  public:
    // Opens the line now. Null, with the reason in *pError, when it cannot be opened. With
    // bKeepTrying, a line that cannot be opened now gives a link whose line is down (not
    // IsConnected), with the reason in *pError.
    static std::shared_ptr<CQxPortLink> Open(const CQxLinkOptions& options, std::string* pError);
    // Makes CQxCommPort open its lines through Open (the program and the tests call it once at
    // start, before any port opens).
    static void InstallAsLineOpener();
    ~CQxPortLink() override;
    CQxPortLink(const CQxPortLink&) = delete;
    CQxPortLink& operator=(const CQxPortLink&) = delete;

    // Stops the I/O thread and closes the line; waiting writers return at once. Idempotent.
    // Once it has returned, nothing is posted to the queue and the status sink is not called.
    void Close() override;
    // True while the line is up (false while it is being reopened after a loss).
    bool IsConnected() const override;
    void SetQueue(CThreadMessageQueue* pQueue) override;
    void SetReceiver(IQxReceiver* pReceiver) override;
    void SetWriteTimeout(std::chrono::milliseconds timeout) override;
    void SetStatusSink(CQxStatusSink sink) override;
    void SetLineListener(CQxLineListener listener) override;

    // Queues bytes. With a key, bytes of that key still waiting are replaced and the whole block
    // must fit the queue; without, a block larger than the queue is queued in pieces. Returns
    // the bytes accepted, or -1 when none were.
    int Write(const std::uint8_t* pData, std::size_t nLength, std::optional<Key> key) override;

    // Waits until every byte queued so far has left: handed to the device and, for a serial
    // device, sent out of the driver's buffer. False when the time-out passed first; true at
    // once when the line is down or closing (nothing more will leave).
    bool WaitSent(std::chrono::milliseconds timeout) override;

    std::uint64_t DroppedBytes() const override;
    std::uint64_t ReplacedBytes() const override;

  private:
    class IoThread;
    struct Segment {
        std::optional<Key> key;
        std::vector<std::uint8_t> bytes;
    };

    explicit CQxPortLink(const CQxLinkOptions& options);

    // --- I/O thread only ---
    void RunIo(IoThread& thread);
    // False with the reason; *pRetry tells whether trying again may help (the device object is
    // then kept in m_pDevice, ready for the retries).
    bool OpenLine(QObject& context, std::string* pError, bool* pRetry);
    void ConnectSocketSignals(QObject& context);
    bool ReopenSerial();
    void StartConnect();
    void OnConnected();
    void OnReadyRead();
    void Pump();
    void Lost(const std::string& reason);
    void RetryTick();
    void CloseLine();
    void Report(const std::string& text);
    // Tells the reader's queue and the line listener that the line went (false) or came back
    // (true).
    void PostLineChange(bool bUp);
    void TellListener(bool bUp);

    // Called with m_mutex held.
    void RequestPumpLocked();
    void DropQueuedLocked();

    const CQxLinkOptions m_options;
    std::unique_ptr<IoThread> m_pThread;
    struct OpenResult {
        bool bOpened = false;  // the link runs (its line may be down when bKeepTrying)
        std::string strError;  // why it did not open, or why its line is down
    };
    std::promise<OpenResult> m_openResult;

    // I/O thread state.
    std::unique_ptr<QIODevice> m_pDevice;
    QTimer* m_pRetry = nullptr;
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
    bool m_bConnected = false;
    bool m_bStopping = false;
    bool m_bPumpPosted = false;
    QObject* m_pContext = nullptr;  // lives in the I/O thread while its loop runs
    std::uint64_t m_nDropped = 0;
    std::uint64_t m_nReplaced = 0;
    std::chrono::milliseconds m_writeTimeout;
    CQxStatusSink m_sink;
    CQxLineListener m_lineListener;

    // The reader's queue or receiver, under their own lock so that posting never waits for a
    // writer. A receiver is called with the lock held, so that replacing it waits for the call.
    std::mutex m_queueMutex;
    CThreadMessageQueue* m_pQueue = nullptr;
    IQxReceiver* m_pReceiver = nullptr;
};
