// The program with its window. Without a display it says how to run without one.
#include "app/window_main.h"

#include <xcb/xcb.h>
#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/automation_server.h"
#include "app/config_service.h"
#include "app/engine.h"
#include "app/feed_link.h"
#include "app/headless_run.h"
#include "app/signal_watch.h"
#include "ui/automation_link.h"
#include "ui/draw_logo.h"
#include "ui/live_feed_dlg.h"
#include "ui/main_window.h"
#include "ui/traffic_monitor_wnd.h"

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

namespace {
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Why an X display cannot be opened, in the words of xcb's error codes.
std::string XcbConnectionError(int code) {
    switch (code) {
        case XCB_CONN_CLOSED_PARSE_ERR:
            return "the name cannot be read";
        case XCB_CONN_CLOSED_INVALID_SCREEN:
            return "the server has no such screen";
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
            return "out of memory";
        default:
            return "no X server answers there, or it refuses this user";
    }
}
}  // namespace

std::string DisplayProblem(const char* what) {
    const std::string display = Variable("DISPLAY");
    const std::string platform = Variable("QT_QPA_PLATFORM");
    if (display.empty() && Variable("WAYLAND_DISPLAY").empty() && platform.empty())
        return std::string("there is no display for ") + what +
               " (DISPLAY and WAYLAND_DISPLAY are not set)";
    // The window would open on X: on its own (no Wayland, no other platform named) or because
    // xcb is named. Qt aborts when that server is gone, so it is tried here first.
    const bool onX =
        platform.empty() ? Variable("WAYLAND_DISPLAY").empty() : platform.rfind("xcb", 0) == 0;
    if (!onX) return {};
    if (display.empty())
        return std::string("there is no display for ") + what +
               " (QT_QPA_PLATFORM names xcb, but DISPLAY is not set)";
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == 0) return {};
    return "the X display " + display + " cannot be reached (" + XcbConnectionError(error) +
           ") for " + what;
}

namespace {

// Tools > Live Feed...: OK saves ZelTenFeed.json and starts the feed again with what was set.
void RunLiveFeedDlg(QWidget* parent, FeedLink& feed, const std::filesystem::path& dir) {
    CZelTenLiveFeedDlg dlg(
        feed.GetSettings(), [&feed] { return feed.GetState(); }, parent);
    if (dlg.exec() != QDialog::Accepted) return;
    const CLiveFeedSettings settings = dlg.GetSettings();
    std::string error;
    if (!SaveFeedSettings(dir / kFeedSettingsFileName, settings, &error))
        QMessageBox::warning(parent, "Live Feed",
                             QString::fromStdString("The live feed settings could not be saved (" +
                                                    error + "); they hold for this run only."));
    feed.Restart(settings);
}
}  // namespace

int RunWithWindow(int argc, char** argv, const CommandLine& cl) {
    // Qt would abort without a display; say plainly what to do instead.
    if (const std::string problem = DisplayProblem("the operator window"); !problem.empty()) {
        std::cerr << "zeltennis: " << problem
                  << ". To run the venue without the window, start 'zeltennis --no-window': "
                     "the court inputs, the scoreboards and the saves run as with it, and the "
                     "settings are changed with 'zeltennis-cfg apply'.\n";
        return 2;
    }
    QApplication app(argc, argv);
    app.setApplicationName("ZelTennis");
    app.setApplicationVersion(ZELTEN_VERSION);
    // The desktop entry the package installs: task bars take the name and icon from it.
    QGuiApplication::setDesktopFileName("example.zeltennis.ZelTennis");
    QGuiApplication::setWindowIcon(ZelTennisIcon());
    // The window hides while an automation client holds the program; that is no end.
    app.setQuitOnLastWindowClosed(false);
    std::signal(SIGPIPE, SIG_IGN);

    QDBusConnection bus = QDBusConnection::sessionBus();
    std::unique_ptr<AutomationServer> server;
    if (cl.bAutomation || cl.bEmbedding) {
        server = std::make_unique<AutomationServer>(bus);
        if (server->Register() != AutomationServer::Registration::Registered) {
            std::cerr << "zeltennis: automation is not available: "
                      << server->GetProblem().toStdString() << ".\n";
            server.reset();
        }
    } else {
        if (!bus.isConnected())
            std::cerr << "zeltennis: no session bus; the program runs without automation.\n";
    }

    std::error_code folderError;
    const std::filesystem::path folder = std::filesystem::current_path(folderError);
    if (folderError) {
        std::cerr << "zeltennis: " << CurrentFolderProblem(folderError) << "\n";
        return 1;
    }
    Engine engine(folder);
    CZelTennisDlg dlg(engine);
    if (server) ConnectAutomation(*server, dlg);
    // `zeltennis-cfg apply` beside the automation object, under the name that object holds.
    ConfigService configService(engine);
    if (server) {
        QString problem;
        if (!configService.Register(bus, false, &problem))
            std::cerr << "zeltennis: 'zeltennis-cfg apply' cannot reach this program ("
                      << problem.toStdString() << ").\n";
    }
    // The Monitor buttons of the dialogs show each port's traffic in a window of its own.
    InstallMonitorWindows();
    // SIGTERM (the system going down) and SIGINT end the program as a confirmed exit does.
    SignalWatch watch([&dlg](int) { dlg.EndProgram(); });
    QObject::connect(&dlg, &QDialog::finished, &app, &QCoreApplication::quit);

    dlg.OnInitDialog();
    const StartReport& r = engine.GetStartReport();
    // Another engine holds the folder: it has been reported, and nothing here was touched.
    if (r.bRefused) return 3;
    std::cout << "ZelTennis " << ZELTEN_VERSION << " running in "
              << engine.GetDataDirectory().string() << " with its window"
              << (server ? " and " + std::string(kAutomationService) + " on the session bus"
                         : std::string())
              << ": " << r.nNumDsplyPositions << " display positions, outputs open "
              << r.nOpenOutputs << " of " << r.nNumOutputs << ", inputs open " << r.nOpenInputs
              << " of " << r.nNumInputs << "." << std::endl;
    FeedLink feed(engine, cl.feedBroker, [](const std::string& message) {
        std::cerr << "zeltennis: " << message << std::endl;
    });
    dlg.SetLiveFeedHandler([&] { RunLiveFeedDlg(&dlg, feed, engine.GetDataDirectory()); });
    dlg.SetFeedStatusSource([&feed] {
        CZelTennisDlg::CFeedStatus status;
        status.bEnabled = feed.GetSettings().bEnabled;
        status.strBroker =
            feed.GetSettings().strHost + ":" + std::to_string(feed.GetSettings().nPort);
        status.state = feed.GetState();
        return std::optional<CZelTennisDlg::CFeedStatus>(status);
    });
    dlg.show();
    app.exec();
    dlg.SetFeedStatusSource({});  // the feed goes before the window
    engine.Stop();
    std::cout << "ZelTennis stopped." << std::endl;
    return 0;
}
