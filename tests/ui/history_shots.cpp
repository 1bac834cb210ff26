// Takes the documentation's picture of the History window: a venue of a few courts in a
// temporary folder, a day's history of court 2 (points from its controller, a correction in
// the editor and its undo) written in the history file's own form, the operator window opened
// on it and the History window grabbed into a PNG file. Run it under Xvfb
// (scripts/screenshots-history).
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "app/engine.h"
#include "config/configuration.h"
#include "engine/engine_parts.h"
#include "history/history_record.h"
#include "ui/history_dlg.h"
#include "ui/list_ctrl.h"
#include "ui/main_window.h"

namespace {
void WriteVenue(const std::filesystem::path& dir) {
    CZelTenConfiguration c;
    c.SetDataDirectory(dir);
    c.SetHomeTeamName("Lakeside");
    c.SetVisitorTeamName("Hillcrest");
    const char* names[] = {"Ann Archer", "Bea Baker", "Cat Cooper", "Dee Dyer"};
    for (int p = 0; p < 4; ++p) c.InsertPlayer(-1, CZelTenPlayer(p + 1, names[p]));
    for (int i = 0; i < 4; ++i) {
        c.AddDsplyPosition();
        c.SetNumDsplyPositions(i + 1);
        CZelTenDsplyPosition dp;
        dp.SetController(i + 1);
        dp.SetEnabled(TRUE);
        if (i == 1) {
            dp.SetHomePlayer(0, 3);
            dp.SetVisitorPlayer(0, 4);
            dp.SetHomeSetScore(0, 4);
            dp.SetVisitorSetScore(0, 3);
            dp.SetHomeGame(30);
            dp.SetVisitorGame(40);
        }
        c.SetDsplyPosition(i, dp);
    }
    c.SaveToFile();
}

// Court 2's last few minutes, as the program writes them.
void WriteHistory(const std::filesystem::path& dir) {
    using namespace std::chrono;
    const std::int64_t now =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    std::int64_t t = now - 9 * 60 * 1000;
    const CHistorySource input{CHistorySource::EKind::Input, 1, 2, ""};
    auto op = [](const char* window) {
        return CHistorySource{CHistorySource::EKind::Operator, 0, 0, window};
    };
    const struct {
        int gap;  // seconds since the line before
        CHistorySource source;
        std::vector<CHistoryChange> changes;
    } lines[] = {
        {0, input, {{"homeGame", 0, 15}}},
        {41, input, {{"homeGame", 15, 30}}},
        {37, input, {{"visitorGame", 0, 15}}},
        {45, input, {{"homeGame", 30, 40}}},
        {39, input, {{"homeGame", 40, 0}, {"visitorGame", 15, 0}, {"homeSetScores[0]", 3, 4}}},
        {52, input, {{"visitorGame", 0, 15}}},
        {30,
         op("Display Position editor"),
         {{"visitorGame", 15, 0}, {"visitorSetScores[0]", 3, 4}}},
        {12,
         op("Undo: Display Position 2"),
         {{"visitorGame", 0, 15}, {"visitorSetScores[0]", 4, 3}}},
        {35, input, {{"visitorGame", 15, 30}}},
        {41, input, {{"homeGame", 0, 15}}},
        {38, input, {{"homeGame", 15, 30}}},
        {44, input, {{"visitorGame", 30, 40}}},
    };
    std::ofstream out(dir / HistoryFileName(now), std::ios::app);
    for (const auto& l : lines) {
        t += l.gap * 1000 + 137;
        out << EncodeHistoryRecord({t, l.source, 2, l.changes}) << "\n";
    }
}
}  // namespace

int main(int argc, char** argv) {
    InstallEngineParts();
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelten-history-shots OUTPUT-FOLDER\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    WriteVenue(dir.path().toStdString());
    WriteHistory(dir.path().toStdString());
    Engine engine(dir.path().toStdString());
    CZelTennisDlg window(engine);
    window.OnInitDialog();
    window.show();
    window.List()->SelectItem(1);
    CZelTenHistoryDlg history(engine, 2, &window);
    history.show();
    int failures = 0;
    QTimer::singleShot(800, [&] {
        const QString file = out + "/history-window.png";
        const bool ok = history.grab().save(file, "PNG");
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
        failures += !ok;
        history.close();
        window.EndProgram();
        app.quit();
    });
    app.exec();
    return failures == 0 ? 0 : 1;
}
