// Whether the operator window keeps up with the courts: eight Switch inputs on pseudo-terminal
// lines, 40 display positions, every line written as fast as it takes frames (home and visitor
// set-score presses alternating), the real window refreshing on its queued refresh. Measured:
// from the last court message the engine applied, and from the last frame written, to the list
// showing the final state of all eight courts; how many refreshes the window ran for how many
// court messages. Prints one JSON object. The list can show the final state a little before the
// engine has told its listeners about the last message (the refresh reads the live state, which
// is changed before the save and the notification), so the first figure is at most a fraction
// of a millisecond and can be 0.
//
//   window_bench [--frames-per-input N] [--data-parent DIR]   (QT_QPA_PLATFORM=offscreen or a
//   display)
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "app/engine.h"
#include "config/configuration.h"
#include "engine/engine_parts.h"
#include "support/pty_pair.h"
#include "support/venue_support.h"
#include "ui/list_ctrl.h"
#include "ui/main_window.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A set score pressed `presses` times from blank: 0, 1, ... max, then blank again.
int SetScoreAfter(int presses, int max) { return presses % (max + 2) - 1; }

QString SetCellText(int home, int visitor) {
    auto part = [](int s) { return s == -1 ? QString(" ") : QString::number(s); };
    return part(home) + "-" + part(visitor);
}
}  // namespace

int main(int argc, char** argv) {
    InstallEngineParts();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int perInput = 1000;
    QString parent = QDir::tempPath();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames-per-input") == 0) perInput = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--data-parent") == 0) parent = argv[i + 1];
    }
    constexpr int kInputs = 8, kPositions = 40, kMaxSet = 9;
    std::vector<std::unique_ptr<PtyPair>> lines;
    for (int k = 0; k < kInputs; ++k) lines.push_back(std::make_unique<PtyPair>());
    QTemporaryDir dir(parent + "/zelten-window-bench-XXXXXX");
    if (!dir.isValid()) return 1;
    {
        CZelTenConfiguration c;
        c.SetDataDirectory(dir.path().toStdString());
        c.SetMaxSetScore(kMaxSet);
        for (int i = 0; i < kPositions; ++i) {
            c.AddDsplyPosition();
            c.SetNumDsplyPositions(i + 1);
            CZelTenDsplyPosition dp;
            dp.SetController(i + 1);
            dp.SetEnabled(TRUE);
            c.SetDsplyPosition(i, dp);
        }
        for (int k = 0; k < kInputs; ++k) {
            CZelTenPortInput in;
            in.SetSettings(venue::Serial(k + 1, lines[k]->SlavePath()));
            in.SetFirstController(k + 1);
            in.SetLastController(k + 1);
            in.SetDsplyPosMap({k, -1, -1, -1, -1, -1, -1, -1});
            c.SetInput(-1, in);
        }
        if (!c.SaveToFile()) return 1;
    }

    Engine engine(dir.path().toStdString());
    std::atomic<std::int64_t> lastApplied{0};
    engine.AddRefreshListener([&] { lastApplied.store(Clock::now().time_since_epoch().count()); });
    CZelTennisDlg window(engine);
    window.OnInitDialog();
    window.show();
    if (engine.GetStartReport().nOpenInputs != kInputs) {
        std::fprintf(stderr, "not every input opened\n");
        return 1;
    }
    // The window keeps at most one refresh in its queue (a flag set when it posts one and
    // cleared when it runs); refreshes_run against court_messages shows how many it merged.

    std::vector<std::uint8_t> stream;
    const auto home = venue::SwitchFrame(3), visitor = venue::SwitchFrame(4);
    for (int i = 0; i < perInput; ++i) {
        const auto& f = i % 2 == 0 ? home : visitor;
        stream.insert(stream.end(), f.begin(), f.end());
    }
    const std::uint64_t runsBefore = window.GetRefreshRuns();
    const std::uint64_t appliedBefore = engine.GetConfiguration().GetCourtMessagesCommitted();
    std::atomic<std::int64_t> written{0};
    const Clock::time_point start = Clock::now();
    std::thread writer([&] {
        std::vector<std::thread> per;
        for (int k = 0; k < kInputs; ++k) per.emplace_back([&, k] { lines[k]->Send(stream); });
        for (auto& t : per) t.join();
        written.store(Clock::now().time_since_epoch().count());
    });

    const QString want = SetCellText(SetScoreAfter((perInput + 1) / 2, kMaxSet),
                                     SetScoreAfter(perInput / 2, kMaxSet));
    auto shown = [&] {
        for (int k = 0; k < kInputs; ++k)
            if (window.List()->GetItemText(k, kColS1) != want) return false;
        return true;
    };
    const std::uint64_t total = static_cast<std::uint64_t>(kInputs) * perInput;
    Clock::time_point shownAt{};
    const Clock::time_point deadline = start + std::chrono::seconds(120);
    while (Clock::now() < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, 1);
        if (written.load() != 0 &&
            engine.GetConfiguration().GetCourtMessagesCommitted() - appliedBefore >= total &&
            shown()) {
            shownAt = Clock::now();
            break;
        }
    }
    writer.join();
    const bool ok = shownAt != Clock::time_point{};
    const Clock::time_point applied{Clock::duration(lastApplied.load())};
    const Clock::time_point wrote{Clock::duration(written.load())};
    const std::uint64_t runs = window.GetRefreshRuns() - runsBefore;
    std::printf(
        "{\"benchmark\": \"window\", \"inputs\": %d, \"frames\": %llu, \"final_state_shown\": %s, "
        "\"ms_last_applied_to_shown\": %.2f, \"ms_last_written_to_shown\": %.2f, "
        "\"ms_total\": %.1f, \"refreshes_run\": %llu, \"court_messages\": %llu, "
        "\"cell_writes\": %llu}\n",
        kInputs, static_cast<unsigned long long>(total), ok ? "true" : "false",
        ok ? std::max(0.0, Ms(shownAt - applied)) : -1.0, ok ? Ms(shownAt - wrote) : -1.0,
        Ms((ok ? shownAt : Clock::now()) - start), static_cast<unsigned long long>(runs),
        static_cast<unsigned long long>(engine.GetConfiguration().GetCourtMessagesCommitted() -
                                        appliedBefore),
        static_cast<unsigned long long>(window.GetCellWrites()));
    window.EndProgram();
    return ok ? 0 : 1;
}
