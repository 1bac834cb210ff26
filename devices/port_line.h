#pragma once
// The line of an open CQxCommPort as the port sees it, apart from how a line is made: the serial
// devices and TCP connections live in the lines library (PortLink, Qt SerialPort and Network),
// which the program and the tests install with CQxCommPort::SetLineOpener. Everything that only
// stores, copies or describes ports (the configuration, its file, its tools) links without it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "devices/port_settings.h"

class TrafficMonitor;

using LineStatusSink = std::function<void(const std::string&)>;
// Told on the I/O thread when the line went (false) or came back (true), after the status text.
using LineStateListener = std::function<void(bool)>;

// Takes what a line receives, on the line's I/O thread and in the order it happened: every chunk
// of bytes, and each loss (false) or return (true) of the line after the last bytes of the old
// line. Owned by whoever sets it (an input); it must stay alive until SetReceiver has replaced
// it or the line is closed. Its calls must not Close the port or set another receiver; they may
// Write to any port.
class IPortReceiver {
  public:
    virtual ~IPortReceiver() = default;
    virtual void OnReceived(const std::uint8_t* pData, std::size_t nLength) = 0;
    virtual void OnLineChanged(bool bUp) = 0;
};

struct LinkOptions {
    PortSettings settings;
    std::chrono::milliseconds writeTimeout{2000};
    std::chrono::milliseconds reconnectInterval{1000};
    // How long a TCP connection may take (the first one and each reconnect attempt).
    std::chrono::milliseconds connectTimeout{3000};
    std::size_t nMaxQueued = 64 * 1024;
    std::shared_ptr<TrafficMonitor> pMonitor;  // may be null
    LineStatusSink statusSink;                 // null: one line on standard error
    LineStateListener lineListener;            // may be null
    // A line that cannot be opened now (device missing or held, server down) is tried again at
    // the reconnect interval, quietly, and reported "now open" when it comes; Open then succeeds
    // with the line down. Settings that can never open (no name, invalid line settings, not a
    // host:port) still fail Open.
    bool bKeepTrying = false;
};

// Every call is thread-safe. Owned through shared_ptr by the port that opened it; a caller that
// took a copy of the pointer (a writer) may finish its call after Close.
class IPortLine {
  public:
    // A write key: which earlier waiting write a newer one replaces.
    using Key = std::int64_t;

    virtual ~IPortLine() = default;
    // Stops the line's I/O; waiting writers return at once. Idempotent. Once it has returned,
    // no receiver call is under way and the status sink is not called.
    virtual void Close() = 0;
    // True while the line is up (false while it is being reopened after a loss).
    virtual bool IsConnected() const = 0;
    // While a receiver is set, what arrives goes to it (else only to the traffic monitor).
    // Returns only once no call of the receiver it replaces is under way, so that the old one
    // may then go.
    virtual void SetReceiver(IPortReceiver* pReceiver) = 0;
    virtual void SetWriteTimeout(std::chrono::milliseconds timeout) = 0;
    virtual void SetStatusSink(LineStatusSink sink) = 0;
    virtual void SetLineListener(LineStateListener listener) = 0;
    // Queues bytes. With a key, bytes of that key still waiting are replaced and the whole block
    // must fit the queue; without, a block larger than the queue is queued in pieces. Returns
    // the bytes accepted, or -1 when none were.
    virtual int Write(const std::uint8_t* pData, std::size_t nLength, std::optional<Key> key) = 0;
    // A keyed write that never waits for room: the block goes to the line, or replaces what
    // waits under its key, or is refused (-1, nothing counted as dropped) when it would have to
    // wait or the line is not usable. For a thread that must not be held by a slow line.
    virtual int WriteLatestNow(const std::uint8_t* pData, std::size_t nLength, Key key) = 0;
    // Waits until every byte queued so far has left. False when the time-out passed first; true
    // at once when the line is down or closing (nothing more will leave).
    virtual bool WaitSent(std::chrono::milliseconds timeout) = 0;
    virtual std::uint64_t DroppedBytes() const = 0;
    virtual std::uint64_t ReplacedBytes() const = 0;
};

// Opens the line now. Null, with the reason in *pError, when it cannot be opened. With
// bKeepTrying, a line that cannot be opened now gives a line that is down, with the reason.
using LineOpener = std::shared_ptr<IPortLine> (*)(const LinkOptions& options, std::string* pError);
