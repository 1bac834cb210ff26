// How long an output pass takes to build its picture: the RTD text of a full venue (40 courts,
// 200 players), with and without taking the snapshot copy, and the standard direct layout's
// digits and fitted name texts. A pass runs once a second (three times a second while flashing),
// so each must stay far below a millisecond.
#include <benchmark/benchmark.h>

#include "config/configuration.h"
#include "engine/engine_parts.h"
#include "outputs/mdp_standard.h"
#include "outputs/rtd_text.h"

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

int main(int argc, char** argv) {
    InstallEngineParts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
