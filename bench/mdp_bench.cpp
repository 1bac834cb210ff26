// The driver library's costs: converting a console frame (once per received frame), building
// the frames of a digit text, and one standard pass's calls over a real line (a pseudo-terminal
// drained by a reader thread). A standard pass runs once a second per output; its frames (690
// bytes with names of one part each, up to about 1900 with names padded to four parts) are what the
// line has to carry: 9600 baud carries 960 bytes a second.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <atomic>
#include <thread>

#include "devices/console_conversion.h"
#include "devices/console_frame.h"
#include "devices/mdp_commands.h"
#include "devices/zelmdp.h"
#include "engine/engine_parts.h"
#include "support/pty_pair.h"

namespace {
std::vector<std::uint8_t> CourtBody() {
    CConsoleCourtState s;
    s.court = 3;
    s.homeGame = "40";
    s.visitorGame = "15";
    s.homeSets = {6, 2, -1};
    s.visitorSets = {4, 3, -1};
    const auto f = *EncodeConsoleCourtFrame(s);
    return std::vector<std::uint8_t>(f.begin() + 2, f.end());
}
}  // namespace

static void BM_ConvertConsoleFrame(benchmark::State& state) {
    const auto body = CourtBody();
    unsigned char text[263];
    int court = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zelmdpConvertMdpToRtdTennis(body.data(), text, 263, &court));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertConsoleFrame);

static void BM_DigitFramesOf128Characters(benchmark::State& state) {
    const std::string text(128, '5');
    for (auto _ : state) {
        auto frames = MakeDigitFrames(11, text);
        for (const auto& f : *frames) benchmark::DoNotOptimize(EncodeMdpFrame(f));
    }
}
BENCHMARK(BM_DigitFramesOf128Characters);

// The calls of one standard pass (court digits, time, two segments, 18 matrix texts, driver
// 254) on an open connection whose far side is read as fast as it comes.
static void BM_StandardPassOverPty(benchmark::State& state) {
    PtyPair pty;
    PortSettings s;
    s.nKind = kPortSerial;
    s.strName = pty.SlavePath();
    zelmdpDefinePort(7901, s);
    if (!pty.Ok() || zelmdpOpenComm(7901) != 0) {
        state.SkipWithError("the pseudo-terminal did not open");
        return;
    }
    zelmdpAddDrivers(7901, 11, 8, 16, 0);
    zelmdpAddDrivers(7901, 20, 1, 16, 1);
    zelmdpAddDrivers(7901, 221, 8, 96, 1);
    zelmdpAddDrivers(7901, 230, 1, 96, 1);
    zelmdpAddDrivers(7901, 254, 1, 16, 1);
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> received{0};
    std::thread reader([&] {
        while (!stop) received += pty.Receive(65536, std::chrono::milliseconds(20)).size();
    });
    const std::string digits(128, '4');
    const std::string time = "1205 312" + std::string(120, ' ');
    const std::string name = "Anna Adams" + std::string(4, ' ');
    for (auto _ : state) {
        zelmdpSetDigitString(7901, 11, 1, digits.c_str());
        zelmdpSetDigitString(7901, 20, 1, time.c_str());
        zelmdpSetSegment(7901, 20, 3, 7, 1);
        zelmdpSetSegment(7901, 20, 4, 7, 1);
        for (int c = 1; c <= 8; ++c) {
            zelmdpSetMatrixString(7901, 220 + c, 48, 1, name.c_str(), 82);
            zelmdpSetMatrixString(7901, 220 + c, 96, 1, name.c_str(), 82);
        }
        zelmdpSetMatrixString(7901, 230, 48, 1, name.c_str(), 82);
        zelmdpSetMatrixString(7901, 230, 96, 1, name.c_str(), 82);
        zelmdpSetDigitString(7901, 254, 1, "0220zelt000");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
    reader.join();
    zelmdpCloseComm(7901);
    // What one pass hands to the line, and what reached the far side per pass: less, since a
    // frame still waiting is replaced by the next pass's frame for the same driver.
    const std::size_t parts = MakeMatrixFrames(221, 48, name)->size();
    state.counters["pass_bytes"] = static_cast<double>((8 + 1 + 2 + 18 * parts + 1) * 23);
    state.counters["delivered_bytes_per_pass"] =
        benchmark::Counter(static_cast<double>(received) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StandardPassOverPty)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    InstallEngineParts();
    QCoreApplication app(argc, argv);  // the serial classes want one
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
