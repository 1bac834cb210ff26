// The port-configuration dialog with pseudo-terminals standing in as the machine's serial ports:
// choosing one stores its device and line, ports plugged in or out while the dialog is open come
// and go in its list, a bad network address is refused with a message naming what is wrong, and
// Clear Port leaves a record without a port.
#include "ui/port_config_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <list>

#include "devices/comm_port.h"
#include "devices/port_number.h"
#include "support/pty_pair.h"
#include "ui/accessible_check.h"
#include "ui/modal_answer.h"

namespace {

// The machine's serial ports as the test plugs them in and out.
struct FakeMachine {
    // A list, so that a port can be taken from the front without moving the others. Removing a
    // pair is how a test unplugs its port.
    std::list<PtyPair> ptys;
    // Built anew from `ptys` on each call, so a lister that calls it reports ports added or
    // removed since the last time.
    std::vector<SerialPortEntry> List() const {
        std::vector<SerialPortEntry> out;
        for (const PtyPair& p : ptys) {
            SerialPortEntry e;
            e.strName = p.SlavePath();
            e.strDescription = "Test Adapter";
            e.strManufacturer = "Test Maker";
            // The two ids appear in the list's fourth column as four-digit hexadecimal,
            // "0403:6001".
            e.nVendorId = 0x0403;
            e.nProductId = 0x6001;
            out.push_back(e);
        }
        return out;
    }
};

// Finds a control by type and exact accessible name, which ties these tests to the names that a
// screen reader gets. With no match it records a failure and returns null.
template <typename T>
T* Child(QWidget* w, const QString& accessibleName) {
    for (T* c : w->findChildren<T*>())
        if (c->accessibleName() == accessibleName) return c;
    ADD_FAILURE() << "no control named " << accessibleName.toStdString();
    return nullptr;
}

// Compares the whole device name in column 0 and returns the row, or -1 when the device is not
// listed; the refresh test takes -1 as the sign that a port is gone.
int FindRow(QTreeWidget* list, const std::string& device) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).toStdString() == device) return i;
    return -1;
}

}  // namespace

TEST(PortConfigDlg, ChoosingAPortStoresItsDeviceAndLine) {
    FakeMachine machine;
    machine.ptys.emplace_back();
    machine.ptys.emplace_back();
    ASSERT_TRUE(machine.ptys.back().Ok());
    const std::string device = machine.ptys.back().SlavePath();

    CQxCommPort port;
    CQxCommDlgPortCfg dlg(&port, 0);
    // Set before exec(), so the dialog lists the pseudo-terminals. The lambda refers to `machine`,
    // which therefore has to outlive the dialog's run.
    dlg.SetPortLister([&] { return machine.List(); });
    dlg.m_bOfferNetwork = true;
    dlg.m_bOfferClear = true;

    // Armed before exec(), which does not return until the dialog is closed from inside this
    // action.
    WhenShown<CQxCommDlgPortCfg>([&](CQxCommDlgPortCfg* d) {
        auto* list = Child<QTreeWidget>(d, "Serial ports found:");
        ASSERT_EQ(list->topLevelItemCount(), 2);
        // The row is looked up by device name, so the test does not depend on the order of the
        // list.
        const int row = FindRow(list, device);
        ASSERT_GE(row, 0);
        EXPECT_EQ(list->topLevelItem(row)->text(1), "Test Adapter");
        EXPECT_EQ(list->topLevelItem(row)->text(2), "Test Maker");
        EXPECT_EQ(list->topLevelItem(row)->text(3), "0403:6001");
        // Selecting a row is enough to copy its device into the Device field, as the next check
        // shows.
        list->topLevelItem(row)->setSelected(true);
        EXPECT_EQ(Child<QLineEdit>(d, "Device:")->text().toStdString(), device);
        // Set as text, because the baud rate can be typed freely; the refusal cases below enter
        // "fast" here. The other boxes are set by looking up one of their entries.
        Child<QComboBox>(d, "Baud rate:")->setCurrentText("19200");
        auto* parity = Child<QComboBox>(d, "Parity:");
        parity->setCurrentIndex(parity->findText("Even"));
        auto* stop = Child<QComboBox>(d, "Stop bits:");
        stop->setCurrentIndex(stop->findText("2"));
        auto* flow = Child<QComboBox>(d, "Flow control:");
        flow->setCurrentIndex(flow->findText("Hardware (RTS/CTS)"));
        auto* bits = Child<QComboBox>(d, "Data bits:");
        bits->setCurrentIndex(bits->findText("7"));
        d->accept();
    });
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);

    const PortSettings& s = port.GetSettings();
    EXPECT_EQ(s.nKind, kPortSerial);
    EXPECT_EQ(s.strName, device);
    EXPECT_EQ(s.nBaudRate, 19200);
    EXPECT_EQ(s.nDataBits, 7);
    EXPECT_EQ(s.nParity, kParityEven);
    EXPECT_EQ(s.nStopBits, 2);
    EXPECT_EQ(s.nFlowControl, kFlowHardware);
    // The record started without a port, so its number must be the one PortNumberFor derives from
    // the chosen device.
    EXPECT_EQ(s.nPort, PortNumberFor(kPortSerial, device));
    // "7E2" puts data bits, parity and stop bits together: 7, Even, 2. The flow control follows as
    // RTS/CTS.
    EXPECT_EQ(port.GetDescription(), device + " 19200 7E2 RTS/CTS");
}

TEST(PortConfigDlg, ListFollowsPortsPluggedInAndOutWhileOpen) {
    FakeMachine machine;
    machine.ptys.emplace_back();
    const std::string first = machine.ptys.front().SlavePath();
    CQxCommPort port;
    CQxCommDlgPortCfg dlg(&port, 0);
    dlg.SetPortLister([&] { return machine.List(); });
    // A short interval, in milliseconds, so that many refreshes fit into the time WaitUntil
    // allows.
    dlg.SetRefreshInterval(20);

    // Set inside the dialog's run and checked after exec(), so the dialog is closed even when a
    // wait runs out of time.
    bool plugged = false;
    bool unplugged = false;
    WhenShown<CQxCommDlgPortCfg>([&](CQxCommDlgPortCfg* d) {
        auto* list = Child<QTreeWidget>(d, "Serial ports found:");
        EXPECT_EQ(list->topLevelItemCount(), 1);
        machine.ptys.emplace_back();  // an adapter plugged in
        const std::string second = machine.ptys.back().SlavePath();
        // WaitUntil runs the event loop from within this action, and that is what lets the
        // dialog's refresh timer fire while the test waits.
        plugged = WaitUntil([&] { return FindRow(list, second) >= 0; });
        // Destroys the first pair, so the next listing no longer has its device.
        machine.ptys.pop_front();  // the first one pulled out
        unplugged = WaitUntil([&] { return FindRow(list, first) < 0; });
        // Two ports minus the one pulled out leaves the second: the vanished row was removed and
        // the other not added twice.
        EXPECT_EQ(list->topLevelItemCount(), 1);
        d->reject();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_TRUE(plugged);
    EXPECT_TRUE(unplugged);
    EXPECT_EQ(port.GetSettings(), PortSettings());  // Cancel stores nothing
}

// A record on a USB adapter's plugging-order number is offered the adapter's stable name.
TEST(PortConfigDlg, ANumberedDeviceIsOfferedItsStableName) {
    const std::string stable = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9X1-if00-port0";
    // Only the USB entry has a stable name. The plain one covers a device for which there is
    // nothing to offer.
    auto lister = [&] {
        SerialPortEntry numbered, plain;
        numbered.strName = "/dev/ttyUSB0";
        numbered.strStableName = stable;
        plain.strName = "/dev/ttyS0";
        return std::vector<SerialPortEntry>{numbered, plain};
    };
    CQxCommPort port;
    PortSettings s;
    s.nKind = kPortSerial;
    s.strName = "/dev/ttyUSB0";
    s.nPort = PortNumberFor(kPortSerial, s.strName);
    port.SetSettings(s);
    CQxCommDlgPortCfg dlg(&port, 0);
    dlg.SetPortLister(lister);
    WhenShown<CQxCommDlgPortCfg>([&](CQxCommDlgPortCfg* d) {
        // Found by object name, because its text changes with the device. If it is missing, the
        // dialog is rejected so that exec() can return and the test can end.
        auto* note = d->findChild<QLabel*>("stableNameNote");
        if (!note) {
            ADD_FAILURE() << "no note on the device";
            d->reject();
            return;
        }
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text().toStdString(),
                  "/dev/ttyUSB0 is the number the system gave the adapter when it appeared; "
                  "another adapter may take it after a replug or a restart. Its stable name is " +
                      stable + ".");
        auto* device = Child<QLineEdit>(d, "Device:");
        device->setText("/dev/ttyS0");  // no stable name to offer
        EXPECT_FALSE(note->isVisible());
        // Goes back to the numbered device first, since the button needs a device with a stable
        // name to replace.
        device->setText("/dev/ttyUSB0");
        Child<QPushButton>(d, "Use the stable name")->click();
        EXPECT_EQ(device->text().toStdString(), stable);
        // The field now holds the stable name itself, so the note has nothing left to say.
        EXPECT_FALSE(note->isVisible());
        d->accept();
    });
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(port.GetName(), stable);
}

TEST(PortConfigDlg, TypedDevicePathIsStored) {
    CQxCommPort port;
    CQxCommDlgPortCfg dlg(&port, 0);
    // With an empty port list the device can only come from the text field, so a path that is not
    // listed must be accepted too.
    dlg.SetPortLister([] { return std::vector<SerialPortEntry>{}; });
    WhenShown<CQxCommDlgPortCfg>([&](CQxCommDlgPortCfg* d) {
        Child<QLineEdit>(d, "Device:")->setText("/dev/serial/by-id/usb-Venue_Court_Box-if00");
        d->accept();
    });
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(port.GetName(), "/dev/serial/by-id/usb-Venue_Court_Box-if00");
    EXPECT_EQ(port.GetType(), kPortSerial);
    // Only the sign is checked: a typed device gets some number above 0, whatever its value.
    EXPECT_GT(port.GetPort(), 0);
}

// One refused entry. `kind` is the port kind the dialog opens with, and the texts are typed as
// they stand, with empty ones for the fields that do not matter. `what` also becomes part of the
// test's name, so it must be unique and made of letters and digits.
struct BadFieldCase {
    const char* what;
    int kind;
    const char* device;
    const char* host;
    const char* netPort;
    const char* baud;
    const char* message;
};

// GoogleTest calls this to print the parameter; without it a failure would show the raw bytes of
// the struct.
void PrintTo(const BadFieldCase& c, std::ostream* os) { *os << c.what; }

class PortConfigDlgRefuses : public ::testing::TestWithParam<BadFieldCase> {};

TEST_P(PortConfigDlgRefuses, WithAMessageAndKeepsTheRecord) {
    const BadFieldCase& c = GetParam();
    CQxCommPort port;
    // Differs from a default record in kind, name and number, so the comparison at the end would
    // notice a field that a refused OK had overwritten or reset.
    PortSettings before;
    before.nKind = kPortSerial;
    before.strName = "/dev/ttyS0";
    before.nPort = 7;
    port.SetSettings(before);
    // The record is a serial port in each case; the kind passed here decides which page opens and
    // so which fields are checked.
    CQxCommDlgPortCfg dlg(&port, c.kind);
    dlg.SetPortLister([] { return std::vector<SerialPortEntry>{}; });
    dlg.m_bOfferNetwork = true;
    CBoxSeen seen;
    bool stillOpen = false;
    // Fills in both the serial and the network fields whatever the kind is. The expected message
    // therefore also shows that only the fields of the current kind were judged: the serial cases
    // leave the host empty and are not told about it.
    WhenShown<CQxCommDlgPortCfg>([&](CQxCommDlgPortCfg* d) {
        Child<QLineEdit>(d, "Device:")->setText(c.device);
        Child<QLineEdit>(d, "Host:")->setText(c.host);
        Child<QLineEdit>(d, "Port:")->setText(c.netPort);
        Child<QComboBox>(d, "Baud rate:")->setCurrentText(c.baud);
        AnswerBox(QMessageBox::Ok, &seen, [&] {});
        d->accept();
        // accept() returned after the message box was answered: the dialog must still be open.
        stillOpen = d->isVisible();
        // The refused accept() left the dialog running, so it is ended here; that is why exec() is
        // expected to return Rejected.
        d->reject();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_TRUE(seen.bShown);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(seen.strText.toStdString(), c.message);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_EQ(port.GetSettings(), before);
}

// The ports 0 and 70000 lie on either side of the range 1 to 65535, and "40x1" starts with digits
// but is not a number. Where a text was entered, the message quotes it unchanged, tab included.
// The last argument names each test after its `what`.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortConfigDlgRefuses,
    ::testing::Values(
        BadFieldCase{"NoHost", kPortNetwork, "", "", "4001", "9600",
                     "Please enter the host name or address of the serial device server."},
        BadFieldCase{"PortZero", kPortNetwork, "", "127.0.0.1", "0", "9600",
                     "\"0\" is not a network port: please enter a number from 1 to 65535."},
        BadFieldCase{"PortTooLarge", kPortNetwork, "", "127.0.0.1", "70000", "9600",
                     "\"70000\" is not a network port: please enter a number from 1 to 65535."},
        BadFieldCase{"PortNotDigits", kPortNetwork, "", "127.0.0.1", "40x1", "9600",
                     "\"40x1\" is not a network port: please enter a number from 1 to 65535."},
        BadFieldCase{"HostWithBlank", kPortNetwork, "", "dev server", "4001", "9600",
                     "\"dev server\" is not a host name or address: a name such as "
                     "devserver.local, an IPv4 address such as 192.168.1.50 or an IPv6 address, "
                     "without blanks."},
        BadFieldCase{"NoDevice", kPortSerial, "", "", "", "9600",
                     "Please choose a serial port from the list or enter its device, such as "
                     "/dev/ttyUSB0."},
        BadFieldCase{"RelativeDevice", kPortSerial, "ttyUSB0", "", "", "9600",
                     "\"ttyUSB0\" is not a device: please enter its full path, such as "
                     "/dev/ttyUSB0."},
        BadFieldCase{"ControlCharacterInDevice", kPortSerial, "/dev/tty\tUSB0", "", "", "9600",
                     "\"/dev/tty\tUSB0\" holds a character that the configuration file cannot "
                     "store."},
        BadFieldCase{"BadBaud", kPortSerial, "/dev/ttyUSB0", "", "", "fast",
                     "\"fast\" is not a baud rate: please enter a whole number above 0, such as "
                     "9600."}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(PortConfigDlg, NetworkAddressIsStoredAsHostColonPort) {
    struct Case {
        const char* host;
        const char* port;
        const char* name;
    };
    // An IPv6 address goes into brackets, since its own colons would run into the one before the
    // port: "::1" and 10001 become "[::1]:10001". The capitals of "DevServer.local" are stored as
    // typed.
    for (const Case& c :
         {Case{"127.0.0.1", "4001", "127.0.0.1:4001"}, Case{"::1", "10001", "[::1]:10001"},
          Case{"DevServer.local", "4002", "DevServer.local:4002"}}) {
        CQxCommPort port;
        // The record has no port yet, so the kind given here makes the dialog start as a network
        // port.
        CQxCommDlgPortCfg dlg(&port, kPortNetwork);
        dlg.m_bOfferNetwork = true;
        dlg.SetPortLister([] { return std::vector<SerialPortEntry>{}; });
        WhenShown<CQxCommDlgPortCfg>([&](CQxCommDlgPortCfg* d) {
            Child<QLineEdit>(d, "Host:")->setText(c.host);
            Child<QLineEdit>(d, "Port:")->setText(c.port);
            d->accept();
        });
        ASSERT_EQ(dlg.exec(), QDialog::Accepted) << c.name;
        EXPECT_EQ(port.GetType(), kPortNetwork);
        EXPECT_EQ(port.GetName(), c.name);
        EXPECT_EQ(port.GetDescription(), std::string("TCP ") + c.name);
    }
    // Case does not make another device server.
    EXPECT_EQ(PortNumberFor(kPortNetwork, "DevServer.local:4002"),
              PortNumberFor(kPortNetwork, "devserver.LOCAL:4002"));
}

TEST(PortConfigDlg, ClearPortLeavesNoPortAndKeepsTheNumberOfTheDeviceOtherwise) {
    CQxCommPort port;
    PortSettings s;
    s.nKind = kPortSerial;
    s.strName = "/dev/ttyS3";
    s.nPort = 3;  // a number the record came with keeps while the device stays
    s.nBaudRate = 4800;
    port.SetSettings(s);
    {
        CQxCommDlgPortCfg dlg(&port, 0);
        dlg.SetPortLister([] { return std::vector<SerialPortEntry>{}; });
        // Changes the baud rate alone. As the device stays the same, the number 3 must stay as
        // well and not be worked out again from the name.
        WhenShown<CQxCommDlgPortCfg>([](CQxCommDlgPortCfg* d) {
            Child<QComboBox>(d, "Baud rate:")->setCurrentText("9600");
            d->accept();
        });
        ASSERT_EQ(dlg.exec(), QDialog::Accepted);
        EXPECT_EQ(port.GetPort(), 3);
        EXPECT_EQ(port.GetSettings().nBaudRate, 9600);
    }
    CQxCommDlgPortCfg dlg(&port, 0);
    // Clear Port is an option that the caller switches on before the dialog runs; the check on
    // isVisible() below depends on it.
    dlg.m_bOfferClear = true;
    dlg.SetPortLister([] { return std::vector<SerialPortEntry>{}; });
    WhenShown<CQxCommDlgPortCfg>([](CQxCommDlgPortCfg* d) {
        auto* clear = Child<QPushButton>(d, "Clear Port");
        ASSERT_TRUE(clear->isVisible());
        // The click alone ends the dialog with Accepted; nothing here calls accept().
        clear->click();
    });
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);
    // Clearing resets the kind, not just the name, and the description becomes empty instead of
    // showing line settings without a device.
    EXPECT_EQ(port.GetType(), kPortNone);
    EXPECT_EQ(port.GetName(), "");
    EXPECT_EQ(port.GetDescription(), "");
}

TEST(PortConfigDlg, EveryControlHasAnAccessibleName) {
    CQxCommPort port;
    CQxCommDlgPortCfg dlg(&port, 0);
    // Both options are switched on, so that the controls they bring are checked along with the
    // others.
    dlg.m_bOfferNetwork = true;
    dlg.m_bOfferClear = true;
    WhenShown<CQxCommDlgPortCfg>([](CQxCommDlgPortCfg* d) {
        // The helper returns the controls without a name; comparing with an empty list makes a
        // failure print which ones they are.
        EXPECT_EQ(UnnamedControls(d), std::vector<std::string>{});
        EXPECT_EQ(ShortcutLabelsWithoutField(d), std::vector<std::string>{});
        // Ends the dialog once the checks are done; the result of exec() does not matter here.
        d->reject();
    });
    dlg.exec();
}
