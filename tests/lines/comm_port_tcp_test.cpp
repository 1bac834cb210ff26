// CQxCommPort of the network kind: a loopback listener plays the serial device server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/comm_port.h"
#include "devices/traffic_monitor.h"
#include "lines/port_test_support.h"
#include "support/bounded_wait.h"
#include "support/pty_pair.h"
#include "support/received_bytes.h"
#include "support/tcp_peer.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

PortSettings NetworkSettings(const std::string& name) {
    PortSettings s;
    s.nKind = kPortNetwork;
    s.nPort = 3;
    s.strName = name;
    return s;
}

class TcpPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.Ok());
        port.SetSettings(NetworkSettings(server.Name()));
        port.SetStatusSink([this](const std::string& line) {
            std::lock_guard lock(mutex);
            status.push_back(line);
        });
    }
    std::vector<std::string> Status() {
        std::lock_guard lock(mutex);
        return status;
    }
    // The sink's storage outlives the port, which may report until it is closed.
    std::mutex mutex;
    std::vector<std::string> status;
    ReceivedBytes received;  // outlives the port, which may hand it bytes until it is closed
    TcpPeer server;
    CQxCommPort port;
};

TEST_F(TcpPortTest, ManyChunksArriveInOrderBothWays) {
    ASSERT_TRUE(port.Open());
    ASSERT_TRUE(server.Accept(5s));
    port.SetupReadReceiver(&received);
    EXPECT_EQ(port.GetType(), kPortNetwork);
    EXPECT_EQ(port.GetDescription(), "TCP " + server.Name());

    std::mt19937 rng(99);
    std::uniform_int_distribution<std::size_t> size(1, 1500);
    Bytes in, out;
    std::vector<Bytes> inChunks, outChunks;
    for (int i = 0; i < 300; ++i) {
        inChunks.push_back(RandomBytes(rng, size(rng)));
        in.insert(in.end(), inChunks.back().begin(), inChunks.back().end());
        outChunks.push_back(RandomBytes(rng, size(rng)));
        out.insert(out.end(), outChunks.back().begin(), outChunks.back().end());
    }
    Bytes atServer;
    // The server reads while the port writes (the port keeps its socket buffer small). EXPECT,
    // not ASSERT: the reader thread must be joined.
    std::thread reader([&] { atServer = server.Receive(out.size(), 10s); });
    for (const Bytes& a : inChunks) EXPECT_TRUE(server.Send(a));
    for (const Bytes& b : outChunks)
        EXPECT_EQ(port.Write(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size())),
                  static_cast<int>(b.size()));
    EXPECT_EQ(received.Take(in.size(), 10s), in);
    reader.join();
    EXPECT_EQ(atServer, out);
    EXPECT_EQ(port.GetDroppedBytes(), 0u);
}

TEST_F(TcpPortTest, OpenFailsWhenNothingListensOrTheNameIsBad) {
    const std::string refused = server.Name();
    server.StopListening();
    for (const std::string& name :
         {refused, std::string("127.0.0.1"), std::string("host:0"), std::string("")}) {
        port.SetSettings(NetworkSettings(name));
        BOOL opened = TRUE;
        EXPECT_TRUE(FinishesWithin(kCompletesBound, [&] { opened = port.Open(); })) << name;
        EXPECT_FALSE(opened) << name;
        EXPECT_FALSE(port.IsOpen());
    }
}

// A device server that boots after the program: with SetKeepTrying the port is open with its
// line down, says why, and reports "now open" once the server takes the connection.
TEST_F(TcpPortTest, KeepTryingOpensWhenTheServerComesLater) {
    const std::uint16_t number = server.Port();
    server.StopListening();
    port.SetKeepTrying(TRUE);
    port.SetReconnectInterval(50ms);
    // Names that can never connect still fail.
    for (const std::string& name : {std::string("127.0.0.1"), std::string("")}) {
        port.SetSettings(NetworkSettings(name));
        EXPECT_FALSE(port.Open()) << name;
    }
    port.SetSettings(NetworkSettings("127.0.0.1:" + std::to_string(number)));
    ASSERT_TRUE(port.Open());
    port.SetupReadReceiver(&received);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_FALSE(port.IsConnected());
    EXPECT_FALSE(port.GetLastOpenError().empty());
    EXPECT_EQ(port.Write("x", 1), -1);

    ASSERT_TRUE(server.Listen(number));
    ASSERT_TRUE(server.Accept(10s));
    ASSERT_TRUE(WaitUntil([&] { return port.IsConnected() == TRUE; }, 10s));
    ASSERT_TRUE(server.Send({'u', 'p'}));
    EXPECT_EQ(received.Take(2, 5s), Bytes({'u', 'p'}));
    EXPECT_EQ(port.Write("ok", -1), 2);
    EXPECT_EQ(server.Receive(2, 5s), Bytes({'o', 'k'}));
    EXPECT_TRUE(port.Close());
    EXPECT_EQ(Status(), (std::vector<std::string>{"Port 127.0.0.1:" + std::to_string(number) +
                                                  ": now open"}));
}

TEST_F(TcpPortTest, WriteToAPeerThatNeverReadsTimesOut) {
    port.SetWriteTimeout(300ms);
    ASSERT_TRUE(port.Open());
    ASSERT_TRUE(server.Accept(5s));
    server.SetReceiveBuffer(4096);
    const Bytes block(64 * 1024, 'T');
    int failedAt = -1;
    // Each write gives up after its time-out once the connection is full, so the loop ends.
    ASSERT_TRUE(FinishesWithin(kCompletesBound, [&] {
        for (int i = 0; i < 2000 && failedAt < 0; ++i) {
            const int n = port.Write(reinterpret_cast<const char*>(block.data()),
                                     static_cast<int>(block.size()));
            if (n < 0) failedAt = i;
        }
    }));
    ASSERT_GE(failedAt, 0) << "the connection never filled";
    EXPECT_GE(port.GetDroppedBytes(), block.size());
    BOOL closed = FALSE;
    EXPECT_TRUE(FinishesWithin(kCompletesBound, [&] { closed = port.Close(); }));
    EXPECT_TRUE(closed);
}

TEST_F(TcpPortTest, ReconnectsWhenTheServerComesBack) {
    ASSERT_TRUE(port.Open());
    ASSERT_TRUE(server.Accept(5s));
    port.SetupReadReceiver(&received);
    ASSERT_TRUE(server.Send({'1'}));
    EXPECT_EQ(received.Take(1, 5s), Bytes({'1'}));

    // The device server restarts: the connection and the listener go away.
    const std::uint16_t number = server.Port();
    server.CloseConnection();
    server.StopListening();
    ASSERT_TRUE(WaitUntil([&] { return !port.IsConnected(); }, 5s));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Write("x", 1), -1);

    // While the server is gone the port keeps trying (once a second) without a word: no
    // second loss, no line that seems to come back. (The CPU the retries cost is a figure of
    // bench/port_bench.)
    EXPECT_TRUE(StaysFalseFor(2s, [&] { return port.IsConnected() || Status().size() > 1; }));

    ASSERT_TRUE(server.Listen(number));
    ASSERT_TRUE(server.Accept(5s));
    ASSERT_TRUE(WaitUntil([&] { return port.IsConnected(); }, 5s));
    ASSERT_TRUE(server.Send({'2'}));
    EXPECT_EQ(received.Take(1, 5s), Bytes({'2'}));
    EXPECT_EQ(received.LineChanges(), (std::vector<bool>{false, true}));
    EXPECT_EQ(port.Write("back", -1), 4);
    EXPECT_EQ(server.Receive(4, 5s), Bytes({'b', 'a', 'c', 'k'}));

    EXPECT_TRUE(port.Close());
    const auto lines = Status();
    ASSERT_EQ(lines.size(), 2u);  // closing is no loss
    EXPECT_EQ(lines[0].rfind("Port " + server.Name() + ": line lost", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "Port " + server.Name() + ": line restored");
}

// A device server that takes a connection late: its accept queue (one place) is held by
// another client, so the system drops the program's connection request until the server
// accepts, and the request's retry (a second later) gets through.
class LateServer {
  public:
    LateServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_listen, 0) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_bOk =
            m_filler >= 0 && ::connect(m_filler, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~LateServer() {
        for (int fd : {m_conn, m_filler, m_listen})
            if (fd >= 0) ::close(fd);
    }
    bool Ok() const { return m_bOk; }
    std::string Name() const { return "127.0.0.1:" + std::to_string(m_port); }
    // True while a connection request to this server waits for an answer (SYN_SENT in
    // /proc/net/tcp: "local remote state" with addresses as hex "address:port").
    bool RequestWaits() const {
        std::ifstream table("/proc/net/tcp");
        char remote[16];
        std::snprintf(remote, sizeof remote, "0100007F:%04X", m_port);
        std::string line;
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, peer, state;
            if (fields >> slot >> local >> peer >> state && peer == remote && state == "02")
                return true;
        }
        return false;
    }
    // Takes the waiting client off the queue, then waits for the program's connection.
    bool AcceptLate(std::chrono::milliseconds timeout) {
        for (int* fd : {&m_conn, &m_conn}) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
            if (*fd >= 0) ::close(*fd);
            *fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (*fd < 0) return false;
        }
        return true;
    }
    Bytes Receive(std::size_t count) {
        Bytes out(count);
        std::size_t done = 0;
        while (done < count) {
            pollfd p{m_conn, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) break;
            const ssize_t n = ::recv(m_conn, out.data() + done, count - done, 0);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        out.resize(done);
        return out;
    }

  private:
    int m_listen = -1, m_filler = -1, m_conn = -1;
    std::uint16_t m_port = 0;
    bool m_bOk = false;
};

// All lines share one I/O thread: a TCP connection still being made must not hold up another
// line's reading.
TEST_F(TcpPortTest, AConnectionThatIsSlowToComeDoesNotHoldUpAnotherLine) {
    LateServer late;
    ASSERT_TRUE(late.Ok());
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ReceivedBytes read;
    CQxCommPort serial;
    PortSettings s;
    s.nKind = kPortSerial;
    s.strName = pty.SlavePath();
    serial.SetSettings(s);
    ASSERT_TRUE(serial.Open());
    serial.SetupReadReceiver(&read);

    port.SetSettings(NetworkSettings(late.Name()));
    std::atomic<bool> returned{false};
    BOOL opened = FALSE;
    std::thread opener([&] {
        opened = port.Open();
        returned = true;
    });
    const bool requested = WaitUntil([&] { return late.RequestWaits(); }, 10s);
    EXPECT_TRUE(requested) << "no connection request waits: nothing would be shown";
    ASSERT_TRUE(pty.Send({'r', 'e', 'a', 'd'}));
    EXPECT_EQ(read.Take(4, 5s), Bytes({'r', 'e', 'a', 'd'}));
    EXPECT_FALSE(returned) << "the connection came at once: nothing was shown";
    const bool accepted = late.AcceptLate(10s);
    opener.join();
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(opened) << port.GetLastOpenError();
    EXPECT_EQ(port.Write("late", -1), 4);
    EXPECT_EQ(late.Receive(4), Bytes({'l', 'a', 't', 'e'}));
    EXPECT_TRUE(port.Close());
    EXPECT_TRUE(serial.Close());
}

TEST_F(TcpPortTest, CloseWhileDataFlowsCompletesAndStopsTheReceiver) {
    ASSERT_TRUE(port.Open());
    ASSERT_TRUE(server.Accept(5s));
    port.SetupReadReceiver(&received);
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        const Bytes chunk(1024, 0x55);
        while (!stop && server.Send(chunk)) {
        }
    });
    ASSERT_TRUE(WaitUntil([&] { return received.Chunks() > 10; }, 5s));
    BOOL closed = FALSE;
    EXPECT_TRUE(FinishesWithin(kCompletesBound, [&] { closed = port.Close(); }));
    EXPECT_TRUE(closed);
    const std::size_t after = received.Chunks();
    EXPECT_TRUE(StaysFalseFor(200ms, [&] { return received.Chunks() != after; }))
        << "received after Close";
    stop = true;
    server.Shutdown();
    feeder.join();
}

}  // namespace
