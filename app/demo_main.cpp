/*
 * Runs the whole demo in one process: it sets up the venue on disk, opens the operator window and
 * two scoreboard windows on it, and lets play go on until the operator window finishes. The
 * venue's reader threads hand pictures to the windows through the view sink while the Qt event
 * loop runs here. The scores are copied before play starts, and EndDemo joins the play threads
 * before the windows, the engine and the venue go.
 */
#include "app/demo_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QWindow>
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
    // Asked before QApplication is built, because its constructor ends the process when no display
    // can be reached.
    if (const std::string problem = DisplayProblem("the demo's windows"); !problem.empty()) {
        std::cerr << "zeltennis: " << problem
                  << ". Run the demo without them with 'zeltennis --demo --no-window'.\n";
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);

    DemoVenue venue;
    if (!CreateDemoVenue(venue)) return 1;
    Engine engine(venue.Folder());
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
    // The sink runs on the reader threads and holds boards by reference, so the windows must stay
    // until StopPlay has joined those threads.
    venue.SetViewSink([&boards](int line, const CBoardView& view) {
        boards[static_cast<std::size_t>(line)]->PostView(view);
    });
    QObject::connect(&dlg, &QDialog::finished, &app, &QCoreApplication::quit);
    const DemoCourtScores start = DemoScores(engine.GetConfiguration());

    bool bStopping = false;
    SignalWatch watch([&](int) {
        // A second signal while the program is already ending is ignored.
        if (bStopping) return;
        bStopping = true;
        dlg.EndProgram();
    });
    PrintDemoStarted(venue, "File > Exit in the operator window (or Ctrl+C here)");
    venue.StartPlay(engine, 600ms);
    // The operator window in the top left corner, the boards below it (or beside it).
    dlg.move(dlg.screen()->availableGeometry().topLeft());
    dlg.show();
    // The window manager's frame is known once the window is on the screen.
    QElapsedTimer waited;
    waited.start();
    // app.exec() is not running yet, so events are handled here; the 2 seconds bound the wait
    // where the window is never exposed.
    while (!(dlg.windowHandle() && dlg.windowHandle()->isExposed()) && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    const QRect screen = dlg.screen()->availableGeometry();
    const QRect inner = dlg.geometry(), outer = dlg.frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const std::array<QRect, 2> places = DemoBoardPlaces(screen, outer, frame);
    for (int i = 0; i < 2; ++i) {
        boards[i]->setGeometry(places[static_cast<std::size_t>(i)]);
        boards[i]->show();
    }
    app.exec();
    EndDemo(venue, engine, start);
    return 0;
}
