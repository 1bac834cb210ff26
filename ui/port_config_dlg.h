#pragma once
// The port-configuration dialog: chooses what a port record reaches, a serial device of this
// machine (with its line settings) or a serial device server on the network (host:port), or
// clears the port. OK writes the settings into the record it was opened on; Cancel leaves the
// record as it was. The list of serial devices follows what is plugged in or out while the dialog
// is open.
//
// Ownership: the dialog keeps a pointer to the record it edits (the caller's, which outlives the
// modal run) and owns its widgets.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "devices/port_settings.h"
#include "lines/serial_port_list.h"

class CQxCommPort;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QTreeWidget;

class CQxCommDlgPortCfg : public QDialog {
    Q_OBJECT
  public:
    // nStartKind: 0 opens on the page of the record's own kind (serial for a record without a
    // port), kPortSerial or kPortNetwork that page.
    CQxCommDlgPortCfg(CQxCommPort* pPort, int nStartKind, QWidget* pParent = nullptr);

    // The options the caller switches on before running the dialog (both off by default, so a
    // bare dialog offers exactly a serial device and its line).
    bool m_bOfferNetwork = false;  // the network kind: a serial device server at host:port
    bool m_bOfferClear = false;    // the "Clear Port" button: the record gets no port

    // Where the dialog learns the machine's serial devices (ListSerialPorts by default), and how
    // often it looks again while open.
    using PortLister = std::function<std::vector<SerialPortEntry>()>;
    void SetPortLister(PortLister lister);
    void SetRefreshInterval(int nMilliseconds);

    int exec() override;
    void accept() override;

    // The settings the dialog shows now (what OK would store, before its checks).
    PortSettings CurrentSettings() const;

  private:
    void BuildWidgets();
    void LoadFromPort();
    void RefreshPortList();
    void OnKindChanged();
    void OnDeviceChosen();
    void OnClear();
    void UpdatePortNumber();
    // The note under the device when it is a plugging-order number with a stable name.
    void ShowStableName();
    // The checks of OK; false after showing what is wrong.
    bool CheckFields(PortSettings* pSettings);

    CQxCommPort* m_pPort;
    int m_nStartKind;
    PortLister m_lister;
    std::vector<SerialPortEntry> m_shownPorts;
    PortSettings m_original;

    QComboBox* m_cbKind = nullptr;
    QStackedWidget* m_pages = nullptr;
    QTreeWidget* m_listPorts = nullptr;
    QLineEdit* m_editDevice = nullptr;
    QLabel* m_labelStable = nullptr;
    QPushButton* m_btnUseStable = nullptr;
    QString m_strStableOffered;
    QComboBox* m_cbBaudRate = nullptr;
    QComboBox* m_cbDataBits = nullptr;
    QComboBox* m_cbParity = nullptr;
    QComboBox* m_cbStopBits = nullptr;
    QComboBox* m_cbFlowControl = nullptr;
    QLineEdit* m_editHost = nullptr;
    QLineEdit* m_editNetPort = nullptr;
    QLabel* m_labelNumber = nullptr;
    QPushButton* m_btnClear = nullptr;
    QTimer* m_refreshTimer = nullptr;
};
