// Measures the port over a pseudo-terminal: throughput both ways, Open and Close times while data
// flows, and the CPU a port uses while its line is gone. Prints one line per figure.
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "devices/comm_port.h"
#include "devices/port_test_support.h"
#include "engine/engine_parts.h"
#include "support/pty_pair.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

CQxPortSettings Serial(const std::string& path) {
    CQxPortSettings s;
    s.nKind = kPortSerial;
    s.strName = path;
    s.nBaudRate = 115200;
    return s;
}

void Throughput() {
    PtyPair pty;
    CQxCommPort port;
    port.SetSettings(Serial(pty.SlavePath()));
    CThreadMessageQueue q(1000000);
    if (!port.Open()) return;
    port.SetupReadMessaging(&q);
    const std::size_t total = 8 << 20;
    std::vector<std::uint8_t> chunk(4096, 0x5A);
    auto t0 = Clock::now();
    std::thread feeder([&] {
        for (std::size_t sent = 0; sent < total; sent += chunk.size()) pty.Send(chunk);
    });
    const auto got = CollectReceived(q, total, 60s);
    feeder.join();
    std::printf("receive: %.1f MiB/s (%zu bytes)\n",
                got.size() / 1048576.0 / (Ms(Clock::now() - t0) / 1000), got.size());
    t0 = Clock::now();
    std::thread writer([&] {
        for (std::size_t sent = 0; sent < total; sent += chunk.size())
            port.Write(reinterpret_cast<const char*>(chunk.data()), static_cast<int>(chunk.size()));
    });
    const auto out = pty.Receive(total, 60s);
    writer.join();
    std::printf("send: %.1f MiB/s (%zu bytes, %llu dropped)\n",
                out.size() / 1048576.0 / (Ms(Clock::now() - t0) / 1000), out.size(),
                static_cast<unsigned long long>(port.GetDroppedBytes()));
}

void OpenAndCloseWhileDataFlows() {
    std::vector<double> opens, closes;
    for (int i = 0; i < 20; ++i) {
        PtyPair pty;
        CQxCommPort port;
        port.SetSettings(Serial(pty.SlavePath()));
        CThreadMessageQueue q(1000000);
        auto t0 = Clock::now();
        if (!port.Open()) return;
        opens.push_back(Ms(Clock::now() - t0));
        port.SetupReadMessaging(&q);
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
    std::printf("open: median %.2f ms, max %.2f ms (20 runs)\n", opens[10], opens.back());
    std::printf("close while data flows: median %.2f ms, max %.2f ms (20 runs)\n", closes[10],
                closes.back());
}

void CpuWhileLineGone() {
    auto pty = std::make_unique<PtyPair>();
    CQxCommPort port;
    port.SetSettings(Serial(pty->SlavePath()));
    port.SetStatusSink([](const std::string&) {});
    if (!port.Open()) return;
    pty.reset();
    WaitUntil([&] { return !port.IsConnected(); }, 5s);
    const double c0 = ProcessCpuSeconds();
    std::this_thread::sleep_for(5s);
    std::printf("CPU while the line is gone: %.4f s in 5 s\n", ProcessCpuSeconds() - c0);
}

}  // namespace

int main(int argc, char** argv) {
    InstallEngineParts();
    QCoreApplication app(argc, argv);
    Throughput();
    OpenAndCloseWhileDataFlows();
    CpuWhileLineGone();
    return 0;
}
