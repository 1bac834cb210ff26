// What the traffic monitor costs the port: the time of one Record (the port's I/O thread calls
// it for every chunk) on its own, and while a monitor window copies the new entries as fast as it
// can (the real window looks four times a second) on another thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "devices/traffic_monitor.h"
#include "engine/engine_parts.h"

namespace {

void Record(benchmark::State& state, bool bPolled) {
    TrafficMonitor monitor;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> polls{0};
    std::thread window;
    if (bPolled) {
        window = std::thread([&] {
            std::uint64_t last = 0;
            while (!stop.load()) {
                const auto entries = monitor.Since(last);
                if (!entries.empty()) last = entries.back().nSequence;
                // A window that was paused long enough reads the whole record.
                if (polls.fetch_add(1) % 64 == 0) benchmark::DoNotOptimize(monitor.Snapshot());
            }
        });
    }
    const std::vector<std::uint8_t> chunk(static_cast<std::size_t>(state.range(0)), 0x55);
    for (auto _ : state) monitor.Record(TrafficDirection::kReceived, chunk.data(), chunk.size());
    stop = true;
    if (window.joinable()) window.join();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.counters["window_polls"] = static_cast<double>(polls.load());
}

void BM_RecordAlone(benchmark::State& state) { Record(state, false); }
void BM_RecordWhileWindowPolls(benchmark::State& state) { Record(state, true); }

}  // namespace

BENCHMARK(BM_RecordAlone)->Arg(39)->Arg(4100);
BENCHMARK(BM_RecordWhileWindowPolls)->Arg(39)->Arg(4100)->UseRealTime();

int main(int argc, char** argv) {
    InstallEngineParts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
