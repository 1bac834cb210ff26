// The pictures of the configuration dialogs in docs/ (scripts/screenshots runs this under
// Xvfb): a sample venue in a temporary folder, each dialog opened on it as the operator sees it
// and grabbed into a PNG file. Not a test.
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

#include "config/configuration.h"
#include "devices/port_number.h"
#include "engine/engine_parts.h"
#include "ports/port_supervisor.h"
#include "ui/general_dlg.h"
#include "ui/inputs_dlg.h"
#include "ui/list_ctrl.h"
#include "ui/outputs_dlg.h"
#include "ui/players_dlg.h"
#include "ui/port_config_dlg.h"
#include "ui/traffic_monitor_wnd.h"

namespace {

// The port number is derived from the name, so the two always agree. Fields not set here keep
// their defaults.
PortSettings Serial(const std::string& name, int baud = 9600) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.strName = name;
    s.nPort = PortNumberFor(kPortSerial, name);
    s.nBaudRate = baud;
    return s;
}

// Fills the configuration in memory. Index -1 appends, so inputs, outputs and players keep the
// order given here, and main relies on it when it picks them by index.
void MakeVenue(CZelTenConfiguration& c) {
    c.SetHomeTeamName("Westfield");
    c.SetVisitorTeamName("Eastbrook");
    for (int i = 0; i < 8; ++i) c.AddDsplyPosition();
    c.SetNumDsplyPositions(8);
    const std::pair<const char*, int> inputs[] = {
        {"/dev/serial/by-id/usb-Court_Switch_Box_A-if00-port0", kInputSwitch},
        {"/dev/serial/by-id/usb-Court_Console_7-if00-port0", kInputKestrix}};
    // Controller ranges follow one another without overlap. The switch input takes 1 to 6 (first +
    // 5), so the next starts at 7, and the kInputKestrix input covers that one controller, 7 to 7.
    int first = 1;
    for (const auto& [name, type] : inputs) {
        CZelTenPortInput in;
        in.SetSettings(Serial(name));
        in.SetInputType(type);
        in.SetFirstController(first);
        in.SetLastController(type == kInputKestrix ? first : first + 5);
        first = in.GetLastController() + 1;
        c.SetInput(-1, in);
    }
    CZelTenPortOutput rtd;
    rtd.SetSettings(Serial("/dev/ttyS0", 19200));
    c.SetOutput(-1, rtd);
    // Being the second output, this network port has index 1, the one main opens for the output
    // and network port pictures.
    CZelTenPortOutput mdp;
    PortSettings net;
    net.nKind = kPortNetwork;
    net.strName = "192.168.1.50:4001";
    net.nPort = PortNumberFor(kPortNetwork, net.strName);
    mdp.SetSettings(net);
    mdp.SetOutputType(kOutputMdpStandard);
    c.SetOutput(-1, mdp);
    int number = 1;
    for (const char* name : {"Anna Adams", "Bea Brown", "Cara Cole", "Dora Diaz", "Eva Evans"}) {
        CZelTenPlayer p;
        p.SetNumber(number++);
        p.SetName(name);
        c.InsertPlayer(-1, p);
    }
}

// Failures are counted and do not stop the run, so one unwritable file does not cost the other
// pictures; main turns the count into its exit code.
int g_nFailures = 0;

void Shoot(QWidget& w, const QString& folder, const char* name) {
    w.show();
    w.raise();
    w.activateWindow();
    // Showing a window posts layout and paint events, and handling these can post more. Several
    // rounds let the window settle before it is grabbed.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    const QString file = QDir(folder).filePath(QString::fromLatin1(name) + ".png");
    if (!w.grab().save(file, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", file.toLocal8Bit().constData());
        ++g_nFailures;
        return;
    }
    std::printf("%s\n", file.toLocal8Bit().constData());
}

// Runs a modal dialog just long enough to take its picture.
template <typename Dlg>
void ShootModal(Dlg& dlg, const QString& folder, const char* name) {
    // exec blocks until the dialog closes, so the timer is started first and fires inside exec's
    // own event loop. With the dialog as its context, the timer cannot fire after the dialog is
    // destroyed.
    QTimer::singleShot(100, &dlg, [&dlg, folder, name] {
        Shoot(dlg, folder, name);
        // The qualified name runs QDialog's own reject even if Dlg overrides it. This ends exec.
        dlg.QDialog::reject();
    });
    dlg.exec();
}

}  // namespace

int main(int argc, char** argv) {
    InstallEngineParts();
    // Qt needs the application object before the first widget is made.
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    // The folder is deleted with this object. Declared before the configuration, it is destroyed
    // after it, so the data directory exists as long as the configuration does.
    QTemporaryDir data;
    CZelTenConfiguration live;
    live.SetDataDirectory(data.path().toStdString());
    MakeVenue(live);
    PortSupervisor ports(live);
    ChangeService changes(live, ports);

    {
        // Each dialog has a block of its own, so it is destroyed before the next one is shown.
        CZelTenGeneralDlg dlg(&changes);
        Shoot(dlg, folder, "dialog-general-options");
    }
    {
        CZelTenInputsDlg dlg(&changes);
        dlg.List()->SelectItem(0);
        Shoot(dlg, folder, "dialog-inputs");
    }
    {
        // The dialog gets a copy, so nothing it does to the input reaches the live configuration.
        CZelTenPortInput in = live.GetInput(0);
        CZelTenInputDlg dlg(&in);
        Shoot(dlg, folder, "dialog-configure-input");
    }
    {
        CZelTenOutputsDlg dlg(&changes);
        dlg.List()->SelectItem(1);
        Shoot(dlg, folder, "dialog-outputs");
    }
    {
        CZelTenPortOutput out = live.GetOutput(1);
        CZelTenOutputDlg dlg(&out);
        Shoot(dlg, folder, "dialog-configure-output");
    }
    {
        CZelTenPlayersDlg dlg(&changes);
        dlg.List()->SelectItem(1);
        Shoot(dlg, folder, "dialog-players");
    }
    {
        CZelTenPlayer player = live.GetPlayer(1);
        CZelTenPlayerDlg dlg(&player);
        Shoot(dlg, folder, "dialog-add-edit-player");
    }
    {
        CZelTenPortInput in = live.GetInput(0);
        CQxCommDlgPortCfg dlg(&in, 0);
        dlg.m_bOfferNetwork = true;
        dlg.m_bOfferClear = true;
        // Two USB adapters as a venue PC would list them.
        dlg.SetPortLister([] {
            SerialPortEntry a;
            a.strName = "/dev/ttyUSB0";
            a.strStableName = "/dev/serial/by-id/usb-Court_Switch_Box_A-if00-port0";
            a.strDescription = "USB-Serial Converter";
            a.strManufacturer = "Court Switch Box A";
            a.nVendorId = 0x0403;
            a.nProductId = 0x6001;
            // Copies the ids and the description, so the two adapters differ just in their names
            // and manufacturer text.
            SerialPortEntry b = a;
            b.strName = "/dev/ttyUSB1";
            b.strStableName = "/dev/serial/by-id/usb-Court_Console_7-if00-port0";
            b.strManufacturer = "Court Console 7";
            SerialPortEntry s;
            s.strName = "/dev/ttyS0";
            // This fixed list stands in for the ports of the machine, so the picture does not
            // depend on what is plugged in. The stable name of the first adapter is the one input
            // 0 is set to.
            return std::vector<SerialPortEntry>{s, a, b};
        });
        ShootModal(dlg, folder, "dialog-port-serial");
    }
    {
        CZelTenPortOutput out = live.GetOutput(1);
        CQxCommDlgPortCfg dlg(&out, 0);
        dlg.m_bOfferNetwork = true;
        dlg.m_bOfferClear = true;
        // A network port is shown here, so the list of serial ports is left empty.
        dlg.SetPortLister([] { return std::vector<SerialPortEntry>{}; });
        ShootModal(dlg, folder, "dialog-port-network");
    }
    {
        auto monitor = std::make_shared<TrafficMonitor>();
        monitor->RecordStatus("opened");
        // 21 bytes are listed and the language sets the other 18 to zero; sizeof passes on all 39.
        const std::uint8_t sw[39] = {0x55, 0xAA, 0,   0,    0,   0,   0x06, 0,   'S', 'W', 'I',
                                     'T',  'C',  'H', '\\', 'M', 'S', 'G',  '0', '0', '7'};
        for (int i = 0; i < 3; ++i) monitor->Record(TrafficDirection::kReceived, sw, sizeof sw);
        const char text[] = "Court 1  Adams/Brown     40 15  6 4  2 3    ";
        // One less than sizeof leaves out the terminating zero, so just the visible text is
        // recorded.
        monitor->Record(TrafficDirection::kSent, reinterpret_cast<const std::uint8_t*>(text),
                        sizeof text - 1);
        TrafficMonitorWindow wnd(monitor, "/dev/ttyS0 19200 8N1");
        Shoot(wnd, folder, "traffic-monitor");
    }
    return g_nFailures == 0 ? 0 : 1;
}
