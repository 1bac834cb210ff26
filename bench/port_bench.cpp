// Measures the port over a pseudo-terminal and a TCP connection: throughput both ways, the time
// from a picture's write to its first byte at the far end, Open and Close times while data flows,
// a Close that releases a writer waiting for room, an Open that a TCP peer refuses, the threads
// that eight open lines add, and the CPU a port uses while its line is gone, hung up or its
// server gone.
// Prints one line per figure, or one JSON object with --json (bench/run-all).
#include <sys/resource.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/comm_port.h"
#include "engine/engine_parts.h"
#include "support/pty_pair.h"
#include "support/received_bytes.h"
#include "support/tcp_peer.h"
#include "support/thread_count.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Polls the condition every 10 ms until it holds or the time-out passed.
bool WaitUntil(const std::function<bool()>& condition, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Counts what a line hands on and keeps nothing: the reader of the open and close figures, which
// must cost the line's thread no more than an input's decode does.
class CountingReceiver : public IPortReceiver {
  public:
    void OnReceived(const std::uint8_t*, std::size_t) override { ++m_nChunks; }
    void OnLineChanged(bool) override {}
    std::size_t Chunks() const { return m_nChunks.load(); }

  private:
    std::atomic<std::size_t> m_nChunks{0};
};

// User plus system CPU time of the whole process, in seconds: what a port costs while it has
// nothing to do.
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Every figure by its JSON name, with the line that says it in words.
// With --json the lines go to standard error and the object to standard output.
std::map<std::string, double> g_figures;
bool g_json = false;
void Figure(const std::string& key, double value, const char* format) {
    g_figures[key] = value;
    std::FILE* out = g_json ? stderr : stdout;
    std::fprintf(out, format, value);
    std::fputc('\n', out);
}

PortSettings Serial(const std::string& path) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.strName = path;
    s.nBaudRate = 115200;
    return s;
}

void Throughput() {
    const std::size_t total = 8 << 20;
    ReceivedBytes received(total);  // outlives the port
    PtyPair pty;
    CQxCommPort port;
    port.SetSettings(Serial(pty.SlavePath()));
    if (!port.Open()) return;
    port.SetupReadReceiver(&received);
    std::vector<std::uint8_t> chunk(4096, 0x5A);
    auto t0 = Clock::now();
    std::thread feeder([&] {
        for (std::size_t sent = 0; sent < total; sent += chunk.size()) pty.Send(chunk);
    });
    const auto got = received.Take(total, 60s);
    feeder.join();
    Figure("receive_mib_s", got.size() / 1048576.0 / (Ms(Clock::now() - t0) / 1000),
           "receive: %.1f MiB/s");
    t0 = Clock::now();
    std::thread writer([&] {
        for (std::size_t sent = 0; sent < total; sent += chunk.size())
            port.Write(reinterpret_cast<const char*>(chunk.data()), static_cast<int>(chunk.size()));
    });
    const auto out = pty.Receive(total, 60s);
    writer.join();
    Figure("send_mib_s", out.size() / 1048576.0 / (Ms(Clock::now() - t0) / 1000),
           "send: %.1f MiB/s");
    Figure("send_dropped_bytes", static_cast<double>(port.GetDroppedBytes()),
           "send: %.0f bytes dropped");
}

// Percentile (0..1) of sorted values.
double At(const std::vector<double>& sorted, double p) {
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
}

// A picture's write (ERTDSendData) until its first byte can be read at the far end, one picture
// at a time (each read whole before the next), on an idle line. `receive` reads the frame's
// bytes and returns once the first has come, reading the rest after.
void WriteLatency(const char* name, CQxCommPort& port,
                  const std::function<bool(std::size_t, Clock::time_point*)>& receive) {
    const std::vector<std::uint8_t> text(64, 'S');
    const std::size_t frame = text.size() + 8;
    std::vector<double> us;
    for (int i = 0; i < 2000; ++i) {
        const auto t0 = Clock::now();
        if (port.ERTDSendData(1, text.data(), static_cast<int>(text.size()), 2, 1, 0) < 0) return;
        Clock::time_point first;
        if (!receive(frame, &first)) return;
        us.push_back(std::chrono::duration<double, std::micro>(first - t0).count());
    }
    std::sort(us.begin(), us.end());
    Figure(
        std::string(name) + "_write_first_byte_us_median", At(us, 0.5),
        (std::string(name) + ": write to the first byte at the far end: median %.1f us").c_str());
    Figure(std::string(name) + "_write_first_byte_us_p99", At(us, 0.99),
           (std::string(name) + ": write to the first byte at the far end: p99 %.1f us").c_str());
}

void WriteLatencies() {
    {
        PtyPair pty;
        CQxCommPort port;
        port.SetSettings(Serial(pty.SlavePath()));
        if (!port.Open()) return;
        WriteLatency("pty", port, [&](std::size_t n, Clock::time_point* pFirst) {
            auto got = pty.Receive(1, 5s);
            *pFirst = Clock::now();
            if (got.size() != 1) return false;
            return pty.Receive(n - 1, 5s).size() == n - 1;
        });
    }
    {
        TcpPeer server;
        PortSettings s;
        s.nKind = kPortNetwork;
        s.strName = server.Name();
        CQxCommPort port;
        port.SetSettings(s);
        if (!port.Open() || !server.Accept(5s)) return;
        WriteLatency("tcp", port, [&](std::size_t n, Clock::time_point* pFirst) {
            auto got = server.Receive(1, 5s);
            *pFirst = Clock::now();
            if (got.size() != 1) return false;
            return server.Receive(n - 1, 5s).size() == n - 1;
        });
    }
}

// The threads that eight open lines add to the process.
void ThreadsForEightLines() {
    std::vector<std::unique_ptr<PtyPair>> ptys;
    std::vector<std::unique_ptr<CQxCommPort>> ports;
    const std::size_t before = ThreadCount();
    for (int i = 0; i < 8; ++i) {
        ptys.push_back(std::make_unique<PtyPair>());
        ports.push_back(std::make_unique<CQxCommPort>());
        ports.back()->SetSettings(Serial(ptys.back()->SlavePath()));
        if (!ports.back()->Open()) return;
    }
    Figure("threads_for_8_lines", static_cast<double>(ThreadCount() - before),
           "threads that 8 open lines add: %.0f");
}

void OpenAndCloseWhileDataFlows() {
    std::vector<double> opens, closes;
    for (int i = 0; i < 20; ++i) {
        CountingReceiver received;  // outlives the port
        PtyPair pty;
        CQxCommPort port;
        port.SetSettings(Serial(pty.SlavePath()));
        auto t0 = Clock::now();
        if (!port.Open()) return;
        opens.push_back(Ms(Clock::now() - t0));
        port.SetupReadReceiver(&received);
        std::atomic<bool> stop{false};
        std::thread feeder([&] {
            const std::vector<std::uint8_t> c(512, 1);
            while (!stop) pty.Send(c);
        });
        std::thread writer([&] {
            const std::vector<char> c(512, 2);
            while (!stop) port.Write(c.data(), 512);
        });
        std::this_thread::sleep_for(100ms);
        t0 = Clock::now();
        port.Close();
        closes.push_back(Ms(Clock::now() - t0));
        stop = true;
        writer.join();
        feeder.join();
    }
    std::sort(opens.begin(), opens.end());
    std::sort(closes.begin(), closes.end());
    Figure("open_ms_median", opens[10], "open: median %.2f ms (20 runs)");
    Figure("open_ms_max", opens.back(), "open: max %.2f ms (20 runs)");
    Figure("close_ms_median", closes[10], "close while data flows: median %.2f ms (20 runs)");
    Figure("close_ms_max", closes.back(), "close while data flows: max %.2f ms (20 runs)");
}

// The CPU of the whole process in 5 s while the port's line stays down.
double IdleCpu() {
    const double c0 = ProcessCpuSeconds();
    std::this_thread::sleep_for(5s);
    return ProcessCpuSeconds() - c0;
}

void CpuWhileLineGone() {
    {
        // The adapter pulled: the device is gone and is tried again once a second.
        auto pty = std::make_unique<PtyPair>();
        CQxCommPort port;
        port.SetSettings(Serial(pty->SlavePath()));
        port.SetStatusSink([](const std::string&) {});
        if (!port.Open()) return;
        pty.reset();
        WaitUntil([&] { return !port.IsConnected(); }, 5s);
        Figure("cpu_s_line_gone", IdleCpu(), "CPU while the line is gone: %.4f s in 5 s");
    }
    {
        // The far side hung up while the device node stays: a loss, not a busy loop.
        PtyPair pty;
        CQxCommPort port;
        port.SetSettings(Serial(pty.SlavePath()));
        port.SetStatusSink([](const std::string&) {});
        if (!port.Open()) return;
        pty.CloseMaster();
        WaitUntil([&] { return !port.IsConnected(); }, 5s);
        Figure("cpu_s_hung_up", IdleCpu(), "CPU while the far side is hung up: %.4f s in 5 s");
    }
    {
        // The device server restarts: no connection, no listener, tried again once a second.
        TcpPeer server;
        CQxCommPort port;
        PortSettings s;
        s.nKind = kPortNetwork;
        s.strName = server.Name();
        port.SetSettings(s);
        port.SetStatusSink([](const std::string&) {});
        if (!port.Open() || !server.Accept(5s)) return;
        server.CloseConnection();
        server.StopListening();
        WaitUntil([&] { return !port.IsConnected(); }, 5s);
        Figure("cpu_s_server_gone", IdleCpu(), "CPU while the server is gone: %.4f s in 5 s");
    }
}

// A writer waits for room on a line that never drains (write time-out far away); Close must
// release it.
void CloseReleasingAWriter() {
    PtyPair pty;
    CQxCommPort port;
    port.SetSettings(Serial(pty.SlavePath()));
    port.SetWriteTimeout(120s);
    if (!port.Open()) return;
    std::thread writer([&] {
        const std::vector<char> block(4096, 'W');
        while (port.Write(block.data(), 4096) >= 0) {
        }
    });
    std::this_thread::sleep_for(500ms);  // the line fills and the writer waits
    const auto t0 = Clock::now();
    port.Close();
    writer.join();
    Figure("close_release_writer_ms", Ms(Clock::now() - t0),
           "close releasing a waiting writer: %.2f ms");
}

void TcpOpenAndClose() {
    {
        TcpPeer server;
        PortSettings s;
        s.nKind = kPortNetwork;
        s.strName = server.Name();
        server.StopListening();
        CQxCommPort port;
        port.SetSettings(s);
        const auto t0 = Clock::now();
        port.Open();
        Figure("tcp_refused_open_ms", Ms(Clock::now() - t0), "open refused by the peer: %.2f ms");
    }
    std::vector<double> closes;
    for (int i = 0; i < 20; ++i) {
        CountingReceiver received;  // outlives the port
        TcpPeer server;
        PortSettings s;
        s.nKind = kPortNetwork;
        s.strName = server.Name();
        CQxCommPort port;
        port.SetSettings(s);
        if (!port.Open() || !server.Accept(5s)) return;
        port.SetupReadReceiver(&received);
        std::atomic<bool> stop{false};
        std::thread feeder([&] {
            const std::vector<std::uint8_t> chunk(1024, 0x55);
            while (!stop && server.Send(chunk)) {
            }
        });
        WaitUntil([&] { return received.Chunks() > 10; }, 5s);
        const auto t0 = Clock::now();
        port.Close();
        closes.push_back(Ms(Clock::now() - t0));
        stop = true;
        server.Shutdown();
        feeder.join();
    }
    std::sort(closes.begin(), closes.end());
    Figure("tcp_close_ms_median", closes[10], "TCP close while data flows: median %.2f ms");
    Figure("tcp_close_ms_max", closes.back(), "TCP close while data flows: max %.2f ms");
}

}  // namespace

int main(int argc, char** argv) {
    InstallEngineParts();
    QCoreApplication app(argc, argv);
    g_json = argc > 1 && std::strcmp(argv[1], "--json") == 0;
    Throughput();
    WriteLatencies();
    ThreadsForEightLines();
    OpenAndCloseWhileDataFlows();
    CloseReleasingAWriter();
    TcpOpenAndClose();
    CpuWhileLineGone();
    if (g_json) {
        std::string out = "{";
        for (const auto& [key, value] : g_figures) {
            if (out.size() > 1) out += ", ";
            out += "\"" + key + "\": " + std::to_string(value);
        }
        std::printf("%s}\n", out.c_str());
    }
    return 0;
}
