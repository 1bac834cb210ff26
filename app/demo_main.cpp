#include "app/demo_main.h"

#include <QApplication>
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

using namespace std::chrono_literals;

int RunDemo(int argc, char** argv) {
    if (const std::string problem = DisplayProblem("the demo's windows"); !problem.empty()) {
        std::cerr << "zeltennis: " << problem
                  << ". Run the demo without them with 'zeltennis --demo --no-window'.\n";
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);

    CZelTenDemoVenue venue;
    if (!CreateDemoVenue(venue)) return 1;
    CZelTenEngine engine(venue.Folder());
    ReportDemoMessages(engine);

    CZelTennisDlg dlg(engine);
    dlg.OnInitDialog();
    std::array<std::unique_ptr<CBoardWindow>, 2> boards;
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
    QObject::connect(&dlg, &QDialog::finished, &app, &QCoreApplication::quit);
    const CZelTenDemoScores start = DemoScores(engine.GetConfiguration());

    bool bStopping = false;
    CZelTenSignalWatch watch([&](int) {
        if (bStopping) return;
        bStopping = true;
        dlg.EndProgram();
    });
    PrintDemoStarted(venue, "the window's Exit");
    venue.StartPlay(engine, 600ms);
    dlg.show();
    const QRect screen = dlg.screen()->availableGeometry();
    for (int i = 0; i < 2; ++i) {
        boards[i]->resize(640, 400);
        boards[i]->move(screen.left() + i * 660, dlg.frameGeometry().bottom() + 10);
        boards[i]->show();
    }
    app.exec();
    EndDemo(venue, engine, start);
    return 0;
}
