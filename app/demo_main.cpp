#include "app/demo_main.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <array>
#include <csignal>
#include <iostream>
#include <memory>

#include "app/demo_venue.h"
#include "app/engine.h"
#include "app/signal_watch.h"
#include "app/window_main.h"
#include "tools/board_window.h"
#include "ui/main_window.h"

namespace {
using namespace std::chrono_literals;

// How many courts show another score than at the start: the demo's own check that play goes on.
int CourtsChanged(const CZelTenConfiguration& cfg,
                  const std::array<CZelTenDsplyPosition, kDemoCourts>& start) {
    int changed = 0;
    for (int c = 0; c < kDemoCourts; ++c) {
        const CZelTenDsplyPosition now = cfg.GetDsplyPosition(c);
        const CZelTenDsplyPosition& was = start[static_cast<std::size_t>(c)];
        bool differs =
            now.GetHomeGame() != was.GetHomeGame() || now.GetVisitorGame() != was.GetVisitorGame();
        for (int s = 0; s < 3; ++s)
            differs = differs || now.GetHomeSetScore(s) != was.GetHomeSetScore(s) ||
                      now.GetVisitorSetScore(s) != was.GetVisitorSetScore(s);
        changed += differs;
    }
    return changed;
}
}  // namespace

int RunDemo(int argc, char** argv, bool bWindow) {
    if (bWindow && !HasDisplay()) {
        std::cerr << "zeltennis: there is no display for the demo's windows (DISPLAY and "
                     "WAYLAND_DISPLAY are not set). Run the demo without them with "
                     "'zeltennis --demo --no-window'.\n";
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<QCoreApplication> app;
    if (bWindow)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);

    CZelTenDemoVenue venue;
    std::string error;
    if (!venue.Create(&error)) {
        std::cerr << "zeltennis: the demo venue cannot be set up: " << error << "\n";
        return 1;
    }
    CZelTenEngine engine(venue.Folder());
    engine.SetMessageSink(
        [](const std::string& m) { std::cerr << "zeltennis: " << m << std::endl; });

    std::unique_ptr<CZelTennisDlg> dlg;
    std::array<std::unique_ptr<CBoardWindow>, 2> boards;
    if (bWindow) {
        dlg = std::make_unique<CZelTennisDlg>(engine);
        dlg->OnInitDialog();
        const char* const titles[2] = {"ZelTennis demo: court scoreboards (direct drivers)",
                                       "ZelTennis demo: RTD text through the controller"};
        for (int i = 0; i < 2; ++i) {
            boards[i] = std::make_unique<CBoardWindow>();
            boards[i]->setWindowTitle(titles[i]);
            boards[i]->ShowStatus(QStringLiteral("demo venue, line %1").arg(i + 1));
        }
        venue.SetViewSink([&boards](int line, const CBoardView& view) {
            boards[static_cast<std::size_t>(line)]->PostView(view);
        });
        QObject::connect(dlg.get(), &QDialog::finished, app.get(), &QCoreApplication::quit);
    } else if (!engine.Start()) {
        std::cerr << "zeltennis: the demo venue did not start\n";
        return 1;
    }
    std::array<CZelTenDsplyPosition, kDemoCourts> start;
    for (int c = 0; c < kDemoCourts; ++c)
        start[static_cast<std::size_t>(c)] = engine.GetConfiguration().GetDsplyPosition(c);

    bool bStopping = false;
    CZelTenSignalWatch watch([&](int) {
        if (bStopping) return;
        bStopping = true;
        if (dlg)
            dlg->EndProgram();
        else
            app->quit();
    });
    std::cout << "ZelTennis demo venue in " << venue.Folder().string()
              << ": eight courts play by themselves; stop with "
              << (bWindow ? "the window's Exit" : "Ctrl+C") << "." << std::endl;
    venue.StartPlay(engine, 600ms);
    if (bWindow) {
        dlg->show();
        const QRect screen = dlg->screen()->availableGeometry();
        for (int i = 0; i < 2; ++i) {
            boards[i]->resize(640, 400);
            boards[i]->move(screen.left() + i * 660, dlg->frameGeometry().bottom() + 10);
            boards[i]->show();
        }
    }
    app->exec();
    venue.StopPlay();
    const int changed = CourtsChanged(engine.GetConfiguration(), start);
    engine.Stop();
    std::cout << "ZelTennis demo stopped: " << venue.Presses() << " presses; scores changed on "
              << changed << " of " << kDemoCourts << " courts." << std::endl;
    return 0;
}
