// How long an output pass takes to build its picture: the RTD text of a full venue (40 courts,
// 200 players), with and without taking the snapshot copy, and the standard direct layout's
// digits and fitted name texts. A pass runs once a second (three times a second while flashing),
// so each must stay far below a millisecond.
//
// The first pass after a save is on the path of every flash: it reads the saved bytes back
// (GetShownState decodes them once per save), takes the live flash items and builds and frames
// the text. BM_ShownStateDecode and BM_FirstFlashPassAfterSave measure that path, without the
// disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>

#include "config/config_file.h"
#include "config/configuration.h"
#include "devices/rtd_frame.h"
#include "devices/zelmdp.h"
#include "engine/engine_parts.h"
#include "outputs/flash_bookkeeping.h"
#include "outputs/mdp_standard.h"
#include "outputs/rtd_text.h"
#include "support/pty_pair.h"

namespace {
CZelTenConfiguration& FullVenue() {
    static CZelTenConfiguration cfg = [] {
        CZelTenConfiguration c;
        for (int i = 1; i <= 200; ++i)
            c.InsertPlayer(-1, CZelTenPlayer(i, "Player Number " + std::to_string(i)));
        c.SetNumDsplyPositions(40);
        while (c.GetDsplyPositionPtr(39) == &CZelTenConfiguration::DefaultDsplyPosition())
            c.AddDsplyPosition();
        for (int n = 0; n < 40; ++n) {
            CZelTenDsplyPosition* p = c.GetDsplyPositionPtr(n);
            p->SetController(n + 1);
            p->SetEnabled(1);
            for (int s = 0; s < 2; ++s) {
                p->SetHomePlayer(s, 1 + (5 * n + s) % 200);
                p->SetVisitorPlayer(s, 1 + (5 * n + s + 2) % 200);
            }
            p->SetHomeGame(30);
            p->SetHomeSetScore(0, 6);
            p->SetFlashItem(n % 7);
        }
        return c;
    }();
    return cfg;
}
}  // namespace

static void BM_RtdText(benchmark::State& state) {
    const CZelTenConfiguration& cfg = FullVenue();
    for (auto _ : state) benchmark::DoNotOptimize(BuildRtdText(cfg, true));
}
BENCHMARK(BM_RtdText);

static void BM_RtdSnapshotAndText(benchmark::State& state) {
    const CZelTenConfiguration& cfg = FullVenue();
    for (auto _ : state) {
        const CZelTenConfiguration snapshot(cfg);
        benchmark::DoNotOptimize(BuildRtdText(snapshot, true));
    }
}
BENCHMARK(BM_RtdSnapshotAndText);

static void BM_StandardLayoutTexts(benchmark::State& state) {
    const CZelTenConfiguration& cfg = FullVenue();
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildStandardCourtDigits(cfg, true));
        benchmark::DoNotOptimize(BuildStandardMatrixWrites(cfg, 48, 48));
    }
}
BENCHMARK(BM_StandardLayoutTexts);

// A saved file of the full venue with its eight inputs and outputs.
const std::vector<std::uint8_t>& FullVenueBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        CZelTenConfiguration c(FullVenue());
        for (int i = 0; i < 8; ++i) {
            CZelTenPortInput in;
            CZelTenPortOutput out;
            PortSettings s;
            s.nKind = kPortSerial;
            s.nPort = 10 + i;
            s.strName = "/dev/ttyUSB" + std::to_string(i);
            in.SetSettings(s);
            s.nPort = 20 + i;
            s.strName = "/dev/ttyS" + std::to_string(i);
            out.SetSettings(s);
            c.SetInput(-1, in);
            c.SetOutput(-1, out);
        }
        return EncodeConfigurationFile(c);
    }();
    return bytes;
}

static void BM_ShownStateDecode(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = FullVenueBytes();
    for (auto _ : state) {
        CZelTenConfiguration decoded;
        benchmark::DoNotOptimize(DecodeConfigurationFile(bytes, decoded));
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ShownStateDecode);

// The two halves of it: the decode alone, and dropping the state a new one replaced.
static void BM_ShownStateDecodeOnly(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = FullVenueBytes();
    for (auto _ : state) {
        auto decoded = std::make_unique<CZelTenConfiguration>();
        DecodeConfigurationFile(bytes, *decoded);
        state.PauseTiming();
        decoded.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShownStateDecodeOnly);

static void BM_ShownStateDrop(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = FullVenueBytes();
    for (auto _ : state) {
        state.PauseTiming();
        auto decoded = std::make_unique<CZelTenConfiguration>();
        DecodeConfigurationFile(bytes, *decoded);
        state.ResumeTiming();
        decoded.reset();
    }
}
BENCHMARK(BM_ShownStateDrop);

// What the first flash-phase pass after a save does before it writes (RtdDraw): decode the
// saved bytes, take the live flash items, build the text, frame it.
static void BM_FirstFlashPassAfterSave(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = FullVenueBytes();
    CZelTenConfiguration& live = FullVenue();
    for (auto _ : state) {
        auto shown = std::make_shared<CZelTenConfiguration>();
        DecodeConfigurationFile(bytes, *shown);
        const std::vector<int> flash = LiveFlashItems(live);
        const CRtdPicture picture = BuildRtdText(*shown, true, &flash);
        const auto text = reinterpret_cast<const std::uint8_t*>(picture.text.data());
        benchmark::DoNotOptimize(EncodeRtdFrame(1, 2, {text, picture.text.size()}));
    }
}
BENCHMARK(BM_FirstFlashPassAfterSave);

// A flash-phase pass of a state already decoded: the live flash items, text, frame.
static void BM_FlashPassOfDecodedState(benchmark::State& state) {
    CZelTenConfiguration& live = FullVenue();
    const CZelTenConfiguration shown(live);
    for (auto _ : state) {
        const std::vector<int> flash = LiveFlashItems(live);
        const CRtdPicture picture = BuildRtdText(shown, true, &flash);
        const auto text = reinterpret_cast<const std::uint8_t*>(picture.text.data());
        benchmark::DoNotOptimize(EncodeRtdFrame(1, 2, {text, picture.text.size()}));
    }
}
BENCHMARK(BM_FlashPassOfDecodedState);

static void BM_RtdFrame(benchmark::State& state) {
    const std::string text = BuildRtdText(FullVenue(), false).text;
    const auto p = reinterpret_cast<const std::uint8_t*>(text.data());
    for (auto _ : state) benchmark::DoNotOptimize(EncodeRtdFrame(1, 2, {p, text.size()}));
}
BENCHMARK(BM_RtdFrame);

namespace {
// A driver library that takes every call and does nothing: the pass's own cost.
class NullMdp : public IZelMdp {
  public:
    int DefinePort(int, const PortSettings&) override { return 0; }
    int OpenComm(int) override { return 0; }
    int CloseComm(int) override { return 0; }
    int AddDrivers(int, int, int, int, int) override { return 0; }
    int SetTOD(int, int, int, int, int, int, int) override { return 0; }
    int SetDigitString(int, int, int, const char* text) override { return text[0]; }
    int SetSegment(int, int, int, int, int) override { return 0; }
    int SetMatrixString(int, int, int, int, const char* text, int) override { return text[0]; }
    int SetAllDriversOff(int) override { return 0; }
    int CreateLog(int) override { return 0; }
    int DumpBuffer(int) override { return 0; }
};
}  // namespace

// One pass of a running output of each type as its schedule runs it (UpdateScoreboard): the
// state a save made durable, the type's picture of it, the flash bookkeeping and the writes; the
// direct layouts on a driver library that does nothing, the RTD text over a pseudo-terminal
// whose far side nobody reads (a waiting picture is replaced by the next). Argument 2 is 1 for a
// flash-phase pass, each with the full venue's flash items marked again first.
static void BM_OutputPass(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const bool flash = state.range(1) != 0;
    const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    const std::filesystem::path dir = base / ("zelten-pass-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    NullMdp lib;
    PtyPair pty;
    {
        CZelTenConfiguration cfg(FullVenue());
        cfg.SetDataDirectory(dir);
        cfg.SetDriverLibrary(&lib);
        CZelTenPortOutput out;
        PortSettings s;
        s.nKind = kPortSerial;
        s.nPort = 60 + type;
        s.strName = type == kOutputRtd ? pty.SlavePath() : "/dev/null-bench";
        out.SetSettings(s);
        out.SetOutputType(type);
        cfg.SetOutput(-1, out);
        cfg.SaveToFile();
        CZelTenPortOutput* p = cfg.GetOutputPtr(0);
        p->SetLiveConfiguration(&cfg);
        if (!p->Open()) {
            state.SkipWithError("the output did not open");
        } else {
            for (auto _ : state) {
                if (flash) {
                    std::lock_guard lock(cfg.GetLock());
                    for (int n = 0; n < 40; ++n)
                        cfg.GetDsplyPositionPtr(n)->SetFlashItem(1 + n % 6);
                }
                p->UpdateScoreboard(flash ? TRUE : FALSE);
            }
        }
        p->Close();
        cfg.StopSaveRetries();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OutputPass)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    InstallEngineParts();
    QCoreApplication app(argc, argv);  // the serial lines want one
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
