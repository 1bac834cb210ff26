#include "app/headless_run.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/config_service.h"
#include "app/demo_venue.h"
#include "app/engine.h"
#include "app/feed_link.h"
#include "app/message_line.h"
#include "app/signal_watch.h"

namespace {
using namespace std::chrono_literals;

// Messages for the staff on standard error, one whole line per call from any thread.
void PrintMessage(const std::string& message) {
    std::cerr << MessageLine("zeltennis: " + message) + "\n" << std::flush;
}
// Qt's own warnings (a serial device that vanished, a socket error) go the same way.
void PrintQtMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    PrintMessage(text.toStdString());
}
void PrintStatus(const std::string& line) { std::cout << MessageLine(line) + "\n" << std::flush; }

void PrintStarted(const Engine& engine) {
    const StartReport& r = engine.GetStartReport();
    const char* file = r.bFileDamaged         ? "damaged and kept aside; what was read before the "
                                                "damage is used, the rest has its defaults"
                       : !r.keptAside.empty() ? "kept aside, defaults used"
                       : r.bFileLoaded        ? "loaded"
                       : r.bFileFound         ? "unreadable, defaults used"
                                              : "new";
    PrintStatus("ZelTennis " + std::string(ZELTEN_VERSION) + " running in " +
                engine.GetDataDirectory().string() + " (" + kConfigFileName + " " + file +
                (r.bFileSaved ? "" : ", cannot be saved") +
                "): " + std::to_string(r.nNumDsplyPositions) + " display positions, outputs open " +
                std::to_string(r.nOpenOutputs) + " of " + std::to_string(r.nNumOutputs) +
                ", inputs open " + std::to_string(r.nOpenInputs) + " of " +
                std::to_string(r.nNumInputs) + ". Stop with Ctrl+C or SIGTERM.");
}

}  // namespace

std::string CurrentFolderProblem(const std::error_code& error) {
    return "the folder this program was started in cannot be used as the venue's data folder (" +
           error.message() + "); start it in the folder of " + kConfigFileName + ".";
}

int RunWithoutWindow(int argc, char** argv, const CommandLine& cl) {
    qInstallMessageHandler(PrintQtMessage);
    QCoreApplication app(argc, argv);
    // A line that goes away under a write must give an error, not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    std::error_code folderError;
    const std::filesystem::path folder = std::filesystem::current_path(folderError);
    if (folderError) {
        PrintMessage(CurrentFolderProblem(folderError));
        return 1;
    }
    Engine engine(folder);
    engine.SetMessageSink(PrintMessage);

    bool bStopping = false;
    SignalWatch watch([&](int) {
        if (bStopping) return;
        bStopping = true;
        PrintStatus("ZelTennis stopping: switching the scoreboards off and closing the ports.");
        engine.Stop();
        app.quit();
    });
    if (!watch.Ok()) {
        PrintMessage("cannot watch for SIGINT, SIGTERM and SIGHUP; not starting.");
        return 1;
    }

    // A second engine in the folder has reported who holds it, and touches nothing.
    if (!engine.Start() && engine.GetStartReport().bRefused) return kExitFolderInUse;
    PrintStarted(engine);
    // `zeltennis-cfg apply` reaches the running venue on the session bus (the system bus when
    // ZELTEN_BUS=system, for a venue run as a system service); without one it runs all the same.
    ConfigService configService(engine);
    QString problem;
    const bool systemBus = qEnvironmentVariable("ZELTEN_BUS") == QLatin1String("system");
    // A venue PC without a desktop session has no session bus: then not even Qt's bus thread is
    // started (a session bus is named by DBUS_SESSION_BUS_ADDRESS or sits in the user's runtime
    // folder).
    // The runtime folder may be another user's (su without '-' keeps the desktop's): one this
    // user cannot enter holds no bus for it.
    const std::string runtimeBus = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString() + "/bus";
    std::error_code runtimeError;
    const bool sessionBusThere = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
                                 (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") &&
                                  std::filesystem::exists(runtimeBus, runtimeError));
    if (!systemBus && !sessionBusThere)
        problem = runtimeError ? QString::fromStdString("no session bus: " + runtimeBus + ": " +
                                                        runtimeError.message())
                               : QStringLiteral("no session bus");
    else
        configService.Register(
            systemBus ? QDBusConnection::systemBus() : QDBusConnection::sessionBus(), true,
            &problem);
    if (!problem.isEmpty())
        PrintMessage("'zeltennis-cfg apply' cannot reach this program (" + problem.toStdString() +
                     ").");
    FeedLink feed(engine, cl.feedBroker, PrintMessage);
    app.exec();
    engine.Stop();
    PrintStatus("ZelTennis stopped.");
    return 0;
}

int RunDemoWithoutWindow(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    DemoVenue venue;
    if (!CreateDemoVenue(venue)) return 1;
    // No windows to draw the boards in: a scoreboard monitor watches them.
    std::string error;
    if (!venue.OpenWatchLines(&error)) {
        std::cerr << "zeltennis: the demo venue cannot be set up: " << error << "\n";
        return 1;
    }
    Engine engine(venue.Folder());
    ReportDemoMessages(engine);
    if (!engine.Start()) {
        std::cerr << "zeltennis: the demo venue did not start\n";
        return 1;
    }
    const DemoCourtScores start = DemoScores(engine.GetConfiguration());
    SignalWatch watch([&](int) { app.quit(); });
    PrintDemoStarted(venue, "Ctrl+C");
    PrintDemoWatchLines(venue);
    venue.StartPlay(engine, 600ms);
    app.exec();
    EndDemo(venue, engine, start);
    return 0;
}
