// Takes the documentation's pictures of the real main window, the editor and the Live Feed
// dialog: a venue of a few live
// courts in a temporary folder, the window opened on it, each window grabbed into a PNG file.
// Run it on a real display or under Xvfb (scripts/screenshots).
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/engine.h"
#include "config/configuration.h"
#include "engine/engine_parts.h"
#include "ui/dsply_position_dlg.h"
#include "ui/list_ctrl.h"
#include "ui/live_feed_dlg.h"
#include "ui/main_window.h"

namespace {
void WriteVenue(const std::filesystem::path& dir) {
    CZelTenConfiguration c;
    c.SetDataDirectory(dir);
    c.SetHomeTeamName("Lakeside");
    c.SetVisitorTeamName("Hillcrest");
    c.SetHomeIndicator("H");
    c.SetVisitorIndicator("V");
    c.SetHomeTeamScore(3);
    c.SetVisitorTeamScore(2);
    const char* names[] = {"Ann Archer", "Bea Baker", "Cat Cooper", "Dee Dyer",
                           "Eve Ellis",  "Fay Fox",   "Gil Grant",  "Hal Hunt"};
    for (int p = 0; p < 8; ++p) c.InsertPlayer(-1, CZelTenPlayer(p + 1, names[p]));
    struct Court {
        int home, visitor, hg, vg, s1h, s1v, s2h, s2v, serve, winner;
    };
    const Court courts[] = {{1, 2, 30, 15, 6, 4, 2, 3, 1, 0},   {3, 4, 40, 99, 3, 2, -1, -1, 2, 0},
                            {5, 6, 0, 0, 6, 3, 6, 4, 0, 1},     {7, 8, 15, 40, 5, 5, -1, -1, 1, 0},
                            {0, 0, 0, 0, -1, -1, -1, -1, 0, 0}, {0, 0, 0, 0, -1, -1, -1, -1, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        c.AddDsplyPosition();
        c.SetNumDsplyPositions(i + 1);
        CZelTenDsplyPosition dp;
        const Court& k = courts[i];
        dp.SetController(i + 1);
        dp.SetEnabled(i < 4);
        dp.SetHomePlayer(0, k.home);
        dp.SetVisitorPlayer(0, k.visitor);
        dp.SetHomeGame(k.hg);
        dp.SetVisitorGame(k.vg);
        dp.SetHomeSetScore(0, k.s1h);
        dp.SetVisitorSetScore(0, k.s1v);
        dp.SetHomeSetScore(1, k.s2h);
        dp.SetVisitorSetScore(1, k.s2v);
        dp.SetHomeServe(k.serve == 1);
        dp.SetVisitorServe(k.serve == 2);
        dp.SetHomeWinner(k.winner == 1);
        c.SetDsplyPosition(i, dp);
    }
    c.SaveToFile();
}

bool Save(QWidget& w, const QString& file) {
    const bool ok = w.grab().save(file, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    InstallEngineParts();
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_screenshots OUTPUT-FOLDER\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    WriteVenue(dir.path().toStdString());
    CZelTenEngine engine(dir.path().toStdString());
    CZelTennisDlg window(engine);
    window.OnInitDialog();
    window.show();
    window.List()->SelectItem(1);
    int failures = 0;
    QTimer::singleShot(500, [&] {
        failures += !Save(window, out + "/main-window.png");
        CZelTenDsplyPositionDlg editor(&engine.GetChanges(), 1, &window);
        QTimer::singleShot(500, [&] {
            failures += !Save(editor, out + "/display-position-editor.png");
            editor.reject();
        });
        editor.exec();
        // The Live Feed dialog of a feed that runs (its state as the feed would give it).
        CLiveFeedSettings feed;
        feed.bEnabled = true;
        feed.strHost = "127.0.0.1";
        feed.strUser = "venue-centre";
        feed.strPassword = "not shown";
        feed.strVenue = "centre";
        CLiveFeedState state;
        state.bRunning = true;
        state.bConnected = true;
        state.nSent = 318;
        CZelTenLiveFeedDlg feedDlg(
            feed, [state] { return state; }, &window);
        QTimer::singleShot(500, [&] {
            failures += !Save(feedDlg, out + "/live-feed-dialog.png");
            feedDlg.reject();
        });
        feedDlg.exec();
        window.EndProgram();
        app.quit();
    });
    app.exec();
    return failures == 0 ? 0 : 1;
}
