// How fast an input takes its bytes: the assembler alone over a stream of switch frames with
// garbage between them, and a whole switch press (decode, court command, save of a full venue's
// file, refresh). A switch box sends a few frames a second at 9600 baud (about 25 frames a second
// at most), so one press must stay well below 40 ms.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "config/configuration.h"
#include "devices/console_frame.h"
#include "engine/engine_parts.h"
#include "inputs/input_log.h"
#include "inputs/switch_frame.h"

namespace {
std::vector<std::uint8_t> SwitchStream(int frames) {
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < frames; ++i) {
        const auto f = EncodeSwitchFrame(1 + i % 32);
        stream.insert(stream.end(), f->begin(), f->end());
        for (int g = 0; g < i % 7; ++g) stream.push_back(static_cast<std::uint8_t>(0xA0 + g));
    }
    return stream;
}
}  // namespace

static void BM_AssembleSwitchStream(benchmark::State& state) {
    const std::vector<std::uint8_t> stream = SwitchStream(1000);
    CZelTenPortInput input;  // no configuration: frames are counted, nothing is applied
    input.SelectFrameHandlers();
    for (auto _ : state)
        for (std::uint8_t b : stream) input.AddReceivedByte(b);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    benchmark::DoNotOptimize(input.GetFramesAccepted());
}
BENCHMARK(BM_AssembleSwitchStream);

static void BM_SwitchPressWithSave(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("zelten-inputs-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    CZelTenConfiguration config;
    config.SetDataDirectory(dir);
    config.SetControllerType(kControllerBrenmoor);
    for (int i = 1; i <= 200; ++i)
        config.InsertPlayer(-1, CZelTenPlayer(i, "Player Number " + std::to_string(i)));
    for (int n = 0; n < 40; ++n) config.AddDsplyPosition();
    config.SetNumDsplyPositions(40);
    for (int n = 0; n < 40; ++n) {
        CZelTenDsplyPosition* p = config.GetDsplyPositionPtr(n);
        p->SetController(n + 1);
        p->SetEnabled(TRUE);
    }
    CZelTenPortInput input;
    input.SetFirstController(1);
    input.SetLastController(8);
    input.SetLiveConfiguration(&config);
    input.SelectFrameHandlers();
    input.RebuildDsplyPosMap();
    const auto press = EncodeSwitchFrame(3);  // home point on court 1
    // One press as one received chunk: applied, handed to the commit thread, saved.
    for (auto _ : state) {
        for (std::uint8_t b : *press) input.AddReceivedByte(b);
        input.CommitBatch();
        config.WaitForCommits();
    }
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SwitchPressWithSave)->Unit(benchmark::kMicrosecond);

namespace {
// A venue of 40 courts on controllers 1 to 40 whose saves go to a folder in memory where the
// machine has one: the frames' court messages are applied on the caller's thread, and the commit
// thread saves them (once per 64 messages, kMaxBatchMessages) beside it.
struct BenchVenue {
    std::filesystem::path dir;
    CZelTenConfiguration config;
    explicit BenchVenue(const char* name) {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        dir = base / (std::string(name) + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        config.SetDataDirectory(dir);
        config.SetControllerType(kControllerBrenmoor);
        for (int n = 0; n < 40; ++n) config.AddDsplyPosition();
        config.SetNumDsplyPositions(40);
        for (int n = 0; n < 40; ++n) {
            CZelTenDsplyPosition* p = config.GetDsplyPositionPtr(n);
            p->SetController(n + 1);
            p->SetEnabled(TRUE);
        }
    }
    ~BenchVenue() {
        config.WaitForCommits();
        config.StopSaveRetries();
        std::filesystem::remove_all(dir);
    }
};

std::vector<std::uint8_t> ConsoleCourtFrame(int homeGame, int visitorSet) {
    CConsoleCourtState s;
    s.court = 1;
    s.homeGame = std::to_string(homeGame);
    s.visitorGame = "15";
    s.homeSets = {6, 2, -1};
    s.visitorSets = {4, visitorSet, -1};
    const auto f = *EncodeConsoleCourtFrame(s);
    return std::vector<std::uint8_t>(f.begin(), f.end());
}
}  // namespace

// Switch presses decoded and applied (court commands on a Brenmoor controller's point item),
// without waiting for their saves: what the line's I/O thread spends per press.
static void BM_SwitchPressesApplied(benchmark::State& state) {
    BenchVenue venue("zelten-presses-bench");
    CZelTenPortInput input;
    input.SetFirstController(1);
    input.SetLastController(8);
    input.SetLiveConfiguration(&venue.config);
    input.SelectFrameHandlers();
    input.RebuildDsplyPosMap();
    std::vector<std::uint8_t> stream;
    for (int switchNumber : {3, 4, 7, 8}) {  // home and visitor points on courts 1 and 2
        const auto f = EncodeSwitchFrame(switchNumber);
        stream.insert(stream.end(), f->begin(), f->end());
    }
    for (auto _ : state)
        for (std::uint8_t b : stream) input.AddReceivedByte(b);
    input.CommitBatch();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 4));
}
BENCHMARK(BM_SwitchPressesApplied);

// Console frames of a Kestrix input: a court frame that changes the score, its repeat (ignored
// before the conversion) and the next change; each change converted and taken over.
static void BM_ConsoleFramesApplied(benchmark::State& state) {
    BenchVenue venue("zelten-console-bench");
    CZelTenPortInput input;
    input.SetInputType(kInputKestrix);
    input.SetFirstController(1);
    input.SetLastController(1);
    input.SetLiveConfiguration(&venue.config);
    input.SelectFrameHandlers();
    input.RebuildDsplyPosMap();
    std::vector<std::uint8_t> stream;
    for (const auto& f : {ConsoleCourtFrame(30, 3), ConsoleCourtFrame(30, 3),
                          ConsoleCourtFrame(40, 4), ConsoleCourtFrame(40, 4)})
        stream.insert(stream.end(), f.begin(), f.end());
    for (auto _ : state)
        for (std::uint8_t b : stream) input.AddReceivedByte(b);
    input.CommitBatch();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 4));
}
BENCHMARK(BM_ConsoleFramesApplied);

// One received chunk into the day's input log, with the checks that keep the log from taking the
// disk (the day's cap, the free space left to the saves). A 9600-baud line gives at most about
// 1000 chunks a second.
static void BM_InputLogChunk(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelten-log-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    InputLog& log = InputLogOf(dir);
    InputLogLimits limits;
    limits.nMaxDayBytes = UINT64_MAX;  // the write path every time, not the capped one
    log.SetLimits(limits);
    const std::vector<std::uint8_t> chunk(static_cast<std::size_t>(state.range(0)), 0x55);
    const std::time_t now = std::time(nullptr);
    for (auto _ : state) log.Append(chunk.data(), chunk.size(), now, {});
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chunk.size()));
    std::filesystem::remove_all(dir);
}
// A fixed count, so that the run writes some MB, not GB.
BENCHMARK(BM_InputLogChunk)->Arg(39)->Arg(1024)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// The same chunk handed to the log's writer thread, as an input on the lines' thread does: what
// the line's thread spends on the log now. The writer appends meanwhile; chunks it cannot take in
// time (more than 4 MiB waiting) are left out and counted.
static void BM_InputLogChunkQueued(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelten-logq-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    InputLog& log = InputLogOf(dir);
    InputLogLimits limits;
    limits.nMaxDayBytes = UINT64_MAX;
    log.SetLimits(limits);
    auto sink = std::make_shared<InputLogSink>([](const std::string&) {});
    const std::vector<std::uint8_t> chunk(static_cast<std::size_t>(state.range(0)), 0x55);
    const std::time_t now = std::time(nullptr);
    for (auto _ : state) log.Queue(chunk.data(), chunk.size(), now, sink);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chunk.size()));
    // Before the writer catches up (which clears the count).
    state.counters["left_out"] = static_cast<double>(log.GetChunksDropped());
    log.Flush(std::chrono::seconds(30));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_InputLogChunkQueued)
    ->Arg(39)
    ->Arg(1024)
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    InstallEngineParts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
