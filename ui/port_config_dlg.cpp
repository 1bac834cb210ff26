/*
 * Runs the modal dialog that edits one port record. The constructor copies the record's settings,
 * builds a serial and a network page and fills them from that copy. While the operator types, the
 * text signals lead to CurrentSettings, which turns the widgets back into a PortSettings; the
 * displayed port number and the checks of OK both use that result. The record itself is written
 * only when OK passes the checks or when the port is cleared. Device scans by timer run only
 * inside exec, which also reads the two offer flags, so callers set those beforehand.
 */
#include "ui/port_config_dlg.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "devices/comm_port.h"
#include "devices/network_address.h"
#include "devices/port_number.h"
#include "lines/serial_line_settings.h"
#include "ui/accessibility.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"

namespace {

// Column numbers of the device list, in the order of its header labels. The stable name must stay
// last, because RefreshPortList uses it as the end of the columns it sizes.
enum { kColDevice, kColDescription, kColMaker, kColUsbIds, kColStable };

// The buddy link makes the label's mnemonic move the focus to the field. The field gets the same
// text as its accessible name, without the mnemonic mark. The label has no parent until the caller
// adds it to a layout.
QLabel* BuddyLabel(const QString& text, QWidget* field) {
    auto* label = new QLabel(text);
    label->setBuddy(field);
    field->setAccessibleName(WithoutMnemonic(text));
    return label;
}

// A value that no item carries leaves the selection as it was. In a freshly filled box that is the
// first item, so stored data bits of 9 would show 5.
void SelectData(QComboBox* cb, int value) {
    const int i = cb->findData(value);
    if (i >= 0) cb->setCurrentIndex(i);
}

// A negative id means the device has none and gives an empty cell. Otherwise both ids become four
// hex digits: vendor 1027 and product 24577 give "0403:6001".
QString UsbIds(const SerialPortEntry& e) {
    if (e.nVendorId < 0 || e.nProductId < 0) return {};
    return QStringLiteral("%1:%2")
        .arg(e.nVendorId & 0xFFFF, 4, 16, QLatin1Char('0'))
        .arg(e.nProductId & 0xFFFF, 4, 16, QLatin1Char('0'));
}

// Device names are in the system's 8-bit encoding. CurrentSettings converts back with toLocal8Bit,
// so an untouched name still compares equal to the stored one.
QString Local(const std::string& s) { return QString::fromLocal8Bit(s.data(), s.size()); }

}  // namespace

// pPort is read at once and must not be null. m_original has to be filled before BuildWidgets,
// which ends by loading the fields from it. No scan happens here; the first comes with exec or
// SetPortLister.
CQxCommDlgPortCfg::CQxCommDlgPortCfg(CQxCommPort* pPort, int nStartKind, QWidget* pParent)
    : QDialog(pParent), m_pPort(pPort), m_nStartKind(nStartKind), m_lister(&ListSerialPorts) {
    m_original = pPort->GetSettings();
    InstallAccessibility();
    setWindowTitle(QStringLiteral("Configure Port"));
    setObjectName(QStringLiteral("CQxCommDlgPortCfg"));
    BuildWidgets();
}

// Scans at once with the new lister, so the list can be filled before the dialog runs. An empty
// function counts as a machine without ports.
void CQxCommDlgPortCfg::SetPortLister(PortLister lister) {
    m_lister = std::move(lister);
    RefreshPortList();
}

// Changes only the period; starting and stopping stay with exec.
void CQxCommDlgPortCfg::SetRefreshInterval(int nMilliseconds) {
    m_refreshTimer->setInterval(nMilliseconds);
}

// Creates the widgets first, connects the signals next and loads the values last. The slots reach
// across both pages, so a signal arriving earlier would meet null pointers.
void CQxCommDlgPortCfg::BuildWidgets() {
    auto* top = new QVBoxLayout(this);

    auto* kindRow = new QFormLayout;
    m_cbKind = new QComboBox;
    m_cbKind->addItem(QStringLiteral("Serial port of this computer"), kPortSerial);
    m_cbKind->addItem(QStringLiteral("Network (serial device server)"), kPortNetwork);
    kindRow->addRow(BuddyLabel(QStringLiteral("&Kind:"), m_cbKind), m_cbKind);
    top->addLayout(kindRow);

    // Page 0 is serial and page 1 network; OnKindChanged selects them by these indexes, so the
    // order of the addWidget calls matters.
    m_pages = new QStackedWidget;
    top->addWidget(m_pages);

    // Serial page.
    auto* serial = new QWidget;
    auto* serialLayout = new QVBoxLayout(serial);
    serialLayout->setContentsMargins(0, 0, 0, 0);
    m_listPorts = new QTreeWidget;
    m_listPorts->setRootIsDecorated(false);
    m_listPorts->setAllColumnsShowFocus(true);
    m_listPorts->setHeaderLabels({QStringLiteral("Device"), QStringLiteral("Description"),
                                  QStringLiteral("Maker"), QStringLiteral("USB ids"),
                                  QStringLiteral("Stable name")});
    m_listPorts->header()->setStretchLastSection(true);
    m_listPorts->setMinimumHeight(110);
    auto* listLabel = BuddyLabel(QStringLiteral("Serial ports &found:"), m_listPorts);
    serialLayout->addWidget(listLabel);
    serialLayout->addWidget(m_listPorts);

    auto* line = new QFormLayout;
    m_editDevice = new QLineEdit;
    m_editDevice->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
    // The example is no value: a reader hears what the field is for.
    m_editDevice->setAccessibleDescription(
        QStringLiteral("The path of the serial device, for example /dev/ttyUSB0"));
    line->addRow(BuddyLabel(QStringLiteral("&Device:"), m_editDevice), m_editDevice);
    // A USB adapter's number follows the order of plugging; its stable name does not.
    m_labelStable = new QLabel;
    m_labelStable->setObjectName(QStringLiteral("stableNameNote"));
    m_labelStable->setWordWrap(true);
    m_labelStable->setAccessibleName(QStringLiteral("Device note"));
    m_btnUseStable = new QPushButton(QStringLiteral("Use the s&table name"));
    m_btnUseStable->setAccessibleName(QStringLiteral("Use the stable name"));
    // Without this the button would take over Enter whenever it has the focus, instead of leaving
    // it to the default button.
    m_btnUseStable->setAutoDefault(false);
    auto* stableRow = new QHBoxLayout;
    stableRow->addWidget(m_labelStable, 1);
    stableRow->addWidget(m_btnUseStable, 0, Qt::AlignTop);
    line->addRow(stableRow);
    // The offered name is read at the click, so the button uses what ShowStableName stored last.
    // Setting the text then recomputes the number and the note.
    connect(m_btnUseStable, &QPushButton::clicked, this,
            [this] { m_editDevice->setText(m_strStableOffered); });
    m_cbBaudRate = new QComboBox;
    // Rates outside the standard list can be typed, which is why CurrentSettings parses the text
    // of this box, while the other line settings come from item data.
    m_cbBaudRate->setEditable(true);
    for (const qint32 rate : QSerialPortInfo::standardBaudRates())
        m_cbBaudRate->addItem(QString::number(rate));
    line->addRow(BuddyLabel(QStringLiteral("&Baud rate:"), m_cbBaudRate), m_cbBaudRate);
    m_cbDataBits = new QComboBox;
    // The number is stored as item data as well as text; SelectData finds the item by it and
    // CurrentSettings reads it back.
    for (int bits = 5; bits <= 8; ++bits) m_cbDataBits->addItem(QString::number(bits), bits);
    line->addRow(BuddyLabel(QStringLiteral("Data b&its:"), m_cbDataBits), m_cbDataBits);
    m_cbParity = new QComboBox;
    m_cbParity->addItem(QStringLiteral("None"), kParityNone);
    m_cbParity->addItem(QStringLiteral("Even"), kParityEven);
    m_cbParity->addItem(QStringLiteral("Odd"), kParityOdd);
    m_cbParity->addItem(QStringLiteral("Mark"), kParityMark);
    m_cbParity->addItem(QStringLiteral("Space"), kParitySpace);
    line->addRow(BuddyLabel(QStringLiteral("&Parity:"), m_cbParity), m_cbParity);
    m_cbStopBits = new QComboBox;
    m_cbStopBits->addItem(QStringLiteral("1"), 1);
    m_cbStopBits->addItem(QStringLiteral("2"), 2);
    line->addRow(BuddyLabel(QStringLiteral("&Stop bits:"), m_cbStopBits), m_cbStopBits);
    m_cbFlowControl = new QComboBox;
    m_cbFlowControl->addItem(QStringLiteral("None"), kFlowNone);
    m_cbFlowControl->addItem(QStringLiteral("Hardware (RTS/CTS)"), kFlowHardware);
    m_cbFlowControl->addItem(QStringLiteral("Software (XON/XOFF)"), kFlowSoftware);
    line->addRow(BuddyLabel(QStringLiteral("&Flow control:"), m_cbFlowControl), m_cbFlowControl);
    serialLayout->addLayout(line);
    m_pages->addWidget(serial);

    // Network page.
    auto* network = new QWidget;
    auto* netLayout = new QFormLayout(network);
    netLayout->setContentsMargins(0, 0, 0, 0);
    m_editHost = new QLineEdit;
    m_editHost->setPlaceholderText(QStringLiteral("192.168.1.50"));
    m_editHost->setMaxLength(253);  // the longest host name there is
    m_editHost->setAccessibleDescription(QStringLiteral(
        "The name or address of the serial device server, for example 192.168.1.50"));
    netLayout->addRow(BuddyLabel(QStringLiteral("&Host:"), m_editHost), m_editHost);
    m_editNetPort = new QLineEdit;
    m_editNetPort->setPlaceholderText(QStringLiteral("4001"));
    m_editNetPort->setAccessibleDescription(
        QStringLiteral("The TCP port of the serial device server, for example 4001"));
    netLayout->addRow(BuddyLabel(QStringLiteral("P&ort:"), m_editNetPort), m_editNetPort);
    m_pages->addWidget(network);

    auto* numberRow = new QFormLayout;
    m_labelNumber = new QLabel;
    m_labelNumber->setTextInteractionFlags(Qt::TextSelectableByKeyboard |
                                           Qt::TextSelectableByMouse);
    // Must follow setTextInteractionFlags, which sets a focus policy of its own. Tab focus lets
    // keyboard users reach and copy the number.
    m_labelNumber->setFocusPolicy(Qt::TabFocus);
    numberRow->addRow(BuddyLabel(QStringLiteral("Port number:"), m_labelNumber), m_labelNumber);
    MarkValueLabel(m_labelNumber);
    top->addLayout(numberRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // A button of the reset role triggers neither accepted nor rejected of the box, so it needs
    // its own connection below.
    m_btnClear = buttons->addButton(QStringLiteral("C&lear Port"), QDialogButtonBox::ResetRole);
    m_btnClear->setAccessibleName(QStringLiteral("Clear Port"));
    m_btnClear->setToolTip(QStringLiteral("The record gets no port"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
    top->addWidget(buttons);
    // accept is virtual, so this connection reaches the override with the checks although it names
    // QDialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_btnClear, &QPushButton::clicked, this, &CQxCommDlgPortCfg::OnClear);

    // Connected only after the items were added: the first addItem already changes the current
    // index and would have called the slot before the pages existed.
    connect(m_cbKind, &QComboBox::currentIndexChanged, this, &CQxCommDlgPortCfg::OnKindChanged);
    connect(m_listPorts, &QTreeWidget::itemSelectionChanged, this,
            &CQxCommDlgPortCfg::OnDeviceChosen);
    // Activating a row that is already selected changes no selection. This connection still puts
    // its name back into the field after the operator has typed something else.
    connect(m_listPorts, &QTreeWidget::itemActivated, this, [this] { OnDeviceChosen(); });
    connect(m_editDevice, &QLineEdit::textChanged, this, &CQxCommDlgPortCfg::UpdatePortNumber);
    connect(m_editHost, &QLineEdit::textChanged, this, &CQxCommDlgPortCfg::UpdatePortNumber);
    connect(m_editNetPort, &QLineEdit::textChanged, this, &CQxCommDlgPortCfg::UpdatePortNumber);

    // Plugging a USB adapter in or out changes the list; looking once a second is cheap (a scan
    // of the system's tty class) and needs nothing beyond what the serial library reads anyway.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(1000);
    connect(m_refreshTimer, &QTimer::timeout, this, &CQxCommDlgPortCfg::RefreshPortList);

    // The setters called here fire the slots connected above, which by now find all their widgets
    // and the timer in place.
    LoadFromPort();
    resize(620, sizeHint().height());
}

// Fills both pages from m_original. The line settings are loaded for a network record too, so they
// are there if the operator switches to serial.
void CQxCommDlgPortCfg::LoadFromPort() {
    const PortSettings& s = m_original;
    int kind = m_nStartKind != 0 ? m_nStartKind : s.nKind;
    // Anything but network opens the serial page, including the kind of a record that has no port
    // yet.
    if (kind != kPortNetwork) kind = kPortSerial;
    SelectData(m_cbKind, kind);
    // Only a serial record's name is a device path; a network address must not land in this field.
    if (s.nKind == kPortSerial) m_editDevice->setText(Local(s.strName));
    m_cbBaudRate->setCurrentText(QString::number(s.nBaudRate));
    SelectData(m_cbDataBits, s.nDataBits);
    SelectData(m_cbParity, s.nParity);
    SelectData(m_cbStopBits, s.nStopBits);
    SelectData(m_cbFlowControl, s.nFlowControl);
    if (s.nKind == kPortNetwork) {
        NetworkAddress address;
        if (ParseNetworkAddress(s.strName, &address)) {
            m_editHost->setText(ToQt(address.strHost));
            m_editNetPort->setText(QString::number(address.nPort));
        } else {
            // A stored address that does not parse is shown whole in the host field, with the port
            // left empty, so the operator can correct it.
            m_editHost->setText(ToQt(s.strName));
        }
    }
    // Called directly because selecting the item that is already current sends no signal; a serial
    // record would otherwise depend on the widgets' initial state.
    OnKindChanged();
    UpdatePortNumber();
}

// The scan before the event loop fills the list for the first display, and the timer keeps it
// current until the loop ends.
int CQxCommDlgPortCfg::exec() {
    // A record that is already on the network keeps the choice of kind even where network is not
    // offered; otherwise it could not be moved to a serial port.
    m_cbKind->setEnabled(m_bOfferNetwork || m_original.nKind == kPortNetwork);
    m_btnClear->setVisible(m_bOfferClear);
    RefreshPortList();
    m_refreshTimer->start();
    const int result = QDialog::exec();
    m_refreshTimer->stop();
    return result;
}

// Runs at every timer tick but rebuilds the rows only when the ports differ from those shown, so
// the selection, scroll position and column widths are not disturbed each second.
void CQxCommDlgPortCfg::RefreshPortList() {
    std::vector<SerialPortEntry> ports = m_lister ? m_lister() : std::vector<SerialPortEntry>{};
    // Two lists count as equal when label and stable name agree entry by entry, in the same order.
    // A change in anything else does not rebuild the rows.
    auto key = [](const std::vector<SerialPortEntry>& list) {
        std::vector<std::string> k;
        for (const auto& e : list) k.push_back(e.Label() + "|" + e.strStableName);
        return k;
    };
    if (!m_shownPorts.empty() && key(ports) == key(m_shownPorts)) return;
    // Nothing was shown and nothing is found. When the last port is unplugged, m_shownPorts is
    // still filled, so the code goes on and empties the list.
    if (m_shownPorts.empty() && ports.empty() && m_listPorts->topLevelItemCount() == 0) return;
    m_shownPorts = std::move(ports);

    const QString device = m_editDevice->text();
    // Clearing and reselecting would otherwise call OnDeviceChosen, which could replace a typed
    // /dev/ttyUSB0 by the row's stable name without the operator choosing anything.
    const QSignalBlocker block(m_listPorts);
    m_listPorts->clear();
    for (const SerialPortEntry& e : m_shownPorts) {
        auto* item = new QTreeWidgetItem(m_listPorts);
        item->setText(kColDevice, Local(e.strName));
        item->setText(kColDescription, Local(e.strDescription));
        item->setText(kColMaker, Local(e.strManufacturer));
        item->setText(kColUsbIds, UsbIds(e));
        item->setText(kColStable, Local(e.strStableName));
        // Selects the row again that the field names by either path. The test for empty matters:
        // an empty field would equal the empty stable-name cell of a port without one.
        if (!device.isEmpty() &&
            (device == item->text(kColDevice) || device == item->text(kColStable)))
            item->setSelected(true);
    }
    // The last column is left out because it stretches over the remaining width.
    for (int c = 0; c < kColStable; ++c) m_listPorts->resizeColumnToContents(c);
    // The note is looked up in m_shownPorts, so a new list can make it appear or vanish while the
    // text stays the same.
    ShowStableName();
}

void CQxCommDlgPortCfg::OnKindChanged() {
    const int kind = m_cbKind->currentData().toInt();
    m_pages->setCurrentIndex(kind == kPortNetwork ? 1 : 0);
    UpdatePortNumber();
}

// Losing the selection keeps the text in the field. Setting a new text updates the port number and
// the note through textChanged.
void CQxCommDlgPortCfg::OnDeviceChosen() {
    const QList<QTreeWidgetItem*> chosen = m_listPorts->selectedItems();
    if (chosen.isEmpty()) return;
    // The stable name survives replugging in another order; the plain path is the fallback.
    const QString stable = chosen.front()->text(kColStable);
    m_editDevice->setText(stable.isEmpty() ? chosen.front()->text(kColDevice) : stable);
}

// Starts from m_original, so the record keeps its line settings and edits made in the dialog are
// dropped. It calls QDialog::accept because this class's accept would check the fields and store
// them over the cleared port. The caller sees the same result as for OK.
void CQxCommDlgPortCfg::OnClear() {
    PortSettings s = m_original;
    s.nKind = kPortNone;
    s.nPort = 0;
    s.strName.clear();
    m_pPort->SetSettings(s);
    QDialog::accept();
}

// Starts from m_original, so whatever the chosen page does not show keeps its stored value; a
// network port, for example, retains the record's baud rate. Values may be invalid here, since
// CheckFields judges them later.
PortSettings CQxCommDlgPortCfg::CurrentSettings() const {
    PortSettings s = m_original;
    s.nKind = m_cbKind->currentData().toInt();
    if (s.nKind == kPortNetwork) {
        QString host = m_editHost->text().trimmed();
        // An IPv6 address has colons of its own and needs brackets to set the port apart: fe80::1
        // with port 4001 becomes [fe80::1]:4001. A host typed with its bracket is left alone.
        if (host.contains(':') && !host.startsWith('[')) host = '[' + host + ']';
        s.strName = (host + ':' + m_editNetPort->text().trimmed()).toLatin1().toStdString();
    } else {
        s.strName = m_editDevice->text().trimmed().toLocal8Bit().toStdString();
        bool ok = false;
        const int rate = m_cbBaudRate->currentText().trimmed().toInt(&ok);
        // Text that is not a whole number becomes 0, which CheckFields refuses.
        s.nBaudRate = ok ? rate : 0;
        s.nDataBits = m_cbDataBits->currentData().toInt();
        s.nParity = m_cbParity->currentData().toInt();
        s.nStopBits = m_cbStopBits->currentData().toInt();
        s.nFlowControl = m_cbFlowControl->currentData().toInt();
    }
    // The same port keeps the number it has; another one gets the number of its device.
    if (s.nKind == m_original.nKind && s.strName == m_original.strName && m_original.nPort != 0)
        s.nPort = m_original.nPort;
    else
        s.nPort = PortNumberFor(s.nKind, s.strName);
    return s;
}

// Runs on every edit of device, host or network port, so the number shown is the one OK would
// store.
void CQxCommDlgPortCfg::UpdatePortNumber() {
    const PortSettings s = CurrentSettings();
    m_labelNumber->setText(s.nPort == 0 ? QStringLiteral("(none)") : QString::number(s.nPort));
    ShowStableName();
}

// Offers the stable name only when the field holds the plain path of a listed device that has one.
// A path under /dev/serial/ gets no note.
void CQxCommDlgPortCfg::ShowStableName() {
    const QString device = m_editDevice->text().trimmed();
    QString stable;
    if (m_cbKind->currentData().toInt() == kPortSerial &&
        !device.startsWith(QStringLiteral("/dev/serial/")))
        for (const SerialPortEntry& e : m_shownPorts)
            if (!e.strStableName.empty() && Local(e.strName) == device)
                stable = Local(e.strStableName);
    // Stored even when empty, so that the button never keeps an offer for an earlier device.
    m_strStableOffered = stable;
    m_labelStable->setText(
        stable.isEmpty()
            ? QString()
            : QStringLiteral("%1 is the number the system gave the adapter when it appeared; "
                             "another adapter may take it after a replug or a restart. Its "
                             "stable name is %2.")
                  .arg(device, stable));
    m_labelStable->setAccessibleDescription(m_labelStable->text());
    m_labelStable->setVisible(!stable.isEmpty());
    m_btnUseStable->setVisible(!stable.isEmpty());
}

// Stops at the first field that fails, and writes *pSettings only after all checks have passed.
bool CQxCommDlgPortCfg::CheckFields(PortSettings* pSettings) {
    // The message comes first, then the focus, so the operator returns to the field at fault. A
    // line edit also gets its text selected for overtyping; the baud-rate box only gets the focus.
    auto refuse = [this](QWidget* field, const QString& text) {
        ShowPlainMessage(this, text);
        field->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
        return false;
    };
    const PortSettings s = CurrentSettings();
    if (s.nKind == kPortNetwork) {
        const QString host = m_editHost->text().trimmed();
        const QString port = m_editNetPort->text().trimmed();
        if (host.isEmpty())
            return refuse(m_editHost,
                          QStringLiteral("Please enter the host name or address of the serial "
                                         "device server."));
        bool ok = false;
        const int n = port.toInt(&ok);
        // toInt accepts a sign, so "+4001" would pass as 4001 while the stored address kept the
        // plus; the sign is therefore refused separately.
        if (!ok || n < 1 || n > 65535 || port.startsWith('+') || port.startsWith('-'))
            return refuse(m_editNetPort,
                          QStringLiteral("\"%1\" is not a network port: please enter a number "
                                         "from 1 to 65535.")
                              .arg(port));
        NetworkAddress address;
        // The typed host is tested as well as the joined address, because the conversion to
        // Latin-1 in CurrentSettings cannot carry every character. The port has passed by now, so
        // the complaint goes to the host.
        if (!FromQt(host) || !ParseNetworkAddress(s.strName, &address))
            return refuse(m_editHost,
                          QStringLiteral("\"%1\" is not a host name or address: a name such as "
                                         "devserver.local, an IPv4 address such as "
                                         "192.168.1.50 or an IPv6 address, without blanks.")
                              .arg(host));
    } else {
        const QString device = m_editDevice->text().trimmed();
        if (device.isEmpty())
            return refuse(m_editDevice,
                          QStringLiteral("Please choose a serial port from the list or enter "
                                         "its device, such as /dev/ttyUSB0."));
        if (!device.startsWith('/'))
            return refuse(m_editDevice,
                          QStringLiteral("\"%1\" is not a device: please enter its full path, "
                                         "such as /dev/ttyUSB0.")
                              .arg(device));
        // Control characters, such as a tab pasted into the middle of the path, are refused;
        // blanks at the ends were already trimmed.
        if (!FromQt(device) || std::any_of(device.begin(), device.end(), [](QChar c) {
                return c.unicode() < 0x20 || c.unicode() == 0x7F;
            }))
            return refuse(m_editDevice,
                          QStringLiteral("\"%1\" holds a character that the configuration file "
                                         "cannot store.")
                              .arg(device));
        SerialLine line;
        std::string error;
        // The conversion is only a trial and its result is dropped. A failure leads to the baud
        // rate, the one line setting that can be typed freely.
        if (s.nBaudRate <= 0 || !ToSerialLine(s, &line, &error))
            return refuse(m_cbBaudRate,
                          QStringLiteral("\"%1\" is not a baud rate: please enter a whole number "
                                         "above 0, such as 9600.")
                              .arg(m_cbBaudRate->currentText()));
    }
    *pSettings = s;
    return true;
}

// A refused field keeps the dialog open and the record untouched. The record is written before the
// dialog closes, so it is current when exec returns.
void CQxCommDlgPortCfg::accept() {
    PortSettings s;
    if (!CheckFields(&s)) return;
    m_pPort->SetSettings(s);
    QDialog::accept();
}
