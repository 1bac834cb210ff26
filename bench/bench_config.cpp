// The configuration under the load of a busy venue: 40 display positions, 16 ports and 500
// players. Every output pass copies the whole configuration, and every court message saves it.
//   build/bin/bench_config [--benchmark_filter=...]; TMPDIR chooses the disk that is written.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "config/config_file.h"
#include "config/configuration.h"
#include "engine/engine_parts.h"

namespace {
void FillVenue(CZelTenConfiguration& c) {
    for (int i = 0; i < 8; ++i) {
        PortSettings s;
        s.nKind = kPortSerial;
        s.nPort = i;
        s.strName = "/dev/ttyUSB" + std::to_string(i);
        CZelTenPortInput in;
        in.SetSettings(s);
        in.SetFirstController(1 + 5 * i);
        in.SetLastController(5 + 5 * i);
        c.SetInput(-1, in);
        s.nPort = 8 + i;
        s.strName = "/dev/ttyS" + std::to_string(i);
        CZelTenPortOutput out;
        out.SetSettings(s);
        out.SetOutputType(i % 4);
        c.SetOutput(-1, out);
    }
    for (int i = 0; i < 500; ++i)
        c.InsertPlayer(c.GetNumPlayers(),
                       CZelTenPlayer(i + 1, "Player number " + std::to_string(i)));
    for (int i = 0; i < 40; ++i) {
        c.AddDsplyPosition();
        CZelTenDsplyPosition* dp = c.GetDsplyPositionPtr(i);
        c.SetNumDsplyPositions(i + 1);
        dp->SetController(i + 1);
        dp->SetEnabled(TRUE);
        dp->SetHomePlayer(0, 2 * i + 1);
        dp->SetVisitorPlayer(0, 2 * i + 2);
    }
}

std::filesystem::path ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelcfg-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

void BM_CopyConfiguration(benchmark::State& state) {
    CZelTenConfiguration live;
    FillVenue(live);
    for (auto _ : state) {
        CZelTenConfiguration copy(live);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyConfiguration);

void BM_EncodeFile(benchmark::State& state) {
    CZelTenConfiguration live;
    FillVenue(live);
    std::size_t bytes = 0;
    for (auto _ : state) bytes = EncodeConfigurationFile(live).size();
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeFile);

// What a board's shown state costs: the decode of a saved file into a fresh configuration (the
// output thread's, or the commit thread's for a flash picture the output thread has not drawn).
void BM_DecodeFile(benchmark::State& state) {
    CZelTenConfiguration live;
    FillVenue(live);
    const std::vector<std::uint8_t> bytes = EncodeConfigurationFile(live);
    for (auto _ : state) {
        CZelTenConfiguration decoded;
        benchmark::DoNotOptimize(DecodeConfigurationFile(bytes, decoded));
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeFile);

void BM_SaveToFile(benchmark::State& state) {
    const std::filesystem::path folder = ScratchFolder();
    CZelTenConfiguration live;
    FillVenue(live);
    live.SetDataDirectory(folder);
    int score = 0;
    for (auto _ : state) {
        live.SetHomeTeamScore(++score);  // a new change, so that every call writes
        if (!live.SaveToFile()) state.SkipWithError("save failed");
    }
    state.counters["files_written"] = static_cast<double>(live.GetSaveCount());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveToFile)->UseRealTime();

// Court messages from many input threads: each applies a change under the lock and saves. The
// writes are grouped, so the rate of court messages is not bound to the rate of disk flushes.
CZelTenConfiguration* g_shared = nullptr;
std::filesystem::path g_folder;

void BM_CourtMessagesWithSave(benchmark::State& state) {
    if (state.thread_index() == 0) {
        g_folder = ScratchFolder();
        g_shared = new CZelTenConfiguration;
        FillVenue(*g_shared);
        g_shared->SetDataDirectory(g_folder);
    }
    // Benchmark threads start their loops together, after thread 0's set-up.
    int point = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::recursive_mutex> lock(g_shared->GetLock());
            g_shared->GetDsplyPositionPtr(state.thread_index())->SetHomeGame(++point % 100);
        }
        if (!g_shared->SaveToFile()) state.SkipWithError("save failed");
    }
    if (state.thread_index() == 0) {
        state.counters["files_written"] = static_cast<double>(g_shared->GetSaveCount());
        state.counters["messages_per_s"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * state.threads(), benchmark::Counter::kIsRate);
        delete g_shared;
        g_shared = nullptr;
        std::filesystem::remove_all(g_folder);
    }
}
BENCHMARK(BM_CourtMessagesWithSave)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
    InstallEngineParts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
