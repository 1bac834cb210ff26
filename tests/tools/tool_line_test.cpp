// The listening line of the venue tools follows the program across its restarts and never
// writes to a connection whose peer has hung up.
#include "tools/tool_line.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <QHostAddress>
#include <QTcpSocket>
#include <memory>
#include <thread>

namespace {
std::unique_ptr<QTcpSocket> Connect(const std::string& address) {
    auto socket = std::make_unique<QTcpSocket>();
    const auto colon = address.rfind(':');
    socket->connectToHost(QString::fromStdString(address.substr(0, colon)),
                          static_cast<quint16>(std::stoi(address.substr(colon + 1))));
    return socket->waitForConnected(5000) ? std::move(socket) : nullptr;
}

std::string ReadSome(QTcpSocket& socket) {
    socket.waitForReadyRead(5000);
    return socket.readAll().toStdString();
}

TEST(ToolLine, AListeningLineWritesToThePeerThatConnectedLast) {
    std::string error;
    std::unique_ptr<CToolLine> line =
        CToolLine::Open({CToolLineOptions::EKind::Listen, "127.0.0.1:0", 9600}, &error);
    ASSERT_TRUE(line) << error;
    auto first = Connect(line->ListenAddress());
    ASSERT_TRUE(first);
    ASSERT_TRUE(line->WaitPeer(std::chrono::milliseconds(5000)));
    const std::uint8_t a[] = {'a'};
    ASSERT_TRUE(line->Write(a));
    EXPECT_EQ(ReadSome(*first), "a");

    // The program restarts: its old connection closes, the new one waits to be accepted.
    first->disconnectFromHost();
    first.reset();
    auto second = Connect(line->ListenAddress());
    ASSERT_TRUE(second);
    const std::uint8_t b[] = {'b'};
    ASSERT_TRUE(line->Write(b));
    EXPECT_EQ(ReadSome(*second), "b");
}

// A client connection on plain sockets, so that the test knows when the tool's side has seen
// it hang up.
class Peer {
  public:
    explicit Peer(const std::string& address) {
        const auto colon = address.rfind(':');
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(std::stoi(address.substr(colon + 1))));
        ::inet_pton(AF_INET, address.substr(0, colon).c_str(), &a.sin_addr);
        // Bounded: a listener whose queue is full would hold the connection back.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            pollfd p{m_fd, POLLOUT, 0};
            int err = -1;
            socklen_t len = sizeof err;
            if (errno != EINPROGRESS || ::poll(&p, 1, 5000) <= 0 ||
                ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
                Close();
        }
    }
    ~Peer() { Close(); }
    bool Ok() const { return m_fd >= 0; }

    // Closes the connection the way a program that ends does, and waits until the other side
    // has taken the close (it acknowledged the FIN).
    bool HangUp() {
        ::shutdown(m_fd, SHUT_WR);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool seen = false;
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            tcp_info info{};
            socklen_t len = sizeof info;
            ::getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &len);
            seen = info.tcpi_state == TCP_FIN_WAIT2 || info.tcpi_state == TCP_TIME_WAIT;
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Close();
        return seen;
    }
    // Bytes that arrived within the time-out.
    std::string Read() {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return {};
        char buffer[256];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }

  private:
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
};

// Writes as zeltennis-court does: a write the line refuses waits for the next peer and goes
// there.
bool SendLikeTheCourt(CToolLine& line, std::span<const std::uint8_t> bytes) {
    if (line.Write(bytes)) return true;
    return line.WaitPeer(std::chrono::milliseconds(5000)) && line.Write(bytes);
}

TEST(ToolLine, APeerThatHungUpIsNeverWrittenTo) {
    std::string error;
    std::unique_ptr<CToolLine> line =
        CToolLine::Open({CToolLineOptions::EKind::Listen, "127.0.0.1:0", 9600}, &error);
    ASSERT_TRUE(line) << error;
    Peer first(line->ListenAddress());
    ASSERT_TRUE(first.Ok());
    ASSERT_TRUE(line->WaitPeer(std::chrono::milliseconds(5000)));
    const std::uint8_t a[] = {'a'};
    ASSERT_TRUE(line->Write(a));
    EXPECT_EQ(first.Read(), "a");

    // Gone without a successor: the first write after it says so.
    ASSERT_TRUE(first.HangUp());
    EXPECT_FALSE(line->Write(a));

    // Several restarts in a row while the tool was idle: three connections came and two went
    // again before the next press. The press reaches the one that is still up.
    Peer second(line->ListenAddress()), third(line->ListenAddress());
    ASSERT_TRUE(second.Ok() && third.Ok());
    ASSERT_TRUE(second.HangUp());
    ASSERT_TRUE(third.HangUp());
    Peer fourth(line->ListenAddress());
    ASSERT_TRUE(fourth.Ok());
    const std::uint8_t b[] = {'b'};
    ASSERT_TRUE(SendLikeTheCourt(*line, b));
    EXPECT_EQ(fourth.Read(), "b");

    // The same with the peer the line already writes to hanging up first.
    ASSERT_TRUE(fourth.HangUp());
    Peer fifth(line->ListenAddress());
    ASSERT_TRUE(fifth.Ok());
    const std::uint8_t c[] = {'c'};
    ASSERT_TRUE(SendLikeTheCourt(*line, c));
    EXPECT_EQ(fifth.Read(), "c");
}
}  // namespace
