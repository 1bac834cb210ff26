#pragma once
// A loopback TCP listener playing a serial device server: the program connects to
// "127.0.0.1:Port()", the test accepts and talks on the accepted connection. Plain sockets, so
// that the test side does not share the program's event loop.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class TcpPeer {
  public:
    // Listens on the given port (0: any free port).
    explicit TcpPeer(std::uint16_t port = 0) { Listen(port); }
    ~TcpPeer() {
        CloseConnection();
        StopListening();
    }
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    bool Listen(std::uint16_t port) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listen < 0) return false;
        int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_listen, 4) != 0) {
            StopListening();
            return false;
        }
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        return true;
    }
    bool Ok() const { return m_listen >= 0; }
    std::uint16_t Port() const { return m_port; }
    std::string Name() const { return "127.0.0.1:" + std::to_string(m_port); }

    // Waits for the program to connect.
    bool Accept(std::chrono::milliseconds timeout) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
        CloseConnection();
        m_conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        return m_conn >= 0;
    }
    void CloseConnection() {
        if (m_conn >= 0) ::close(m_conn);
        m_conn = -1;
    }
    // Ends the connection without closing the descriptor: safe while another thread still
    // sends on it (its send fails).
    void Shutdown() {
        if (m_conn >= 0) ::shutdown(m_conn, SHUT_RDWR);
    }
    void StopListening() {
        if (m_listen >= 0) ::close(m_listen);
        m_listen = -1;
    }
    // Shrinks the receive buffer of the connection so that a peer that never reads fills fast.
    void SetReceiveBuffer(int bytes) {
        setsockopt(m_conn, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }

    bool Send(const std::vector<std::uint8_t>& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::send(m_conn, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::vector<std::uint8_t> Receive(std::size_t count, std::chrono::milliseconds timeout) {
        std::vector<std::uint8_t> out;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (out.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{m_conn, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            std::uint8_t buf[4096];
            const ssize_t n = ::recv(m_conn, buf, std::min(sizeof buf, count - out.size()), 0);
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

  private:
    int m_listen = -1;
    int m_conn = -1;
    std::uint16_t m_port = 0;
};
