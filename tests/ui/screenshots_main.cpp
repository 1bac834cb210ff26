// Takes the documentation's pictures of the real main window, the editor and the Live Feed
// dialog: a venue of a few live courts in a temporary folder, with a switch box and a controller
// on pseudo-terminals of this program and a direct output whose device is not there (the line
// status shows it down), the window opened on it, each window grabbed into a PNG file.
// Run it on a real display or under Xvfb (scripts/screenshots).
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/engine.h"
#include "config/configuration.h"
#include "engine/engine_parts.h"
#include "inputs/switch_frame.h"
#include "ui/dsply_position_dlg.h"
#include "ui/list_ctrl.h"
#include "ui/live_feed_dlg.h"
#include "ui/main_window.h"

namespace {
// The far side of a line of the venue: a pseudo-terminal whose other side the program opens.
struct Line {
    int master = -1, slave = -1;
    std::string path;
    Line() {
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        termios tio{};
        for (int fd : {master, slave}) {
            tcgetattr(fd, &tio);
            cfmakeraw(&tio);
            tcsetattr(fd, TCSANOW, &tio);
        }
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        path = name;
    }
    ~Line() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    // Reads away what the program sent, so that its writes never wait.
    void Drain() {
        char buf[4096];
        while (::read(master, buf, sizeof buf) > 0) {
        }
    }
};

PortSettings Serial(int number, const std::string& path) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = number;
    s.strName = path;
    return s;
}

void WriteVenue(const std::filesystem::path& dir, const Line& switchBox, const Line& controller) {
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
    CZelTenPortInput input;
    input.SetSettings(Serial(1, switchBox.path));
    input.SetFirstController(1);
    input.SetLastController(6);
    c.SetInput(-1, input);
    CZelTenPortOutput rtd;
    rtd.SetSettings(Serial(2, controller.path));
    c.SetOutput(-1, rtd);
    // The court drivers' adapter is not plugged in.
    CZelTenPortOutput drivers;
    drivers.SetSettings(Serial(3, "/dev/serial/by-id/usb-Court_Drivers-if00-port0"));
    drivers.SetOutputType(kOutputMdpStandard);
    c.SetOutput(-1, drivers);
    c.SaveToFile();
}

bool Save(QWidget& w, const QString& file) {
    // Grabbing renders the widget itself, so another window lying over it does not end up in the
    // picture.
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
    Line switchBox, controller;
    if (switchBox.master < 0 || controller.master < 0) return 1;
    WriteVenue(dir.path().toStdString(), switchBox, controller);
    Engine engine(dir.path().toStdString());
    engine.SetMessageSink([](const std::string&) {});  // the missing adapter is expected
    CZelTennisDlg window(engine);
    window.OnInitDialog();
    window.show();
    window.List()->SelectItem(1);
    QTimer drain;
    QObject::connect(&drain, &QTimer::timeout, [&] { controller.Drain(); });
    drain.start(50);
    // A press on court 6 (button 1: the next item), so that the input has heard something.
    QTimer::singleShot(300, [&] {
        const auto frame = EncodeSwitchFrame(4 * 5 + 1);
        if (frame) (void)::write(switchBox.master, frame->data(), frame->size());
    });
    int failures = 0;
    // After the line status has looked at the lines again.
    QTimer::singleShot(1600, [&] {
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
