// The ZelTennis program. With its window (app/window_main.cpp) or, with --no-window, without
// one until SIGINT or SIGTERM.
#include <QCoreApplication>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/demo_main.h"
#include "app/engine.h"
#include "app/signal_watch.h"
#include "app/window_main.h"

namespace {
void PrintStarted(const CZelTenEngine& engine) {
    const CZelTenStartReport& r = engine.GetStartReport();
    const char* file = !r.keptAside.empty() ? "kept aside, defaults used"
                       : r.bFileLoaded      ? "loaded"
                       : r.bFileFound       ? "unreadable, defaults used"
                                            : "new";
    std::cout << "ZelTennis " << ZELTEN_VERSION << " running in "
              << engine.GetDataDirectory().string() << " (" << kConfigFileName << " " << file
              << "): " << r.nNumDsplyPositions << " display positions, outputs open "
              << r.nOpenOutputs << " of " << r.nNumOutputs << ", inputs open " << r.nOpenInputs
              << " of " << r.nNumInputs << ". Stop with Ctrl+C or SIGTERM." << std::endl;
}

int RunWithoutWindow(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A line that goes away under a write must give an error, not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    CZelTenEngine engine(std::filesystem::current_path());
    engine.SetMessageSink(
        [](const std::string& message) { std::cerr << "zeltennis: " << message << std::endl; });

    bool bStopping = false;
    CZelTenSignalWatch watch([&](int) {
        if (bStopping) return;
        bStopping = true;
        std::cout << "ZelTennis stopping: switching the scoreboards off and closing the ports."
                  << std::endl;
        engine.Stop();
        app.quit();
    });
    if (!watch.Ok()) {
        std::cerr << "zeltennis: cannot watch for SIGINT and SIGTERM; not starting." << std::endl;
        return 1;
    }

    engine.Start();
    PrintStarted(engine);
    app.exec();
    engine.Stop();
    std::cout << "ZelTennis stopped." << std::endl;
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    const CZelTenCommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (cl.action) {
        case CZelTenCommandLine::Action::Help:
            std::cout << CommandLineHelp();
            return 0;
        case CZelTenCommandLine::Action::Version:
            std::cout << ZELTEN_VERSION << "\n";
            return 0;
        case CZelTenCommandLine::Action::Error:
            std::cerr << "zeltennis: " << cl.strError << "\nTry 'zeltennis --help'.\n";
            return 2;
        case CZelTenCommandLine::Action::Run:
            break;
    }
    if (cl.bDemo) return RunDemo(argc, argv, !cl.bNoWindow);
    if (!cl.bNoWindow) return RunWithWindow(argc, argv, cl);
    return RunWithoutWindow(argc, argv);
}
