#pragma once
// The line of a venue tool: a serial device (or pseudo-terminal) by path, a TCP address the tool
// listens on (the program's ports of the network kind connect to it), or a TCP address the tool
// connects to (a serial device server). Plain blocking descriptors with time-outs.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct CToolLineOptions {
    enum class EKind { Device, Listen, Connect };
    EKind kind = EKind::Device;
    std::string target;  // device path, or host:port (port 0 to listen on any free port)
    int baud = 9600;
};

class CToolLine {
  public:
    // Null, with the reason in *error, when the device cannot be opened, the address not bound
    // or not reached.
    static std::unique_ptr<CToolLine> Open(const CToolLineOptions& options, std::string* error);
    // A descriptor the caller opened, such as the master side of a pseudo-terminal whose other
    // side the program uses as its port; the line owns (and closes) it from now on.
    static std::unique_ptr<CToolLine> Adopt(int fd);
    ~CToolLine();
    CToolLine(const CToolLine&) = delete;
    CToolLine& operator=(const CToolLine&) = delete;

    // For a listening line, the address it listens on ("127.0.0.1:40123").
    std::string ListenAddress() const;
    // A listening line accepts one peer (dropping the one it had); the others are ready at once.
    // False when the time-out passes first.
    bool WaitPeer(std::optional<std::chrono::milliseconds> timeout);
    bool HasPeer() const { return m_fd >= 0; }
    // Writes every byte; false when the peer is gone (also when it hung up before the write, so
    // that nothing is reported sent to a closed connection) or the line stays blocked for 5 s. A
    // listening line writes to its newest peer.
    bool Write(std::span<const std::uint8_t> bytes);
    // Bytes read (> 0), 0 when the time-out passed, -1 when the peer is gone.
    int Read(std::uint8_t* buffer, std::size_t size, std::chrono::milliseconds timeout);
    // Waits until written bytes have left (a serial device); nothing for TCP.
    void Drain();

  private:
    CToolLine() = default;
    void DropPeer();
    // A connection whose peer has closed it (a TCP line only).
    bool PeerHungUp() const;
    // Before a write: a peer that has hung up is dropped, and on a listening line the newest
    // connection waiting to be accepted that is still up replaces the current one (the program
    // reconnects after its restart).
    void RefreshPeer();

    CToolLineOptions m_options;
    int m_fd = -1;      // the device or the connection
    int m_listen = -1;  // the listening socket
    std::string m_listenAddress;
};

// "host:port" with port 0 to 65535 (0 only for listening); false otherwise.
bool SplitHostPort(const std::string& text, std::string* host, int* port);
