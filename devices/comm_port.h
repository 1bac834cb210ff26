#pragma once
// A serial port: its stored settings and, while open, the line itself (a serial device through
// Qt SerialPort, or a TCP connection to a serial device server). Received bytes are handed to the
// port's receiver on the line's I/O thread; writes never block longer than the write time-out.
//
// Open fails when the line cannot be opened now. Once open, a line that goes away (adapter
// pulled, peer gone) is reported to the status sink and reopened about once a second; the port
// stays open (IsOpen) while IsConnected says whether the line is up. Every call is thread-safe;
// Close may come from any thread and returns promptly. A QCoreApplication must exist while ports
// are open (the engine, the tools and the tests create one). See docs/serial-ports.md.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/port_line.h"
#include "devices/port_settings.h"
#include "platform/win_types.h"

class CArchive;
class IPortLine;
class TrafficMonitor;

class CQxCommPort {
  public:
    CQxCommPort();
    CQxCommPort(const CQxCommPort& other);
    // Copies the settings only; the target stays open or closed as it was.
    CQxCommPort& operator=(const CQxCommPort& other);
    virtual ~CQxCommPort();

    virtual void Serialize(CArchive& ar);

    virtual BOOL Open();
    // Why the last Open failed (empty after a successful one), for the engine's report.
    std::string GetLastOpenError() const;
    virtual BOOL Close();
    virtual BOOL IsOpen() const;
    // TRUE while the line of an open port is up; FALSE while it is being reopened.
    BOOL IsConnected() const;

    // After Open: what arrives goes to the receiver, called on the line's I/O thread (no queue,
    // no thread of the caller's in between); without one, received bytes are only recorded in
    // the traffic monitor. Null stops it; once that call (or Close) has returned, no call of the
    // receiver is under way any more. Kept while a lost line is reopened; Close takes it back.
    // The I/O thread is shared by every open line: a receiver call that takes long delays the
    // reading of all of them.
    void SetupReadReceiver(IPortReceiver* pReceiver);
    // Sends bytes; nLength -1 sends the whole zero-terminated text. Returns the bytes accepted,
    // or -1 when the port is closed or the data could not be queued within the write time-out.
    int Write(const char* pData, int nLength);
    // Sends one whole picture framed for a controller (docs/rtd-framing.md). A picture still
    // waiting to be sent is replaced by the newer one.
    int ERTDSendData(int nAddress, const unsigned char* pData, int nLength, int nArg4, int nArg5,
                     int nArg6);
    // Sends bytes under a key: a newer write with the same key replaces bytes of that key that
    // are still waiting. Used for whole pictures and driver frames.
    int WriteLatest(int nKey, const char* pData, int nLength);
    // A picture made ready for a write later, from any thread, even after Close (the write then
    // finds the line closed): the bytes as ERTDSendData (bFramed, with its nAddress and command
    // 2, replacing a waiting picture) or WriteLatest (nKey) would send them, and the line of the
    // port now. Null when the port has no line or the text is too long for a frame.
    struct CPreparedPicture {
        std::shared_ptr<IPortLine> pLink;
        std::vector<std::uint8_t> bytes;
        IPortLine::Key key = 0;
    };
    std::shared_ptr<const CPreparedPicture> PreparePicture(bool bFramed, int nAddressOrKey,
                                                           const std::string& text) const;
    // Writes a prepared picture without waiting for room (IPortLine::WriteLatestNow). True when
    // the line took it whole.
    static bool WritePreparedNow(const CPreparedPicture& picture);
    // Waits, at most `timeout`, until what was written so far has left the port (Close drops
    // whatever is still waiting). TRUE when it has, or when there is nothing to wait for.
    BOOL WaitSent(std::chrono::milliseconds timeout);

    std::string GetName() const { return m_settings.strName; }
    // Human-readable; empty when no port was chosen.
    std::string GetDescription() const;
    int GetPort() const { return m_settings.nPort; }
    int GetType() const { return m_settings.nKind; }
    BOOL SetEnableTx(const int& v) {
        m_settings.bEnableTx = v;
        return TRUE;
    }
    BOOL SetEnableRx(const int& v) {
        m_settings.bEnableRx = v;
        return TRUE;
    }

    const PortSettings& GetSettings() const { return m_settings; }
    void SetSettings(const PortSettings& s) { m_settings = s; }

    // Traffic of this port for the monitor window; null while the port was never opened.
    std::shared_ptr<TrafficMonitor> GetMonitor() const;
    void ViewMonitor(int nShow);

    void SetWriteTimeout(std::chrono::milliseconds timeout);
    // How often a lost line is tried again (1 s by default); taken at the next Open.
    void SetReconnectInterval(std::chrono::milliseconds interval);
    // With TRUE (taken at the next Open), a line that cannot be opened now (device missing or
    // held by another program, server down) does not fail Open: the port is open with its line
    // down (IsConnected FALSE, GetLastOpenError says why), tries again at the reconnect
    // interval quietly, and reports "Port <name>: now open" when the line comes. Settings that
    // can never open still fail Open. FALSE by default.
    void SetKeepTrying(BOOL bKeepTrying);
    BOOL GetKeepTrying() const;
    // Bytes that could not be sent (queue full past the time-out, line gone), over all opens.
    std::uint64_t GetDroppedBytes() const;
    // Bytes of keyed writes that a newer write of the same key replaced before they were sent.
    std::uint64_t GetReplacedBytes() const;

    // Where the port reports a lost or restored line, from its I/O thread (one line of text
    // naming the port). Null: the text goes to standard error. The sink must return quickly and
    // must not call Close or Write of this port (re-post to another thread instead); it is not
    // called any more once Close has returned.
    using StatusSink = std::function<void(const std::string&)>;
    void SetStatusSink(StatusSink sink);
    // Told, on the same thread and under the same rules as the status sink, when the line of
    // the open port went (false) or came back (true); for owners that must act on a restore.
    using LineListener = std::function<void(bool bUp)>;
    void SetLineListener(LineListener listener);

    // What ViewMonitor(1) calls to show a monitor window (the window is not part of the engine).
    // Null: ViewMonitor only makes sure that the traffic is being recorded.
    using MonitorViewer = std::function<void(CQxCommPort& port, int nShow)>;
    static void SetMonitorViewer(MonitorViewer viewer);

    // How every port makes its line when it opens (PortLink::InstallAsLineOpener installs the
    // serial and network lines). Installed once by the program or the test before any port
    // opens; without one, Open fails with a reason.
    static void SetLineOpener(LineOpener opener);

  protected:
    // One line of text to the status sink (standard error without one), from any thread.
    void ReportStatus(const std::string& text) const;
    // For owners whose open fails past the line (no thread, a driver connection): the reason
    // GetLastOpenError gives.
    void SetLastOpenError(const std::string& text);

  private:
    std::shared_ptr<IPortLine> CurrentLink() const;

    PortSettings m_settings;
    // Run-time only, never copied: a copy of a port is always closed.
    mutable std::mutex m_linkMutex;  // guards the members below
    std::shared_ptr<IPortLine> m_pLink;
    std::shared_ptr<TrafficMonitor> m_pMonitor;
    IPortReceiver* m_pReceiver = nullptr;
    StatusSink m_statusSink;
    LineListener m_lineListener;
    std::uint64_t m_nDroppedBefore = 0;  // by links already closed
    std::uint64_t m_nReplacedBefore = 0;
    std::string m_strOpenError;
    std::chrono::milliseconds m_writeTimeout{2000};
    std::chrono::milliseconds m_reconnectInterval{1000};
    bool m_bKeepTrying = false;
};
