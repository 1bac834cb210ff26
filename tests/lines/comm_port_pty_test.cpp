// CQxCommPort on real lines: pseudo-terminal pairs stand for the court controllers and
// scoreboards; the test holds the master side.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "devices/comm_port.h"
#include "devices/rtd_frame.h"
#include "devices/traffic_monitor.h"
#include "lines/port_test_support.h"
#include "platform/thread.h"
#include "support/bounded_wait.h"
#include "support/pty_pair.h"
#include "support/received_bytes.h"
#include "support/thread_count.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

PortSettings SerialSettings(const std::string& path) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = 1;
    s.strName = path;
    return s;
}

// Collects the status lines a port reports.
struct StatusLog {
    std::mutex mutex;
    std::vector<std::string> lines;
    CQxCommPort::StatusSink Sink() {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        };
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }
};

class PtyPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ok()) << "no pseudo-terminal available";
        port.SetSettings(SerialSettings(pty.SlavePath()));
        port.SetStatusSink(status.Sink());
    }
    StatusLog status;        // outlives the port, which may report until it is closed
    ReceivedBytes received;  // outlives the port, which may hand it bytes until it is closed
    PtyPair pty;
    CQxCommPort port;
};

TEST_F(PtyPortTest, ManyChunksArriveInOrderBothWays) {
    ASSERT_TRUE(port.Open());
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(port.IsConnected());
    port.SetupReadReceiver(&received);

    std::mt19937 rng(1234);
    std::uniform_int_distribution<std::size_t> size(1, 700);
    Bytes sentIn;
    for (int i = 0; i < 300; ++i) {
        const Bytes chunk = RandomBytes(rng, size(rng));
        ASSERT_TRUE(pty.Send(chunk));
        sentIn.insert(sentIn.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(received.Take(sentIn.size(), 10s), sentIn);
    EXPECT_GT(received.Chunks(), 1u);

    // The other way, writes of random sizes from two threads at once, each block whole.
    Bytes sentOut[2];
    std::thread writers[2];
    for (int t = 0; t < 2; ++t) {
        writers[t] = std::thread([&, t] {
            std::mt19937 r(static_cast<unsigned>(77 + t));
            for (int i = 0; i < 100; ++i) {
                Bytes chunk(size(r), static_cast<std::uint8_t>('a' + t));
                chunk.back() = '\n';
                ASSERT_EQ(port.Write(reinterpret_cast<const char*>(chunk.data()),
                                     static_cast<int>(chunk.size())),
                          static_cast<int>(chunk.size()));
                sentOut[t].insert(sentOut[t].end(), chunk.begin(), chunk.end());
            }
        });
    }
    for (auto& w : writers) w.join();
    const Bytes got = pty.Receive(sentOut[0].size() + sentOut[1].size(), 10s);
    ASSERT_EQ(got.size(), sentOut[0].size() + sentOut[1].size());
    // Split by writer: each one's bytes arrive in its order, blocks never interleaved.
    Bytes per[2];
    std::size_t start = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != '\n') continue;
        const int t = got[start] - 'a';
        ASSERT_TRUE(t == 0 || t == 1);
        for (std::size_t j = start; j < i; ++j) ASSERT_EQ(got[j], got[start]);
        per[t].insert(per[t].end(), got.begin() + static_cast<long>(start),
                      got.begin() + static_cast<long>(i) + 1);
        start = i + 1;
    }
    EXPECT_EQ(per[0], sentOut[0]);
    EXPECT_EQ(per[1], sentOut[1]);
    EXPECT_EQ(port.GetDroppedBytes(), 0u);

    // The monitor saw both directions.
    const auto monitor = port.GetMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->TotalBytes(TrafficDirection::kReceived), sentIn.size());
    EXPECT_EQ(monitor->TotalBytes(TrafficDirection::kSent), got.size());
}

TEST_F(PtyPortTest, WriteOfWholeTextAndEmptyWrites) {
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(port.Write("SCORE 15-30", -1), 11);
    EXPECT_EQ(port.Write("", -1), 0);
    EXPECT_EQ(port.Write(nullptr, 3), -1);
    EXPECT_EQ(port.Write("x", -2), -1);
    EXPECT_EQ(pty.Receive(11, 5s), Bytes({'S', 'C', 'O', 'R', 'E', ' ', '1', '5', '-', '3', '0'}));
}

TEST_F(PtyPortTest, LineSettingsAreApplied) {
    struct Case {
        int baud, dataBits, parity, stopBits, flow;
        speed_t speed;
    };
    const Case cases[] = {
        {9600, 8, kParityNone, 1, kFlowNone, B9600},
        {19200, 7, kParityEven, 2, kFlowHardware, B19200},
        {115200, 8, kParityOdd, 1, kFlowSoftware, B115200},
        {4800, 7, kParityMark, 1, kFlowNone, B4800},
        {38400, 6, kParitySpace, 2, kFlowNone, B38400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        PortSettings s = SerialSettings(pty.SlavePath());
        s.nBaudRate = c.baud;
        s.nDataBits = c.dataBits;
        s.nParity = c.parity;
        s.nStopBits = c.stopBits;
        s.nFlowControl = c.flow;
        port.SetSettings(s);
        ASSERT_TRUE(port.Open());
        termios tio{};
        ASSERT_EQ(tcgetattr(pty.Slave(), &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
        EXPECT_EQ(cfgetispeed(&tio), c.speed);
        // A pseudo-terminal always carries 8 bits without parity (the kernel resets CSIZE and
        // PARENB); the mapping of data bits and parity is checked in serial_line_settings_test.
        // What parity kind was asked for still shows in PARODD and CMSPAR.
        EXPECT_EQ((tio.c_cflag & PARODD) != 0, c.parity == kParityOdd || c.parity == kParityMark);
        EXPECT_EQ((tio.c_cflag & CMSPAR) != 0, c.parity == kParityMark || c.parity == kParitySpace);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.stopBits == 2);
        EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.flow == kFlowHardware);
        EXPECT_EQ((tio.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.flow == kFlowSoftware);
        // Raw line: no echo, no line editing, no translation of CR/LF.
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(tio.c_iflag & (ICRNL | INLCR), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        EXPECT_TRUE(port.Close());
    }
}

TEST_F(PtyPortTest, OpenFailsForMissingDeviceOrBadSettings) {
    std::vector<PortSettings> bad;
    bad.push_back(SerialSettings("/dev/zelten-no-such-device"));
    bad.push_back(SerialSettings(""));
    for (auto change :
         {+[](PortSettings& s) { s.nBaudRate = 0; }, +[](PortSettings& s) { s.nDataBits = 9; },
          +[](PortSettings& s) { s.nParity = 7; }, +[](PortSettings& s) { s.nStopBits = 3; },
          +[](PortSettings& s) { s.nFlowControl = -1; },
          +[](PortSettings& s) { s.nKind = kPortNone; }}) {
        PortSettings s = SerialSettings(pty.SlavePath());
        change(s);
        bad.push_back(s);
    }
    for (const PortSettings& s : bad) {
        port.SetSettings(s);
        EXPECT_FALSE(port.Open()) << s.strName << " " << s.nBaudRate;
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.Write("x", 1), -1);
    }
    // The failure is noted in the monitor for the technician.
    ASSERT_NE(port.GetMonitor(), nullptr);
    EXPECT_EQ(port.GetMonitor()->Snapshot().back().direction, TrafficDirection::kStatus);
}

TEST_F(PtyPortTest, ALineWithoutAThreadOrADescriptorIsAFailedOpenWithItsReason) {
    const std::size_t stack = EngineThreadStack();
    SetEngineThreadStack(1024);  // below the least stack the system gives a thread
    const BOOL opened = port.Open();
    SetEngineThreadStack(stack);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.GetLastOpenError(), "no thread could be started for the line");

    // Every descriptor taken (a lower limit than the process already uses).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 3;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    const BOOL openedWithoutDescriptors = port.Open();
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(openedWithoutDescriptors);
    EXPECT_EQ(port.GetLastOpenError().rfind("no free file descriptor", 0), 0u)
        << port.GetLastOpenError();

    ASSERT_TRUE(port.Open());
    port.SetupReadReceiver(&received);
    ASSERT_TRUE(pty.Send({'o', 'k'}));
    EXPECT_EQ(received.Take(2, 5s), Bytes({'o', 'k'}));
}

TEST_F(PtyPortTest, OpenTwiceFailsAndCloseTwiceIsHarmless) {
    ASSERT_TRUE(port.Open());
    EXPECT_FALSE(port.Open());
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(port.Close());
    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.IsConnected());
    // A closed port can be opened again; a copy of an open port is closed.
    ASSERT_TRUE(port.Open());
    CQxCommPort copy(port);
    EXPECT_FALSE(copy.IsOpen());
    EXPECT_EQ(copy.GetSettings(), port.GetSettings());
}

TEST_F(PtyPortTest, WriteToALineThatNeverDrainsTimesOutAndCountsTheLoss) {
    port.SetWriteTimeout(300ms);
    ASSERT_TRUE(port.Open());
    const Bytes block(4096, 'Z');
    int failed = -1;
    // The master never reads: the line fills, then a write must give up, which ends the loop.
    ASSERT_TRUE(FinishesWithin(kCompletesBound, [&] {
        for (int i = 0; i < 2000 && failed < 0; ++i)
            if (port.Write(reinterpret_cast<const char*>(block.data()), 4096) < 0) failed = i;
    }));
    ASSERT_GE(failed, 0) << "the line never filled";
    EXPECT_GE(port.GetDroppedBytes(), 4096u);
    // Keyed writes too: they give up after the time-out and are counted.
    const std::uint64_t before = port.GetDroppedBytes();
    int keyed = 0;
    EXPECT_TRUE(FinishesWithin(kCompletesBound, [&] {
        keyed = port.WriteLatest(5, reinterpret_cast<const char*>(block.data()), 4096);
    }));
    EXPECT_EQ(keyed, -1);
    EXPECT_EQ(port.GetDroppedBytes(), before + 4096);
    // Close discards what waits instead of waiting for the line.
    BOOL closed = FALSE;
    EXPECT_TRUE(FinishesWithin(kCompletesBound, [&] { closed = port.Close(); }));
    EXPECT_TRUE(closed);
}

TEST_F(PtyPortTest, CloseReleasesAWriterWaitingForRoom) {
    // Far longer than the bound below: a writer released by Close, not by its time-out.
    port.SetWriteTimeout(120s);
    ASSERT_TRUE(port.Open());
    using Clock = std::chrono::steady_clock;
    std::atomic<Clock::rep> writeStarted{0};  // of the write in progress; 0 between writes
    std::atomic<int> last{0};
    std::thread writer([&] {
        const Bytes block(4096, 'W');
        for (;;) {
            writeStarted = Clock::now().time_since_epoch().count();
            const int n = port.Write(reinterpret_cast<const char*>(block.data()), 4096);
            writeStarted = 0;
            last = n;
            if (n < 0) break;
        }
    });
    // The line is full once a write has been waiting for room for a while (one with room
    // returns at once).
    const bool waiting = WaitUntil(
        [&] {
            const Clock::rep started = writeStarted;
            return started != 0 &&
                   Clock::now() - Clock::time_point(Clock::duration(started)) > 200ms;
        },
        30s);
    EXPECT_TRUE(waiting) << "the writer never had to wait";
    BOOL closed = FALSE;
    EXPECT_TRUE(FinishesWithin(kCompletesBound, [&] {
        closed = port.Close();
        writer.join();
    })) << "the writer sat out its time-out";
    EXPECT_TRUE(closed);
    EXPECT_EQ(last.load(), -1);
}

TEST_F(PtyPortTest, NewerPicturesReplaceWaitingOnes) {
    ASSERT_TRUE(port.Open());
    const int kPictures = 60;
    auto picture = [](int i) {
        Bytes text(4100, static_cast<std::uint8_t>('A' + i % 26));
        text[0] = static_cast<std::uint8_t>(i);
        return text;
    };
    // The scoreboard reads nothing while the pictures come: the line is slower than the redraw.
    for (int i = 0; i < kPictures; ++i) {
        const Bytes text = picture(i);
        ASSERT_EQ(port.ERTDSendData(1, text.data(), static_cast<int>(text.size()), 2, 1, 0), 4100);
    }
    CRtdFrameReader reader;
    std::vector<int> seen;
    for (;;) {
        const Bytes got = pty.Receive(1 << 20, 1s);
        if (got.empty()) break;
        for (const auto& f : reader.Feed(got)) {
            ASSERT_EQ(f.address, 1);
            ASSERT_EQ(f.command, kRtdCmdPicture);
            ASSERT_EQ(f.text, picture(f.text[0]));
            seen.push_back(f.text[0]);
        }
    }
    EXPECT_EQ(reader.Skipped(), 0u);  // only whole frames on the line
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), kPictures - 1);  // the newest always arrives
    EXPECT_LT(seen.size(), static_cast<std::size_t>(kPictures));
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
    EXPECT_GT(port.GetReplacedBytes(), 0u);
    EXPECT_EQ(port.GetDroppedBytes(), 0u);
}

TEST_F(PtyPortTest, PictureFrameOnTheWireIsByteExact) {
    ASSERT_TRUE(port.Open());
    const std::uint8_t text[] = {'H', 'E', 'L', 'L', 'O'};
    EXPECT_EQ(port.ERTDSendData(1, text, 5, 2, 1, 0), 5);
    EXPECT_EQ(pty.Receive(13, 5s),
              Bytes({0x02, 0x01, 0x02, 0x00, 0x05, 'H', 'E', 'L', 'L', 'O', 0x03, 0x67, 0x2C}));
    EXPECT_EQ(port.ERTDSendData(256, text, 5, 2, 1, 0), -1);
    const Bytes tooLong(kRtdMaxText + 1, ' ');
    EXPECT_EQ(port.ERTDSendData(1, tooLong.data(), static_cast<int>(tooLong.size()), 2, 1, 0), -1);
}

TEST_F(PtyPortTest, WriteLatestKeepsOnlyTheNewestOfAKey) {
    ASSERT_TRUE(port.Open());
    // Hold the line: more than the pty and the device window take, so that the rest and every
    // later write wait in the port's queue while the master reads nothing.
    const Bytes filler(130000, '.');
    ASSERT_EQ(port.Write(reinterpret_cast<const char*>(filler.data()), 130000), 130000);
    EXPECT_EQ(port.WriteLatest(7, "old-7", 5), 5);
    EXPECT_EQ(port.WriteLatest(8, "keep-8", 6), 6);
    EXPECT_EQ(port.WriteLatest(7, "new-7", 5), 5);
    EXPECT_EQ(port.GetReplacedBytes(), 5u);
    const Bytes got = pty.Receive(130000 + 11, 10s);
    ASSERT_EQ(got.size(), 130000u + 11);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 130000), filler);
    // The replaced block left its place; the order of the others holds.
    EXPECT_EQ(std::string(got.begin() + 130000, got.end()), "keep-8new-7");
    EXPECT_EQ(port.GetDroppedBytes(), 0u);
}

TEST_F(PtyPortTest, CloseWhileDataFlowsCompletesAndStopsTheReceiver) {
    ASSERT_TRUE(port.Open());
    port.SetupReadReceiver(&received);
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        const Bytes chunk(512, 0x55);
        while (!stop) pty.Send(chunk);
    });
    std::thread writer([&] {
        const Bytes chunk(512, 0xAA);
        while (!stop) port.Write(reinterpret_cast<const char*>(chunk.data()), 512);
    });
    ASSERT_TRUE(WaitUntil([&] { return received.Chunks() > 10; }, 5s));
    BOOL closed = FALSE;
    EXPECT_TRUE(FinishesWithin(kCompletesBound, [&] { closed = port.Close(); }));
    EXPECT_TRUE(closed);
    const std::size_t after = received.Chunks();
    EXPECT_TRUE(StaysFalseFor(200ms, [&] { return received.Chunks() != after; }))
        << "received after Close";
    stop = true;
    writer.join();
    feeder.join();
}

TEST_F(PtyPortTest, SetupReadReceiverWithNullStopsTheCalls) {
    ASSERT_TRUE(port.Open());
    port.SetupReadReceiver(&received);
    ASSERT_TRUE(pty.Send({1, 2, 3}));
    EXPECT_EQ(received.Take(3, 5s), Bytes({1, 2, 3}));
    port.SetupReadReceiver(nullptr);
    ASSERT_TRUE(pty.Send({4, 5, 6}));
    ASSERT_TRUE(WaitUntil(
        [&] { return port.GetMonitor()->TotalBytes(TrafficDirection::kReceived) == 6; }, 5s));
    EXPECT_EQ(received.TotalBytes(), 3u);
}

// Every open line lives on the one line thread: it comes with the first line, ends with the last
// and comes again with the next.
TEST(PtyPort, EightOpenLinesShareOneThreadThatEndsWithTheLast) {
    constexpr int kLines = 8;
    std::vector<std::unique_ptr<ReceivedBytes>> received;  // outlive the ports
    std::vector<std::unique_ptr<PtyPair>> ptys;
    std::vector<std::unique_ptr<CQxCommPort>> ports;
    RunAThreadToItsEnd();
    const std::size_t before = ThreadCount();
    for (int i = 0; i < kLines; ++i) {
        ptys.push_back(std::make_unique<PtyPair>());
        ASSERT_TRUE(ptys.back()->Ok());
        ports.push_back(std::make_unique<CQxCommPort>());
        ports.back()->SetSettings(SerialSettings(ptys.back()->SlavePath()));
        ASSERT_TRUE(ports.back()->Open()) << ports.back()->GetLastOpenError();
        received.push_back(std::make_unique<ReceivedBytes>());
        ports.back()->SetupReadReceiver(received.back().get());
    }
    EXPECT_EQ(ThreadCount(), before + 1);
    // Each line carries its own data both ways.
    for (int i = 0; i < kLines; ++i) {
        const auto b = static_cast<std::uint8_t>('0' + i);
        ASSERT_TRUE(ptys[i]->Send({b, b}));
        const char out[] = {'w', static_cast<char>(b)};
        EXPECT_EQ(ports[i]->Write(out, 2), 2);
    }
    for (int i = 0; i < kLines; ++i) {
        const auto b = static_cast<std::uint8_t>('0' + i);
        EXPECT_EQ(received[i]->Take(2, 5s), Bytes({b, b})) << i;
        EXPECT_EQ(ptys[i]->Receive(2, 5s), Bytes({'w', b})) << i;
    }
    for (auto& port : ports) EXPECT_TRUE(port->Close());
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == before; }, 5s))
        << "the line thread outlived the last line";
    ASSERT_TRUE(ports[0]->Open());
    EXPECT_EQ(ThreadCount(), before + 1);
    ports[0]->SetupReadReceiver(received[0].get());
    ASSERT_TRUE(ptys[0]->Send({'a', 'g', 'a', 'i', 'n'}));
    EXPECT_EQ(received[0]->Take(5, 5s), Bytes({'a', 'g', 'a', 'i', 'n'}));
    EXPECT_TRUE(ports[0]->Close());
}

// Holds the line thread inside its first call until the test lets it go.
class HoldingReceiver : public IPortReceiver {
  public:
    void OnReceived(const std::uint8_t*, std::size_t) override {
        if (m_bHeld.exchange(true)) return;
        m_entered.set_value();
        m_release.wait_for(kCompletesBound);  // bounded: a failing test must still end
    }
    void OnLineChanged(bool) override {}
    bool WaitEntered() {
        return m_entered.get_future().wait_for(kCompletesBound) == std::future_status::ready;
    }
    void Release() { m_releaser.set_value(); }

  private:
    std::atomic<bool> m_bHeld{false};
    std::promise<void> m_entered;
    std::promise<void> m_releaser;
    std::shared_future<void> m_release = m_releaser.get_future().share();
};

// A picture goes from the writer's thread straight to the board's line: it needs no free line
// thread (here one line's receiver holds it).
TEST(PtyPort, APictureReachesItsLineWhileTheLineThreadIsHeld) {
    PtyPair court, board;
    ASSERT_TRUE(court.Ok() && board.Ok());
    CQxCommPort input, output;
    input.SetSettings(SerialSettings(court.SlavePath()));
    output.SetSettings(SerialSettings(board.SlavePath()));
    ASSERT_TRUE(input.Open());
    ASSERT_TRUE(output.Open());
    HoldingReceiver receiver;
    input.SetupReadReceiver(&receiver);
    ASSERT_TRUE(court.Send({'p'}));
    ASSERT_TRUE(receiver.WaitEntered());
    const std::uint8_t text[] = {'H', 'E', 'L', 'L', 'O'};
    EXPECT_EQ(output.ERTDSendData(1, text, 5, 2, 1, 0), 5);
    EXPECT_EQ(board.Receive(13, 5s),
              Bytes({0x02, 0x01, 0x02, 0x00, 0x05, 'H', 'E', 'L', 'L', 'O', 0x03, 0x67, 0x2C}));
    receiver.Release();
    EXPECT_TRUE(output.Close());
    EXPECT_TRUE(input.Close());
}

// A picture larger than what the pseudo-terminal takes while the board reads nothing (about
// 15 KiB): its first part goes to the line at once, the rest waits and must follow whole,
// never replaced by a newer picture (the board would get a torn frame); newer pictures that
// wait still replace each other.
TEST_F(PtyPortTest, APictureTheLineTookInPartFollowsWhole) {
    ASSERT_TRUE(port.Open());
    auto pattern = [](std::size_t n, std::uint8_t seed) {
        Bytes v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7 % 251);
        return v;
    };
    const Bytes first = pattern(60000, 1), second = pattern(3000, 2), third = pattern(3000, 3);
    auto send = [&](const Bytes& b) {
        return port.WriteLatest(4, reinterpret_cast<const char*>(b.data()),
                                static_cast<int>(b.size()));
    };
    EXPECT_EQ(send(first), 60000);
    EXPECT_EQ(send(second), 3000);
    EXPECT_EQ(send(third), 3000);
    EXPECT_EQ(port.Write("end", -1), 3);
    // Only the waiting second picture was replaced.
    EXPECT_EQ(port.GetReplacedBytes(), 3000u);
    // The first part did go out at once: the first bytes sent are a part of the first picture.
    const auto entries = port.GetMonitor()->Snapshot();
    const auto sent = std::find_if(entries.begin(), entries.end(), [](const TrafficEntry& e) {
        return e.direction == TrafficDirection::kSent;
    });
    ASSERT_NE(sent, entries.end());
    EXPECT_GT(sent->bytes.size(), 0u);
    EXPECT_LT(sent->bytes.size(), first.size());
    Bytes want = first;
    want.insert(want.end(), third.begin(), third.end());
    want.insert(want.end(), {'e', 'n', 'd'});
    EXPECT_EQ(pty.Receive(want.size(), 10s), want);
    EXPECT_TRUE(pty.Receive(1, 200ms).empty());
    EXPECT_EQ(port.GetDroppedBytes(), 0u);
}

// A udev-style name (a symbolic link) that follows the adapter: pulled out, the line is gone;
// plugged in again, the link points at the new device and the port carries data again.
TEST(PtyPortReconnect, ReopensThroughTheLinkAfterTheDeviceComesBack) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelten-pty-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path link = dir / "ttyCOURT1";
    auto pointLink = [&](const std::string& target) {
        const std::filesystem::path tmp = dir / "link.tmp";
        std::filesystem::remove(tmp);
        std::filesystem::create_symlink(target, tmp);
        std::filesystem::rename(tmp, link);  // atomic, as udev does
    };

    auto first = std::make_unique<PtyPair>();
    ASSERT_TRUE(first->Ok());
    pointLink(first->SlavePath());

    StatusLog status;
    ReceivedBytes received;
    CQxCommPort port;
    port.SetSettings(SerialSettings(link.string()));
    port.SetStatusSink(status.Sink());
    ASSERT_TRUE(port.Open());
    port.SetupReadReceiver(&received);
    ASSERT_TRUE(first->Send({'u', 'p'}));
    EXPECT_EQ(received.Take(2, 5s), Bytes({'u', 'p'}));

    // Pulled: the far side goes away and the device node with it.
    first.reset();
    std::filesystem::remove(link);
    ASSERT_TRUE(WaitUntil([&] { return !port.IsConnected(); }, 5s));
    EXPECT_TRUE(port.IsOpen()) << "the owner's open stands while the line is down";
    EXPECT_EQ(port.Write("lost", -1), -1);
    EXPECT_GE(port.GetDroppedBytes(), 4u);

    // While the device is gone the port keeps trying without a word: no second loss, no line
    // that seems to come back. (The CPU the retries cost is a figure of bench/port_bench.)
    EXPECT_TRUE(StaysFalseFor(2s, [&] { return port.IsConnected() || status.Lines().size() > 1; }));

    // Plugged in again.
    PtyPair second;
    ASSERT_TRUE(second.Ok());
    pointLink(second.SlavePath());
    ASSERT_TRUE(WaitUntil([&] { return port.IsConnected(); }, 5s));
    ASSERT_TRUE(second.Send({'b', 'a', 'c', 'k'}));
    EXPECT_EQ(received.Take(4, 5s), Bytes({'b', 'a', 'c', 'k'}));
    EXPECT_EQ(received.LineChanges(), (std::vector<bool>{false, true}));
    EXPECT_EQ(port.Write("again", -1), 5);
    EXPECT_EQ(second.Receive(5, 5s), Bytes({'a', 'g', 'a', 'i', 'n'}));

    const auto lines = status.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Port " + link.string() + ": line lost", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "Port " + link.string() + ": line restored");

    EXPECT_TRUE(port.Close());
    std::filesystem::remove_all(dir);
}

// The far side of a pseudo-terminal closes while the device node stays (another holder keeps
// the slave open): the hang-up must be seen as a loss, not read over and over.
// (That it costs no CPU while it lasts is a figure of bench/port_bench.)
TEST_F(PtyPortTest, HangUpOfTheFarSideIsOneLossAndNoReopen) {
    ASSERT_TRUE(port.Open());
    pty.CloseMaster();
    ASSERT_TRUE(WaitUntil([&] { return !port.IsConnected(); }, 5s));
    // No reopen of the hung-up line that would flap every second.
    EXPECT_TRUE(StaysFalseFor(2s, [&] { return port.IsConnected() || status.Lines().size() > 1; }));
    EXPECT_TRUE(port.IsOpen());
    const auto lines = status.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("line lost"), std::string::npos) << lines[0];
    BOOL closed = FALSE;
    EXPECT_TRUE(FinishesWithin(kCompletesBound, [&] { closed = port.Close(); }));
    EXPECT_TRUE(closed);
}

}  // namespace
