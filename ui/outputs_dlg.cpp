#include "ui/outputs_dlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "devices/zelmdp.h"
#include "ui/data_exchange.h"
#include "ui/list_ctrl.h"
#include "ui/message_box.h"
#include "ui/port_config_dlg.h"

namespace {

const char kOutputConflicts[] = "The output conflicts for the following reason(s):\n";

QString OutputTypeText(int type) {
    switch (type) {
        case kOutputRtd:
            return QStringLiteral("RTD");
        case kOutputMdpStandard:
            return QStringLiteral("MDP");
        case kOutputMdpBrenmoor:
            return QStringLiteral("MDP-Brenmoor (Outdoor)");
        default:
            return QStringLiteral("MDP-Zorrin");
    }
}

QPushButton* Button(const char* text, QLayout* layout) {
    auto* b = new QPushButton(QString::fromLatin1(text));
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

}  // namespace

CZelTenOutputsDlg::CZelTenOutputsDlg(CZelTenChangeService* pChanges, QWidget* pParent)
    : CZelTenConfigDlg(pChanges, pParent) {
    BuildWidgets();
}

CZelTenOutputsDlg::CZelTenOutputsDlg(CZelTenEngine* pEngine, QWidget* pParent)
    : CZelTenConfigDlg(pEngine, pParent) {
    BuildWidgets();
}

void CZelTenOutputsDlg::BuildWidgets() {
    setObjectName(QStringLiteral("CZelTenOutputsDlg"));
    setWindowTitle(QStringLiteral("Outputs"));
    auto* top = new QHBoxLayout(this);
    m_listOutputs = new CZelTenListCtrl;
    m_listOutputs->setAccessibleName(QStringLiteral("Outputs"));
    m_listOutputs->setMinimumSize(500, 160);
    top->addWidget(m_listOutputs, 1);
    auto* side = new QVBoxLayout;
    top->addLayout(side);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    side->addWidget(ok);
    QPushButton* cancel = Button("Cancel", side);
    side->addSpacing(8);
    QPushButton* edit = Button("&Edit", side);
    QPushButton* add = Button("&Add", side);
    QPushButton* remove = Button("&Remove", side);
    QPushButton* monitor = Button("&Monitor", side);
    side->addStretch();
    connect(ok, &QPushButton::clicked, this, &CZelTenOutputsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CZelTenOutputsDlg::reject);
    connect(edit, &QPushButton::clicked, this, &CZelTenOutputsDlg::OnEdit);
    connect(add, &QPushButton::clicked, this, &CZelTenOutputsDlg::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CZelTenOutputsDlg::OnRemove);
    connect(monitor, &QPushButton::clicked, this, &CZelTenOutputsDlg::OnMonitor);
    connect(m_listOutputs, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    InitOutputList();
    FillOutputList();
}

void CZelTenOutputsDlg::InitOutputList() {
    m_listOutputs->AddColumn(QString(), LVCFMT_LEFT, 1);
    m_listOutputs->AddColumn(QStringLiteral("#"), LVCFMT_CENTER, 0);
    m_listOutputs->AddColumn(QStringLiteral("Port"), LVCFMT_LEFT, 300);
    m_listOutputs->AddColumn(QStringLiteral("Type"), LVCFMT_LEFT, 75);
    m_listOutputs->CreateColumns();
    m_listOutputs->SetColumnSamples(3, {"RTD", "MDP", "MDP-Brenmoor (Outdoor)", "MDP-Zorrin"});
    m_listOutputs->SetColumnElastic(2, true);
}

void CZelTenOutputsDlg::FillOutputList() {
    m_listOutputs->DeleteAllItems();
    for (int i = 0; i < m_config.GetNumOutputs(); ++i) {
        const CZelTenPortOutput out = m_config.GetOutput(i);
        m_listOutputs->SetItemTextEx(i, 0, QString());
        m_listOutputs->SetItemTextEx(i, 1, QString::number(i + 1));
        m_listOutputs->SetItemTextEx(i, 2, QString::fromLocal8Bit(out.GetDescription().c_str()));
        m_listOutputs->SetItemTextEx(i, 3, OutputTypeText(out.GetOutputType()));
    }
}

void CZelTenOutputsDlg::OnEdit() {
    const int i = m_listOutputs->GetSelectedItem();
    if (i < 0) {
        ShowPlainMessage(this, QStringLiteral("Please select an output to edit."));
        return;
    }
    CZelTenPortOutput copy = m_config.GetOutput(i);
    CZelTenOutputDlg dlg(&copy);
    if (dlg.exec() != QDialog::Accepted) return;
    if (copy.GetDescription().empty()) {
        OnRemove();
    } else {
        QString message = QString::fromLatin1(kOutputConflicts);
        if (ValidateOutput(copy, message, i) > 0) {
            message += QStringLiteral("\n\n\tOutput not changed.");
            ShowPlainMessage(this, message);
        } else {
            m_config.SetOutput(i, copy);
        }
    }
    FillOutputList();
}

void CZelTenOutputsDlg::OnAdd() {
    CZelTenPortOutput output;
    output.SetEnableRx(0);
    output.SetEnableTx(1);
    CZelTenOutputDlg dlg(&output);
    if (dlg.exec() != QDialog::Accepted) return;
    if (output.GetName().empty()) {
        ShowPlainMessage(this, QStringLiteral("No port entered."));
    } else {
        QString message = QString::fromLatin1(kOutputConflicts);
        if (ValidateOutput(output, message, -1) > 0) {
            message += QStringLiteral("\n\nOutput not added.");
            ShowPlainMessage(this, message);
        } else {
            m_config.SetOutput(-1, output);
        }
    }
    FillOutputList();
}

void CZelTenOutputsDlg::OnRemove() {
    const int i = m_listOutputs->GetSelectedItem();
    if (i < 0) {
        ShowPlainMessage(this, QStringLiteral("Please select an output to remove."));
        return;
    }
    const QString text = QStringLiteral("You are about to remove output #%1:  %2")
                             .arg(i + 1)
                             .arg(QString::fromLocal8Bit(m_config.GetOutput(i).GetName().c_str()));
    if (!AskQuestion(this, text + QString::fromLatin1(kAreYouSure))) return;
    m_config.RemoveOutput(i);
    FillOutputList();
}

void CZelTenOutputsDlg::OnMonitor() {
    const int i = m_listOutputs->GetSelectedItem();
    if (i < 0) {
        ShowPlainMessage(this, QStringLiteral("Please select an output to monitor."));
        return;
    }
    // The live output at that index; a row added here has none and gets the default record,
    // whose monitor stays empty.
    CZelTenPortOutput* p = m_pLiveConfig->GetOutputPtr(i);
    if (p->GetOutputType() == kOutputRtd) {
        p->ViewMonitor(1);
        return;
    }
    if (!AskInformationQuestion(
            this, QStringLiteral("MDP outputs cannot be monitored except through a log file.\n\n"
                                 "Would you like to enable the MDP logging?  (This should only "
                                 "be done for diagnostic purposes.)")))
        return;
    IZelMdp& lib = m_pLiveConfig->GetDriverLibrary();
    lib.CreateLog(1);
    for (int k = 0; k < m_config.GetNumOutputs(); ++k) {
        const CZelTenPortOutput out = m_config.GetOutput(k);
        if (out.GetOutputType() != kOutputRtd) lib.DumpBuffer(out.GetPort());
    }
}

void CZelTenOutputsDlg::OnCancel() {
    if (AskQuestion(this, QStringLiteral("Any changes made to the outputs list will be lost.") +
                              QString::fromLatin1(kAreYouSure)))
        QDialog::reject();
}

void CZelTenOutputsDlg::OnOK() {
    if (!AskInformationQuestion(
            this,
            QStringLiteral("ZelTennis is about to perform some port handling tasks.\n"
                           "This could take several seconds.  You will be notified when this is "
                           "complete.\n"
                           "(The program will be unresponsive until port handling is "
                           "complete.)\n\n"
                           "\t\t          Continue?")))
        return;
    if (!EndDialogOK()) return;
    // Only the outputs (and inputs) whose records changed are restarted, on the port
    // supervisor's thread; the window goes on meanwhile and says so when they are done.
    QPointer<QWidget> window = parentWidget();
    auto complete = [window] {
        ShowMessage(window, QStringLiteral("Port-handling complete!"), QMessageBox::Warning);
    };
    CommitWorkingCopy([complete](const CZelTenAppliedChange&, const CZelTenPortsReport&, bool) {
        QMetaObject::invokeMethod(qApp, complete, Qt::QueuedConnection);
    });
    if (GetCommitResult().outcome != CZelTenChangeResult::EOutcome::kApplied)
        QMetaObject::invokeMethod(qApp, complete, Qt::QueuedConnection);
}

int CZelTenOutputsDlg::ValidateOutput(CZelTenPortOutput output, QString& strMsg, int nSkip) {
    QString msg = strMsg;
    int count = 0;
    for (int j = 0; j < m_config.GetNumOutputs(); ++j) {
        if (j == nSkip) continue;
        const CZelTenPortOutput other = m_config.GetOutput(j);
        if (other.GetName() == output.GetName()) {
            ++count;
            msg += QStringLiteral("\n\tPort name");
        }
        if (other.GetType() == output.GetType() && other.GetPort() == output.GetPort()) {
            ++count;
            msg += QStringLiteral("\n\tPort number");
        }
    }
    for (int k = 0; k < m_config.GetNumInputs(); ++k) {
        const CZelTenPortInput in = m_config.GetInput(k);
        if (in.GetType() == output.GetType() && in.GetPort() == output.GetPort()) {
            ++count;
            msg += QStringLiteral("\n\t Same port as an input.");
        }
    }
    strMsg = msg;
    return count;
}

// --- Configure Output ----------------------------------------------------------------------

CZelTenOutputDlg::CZelTenOutputDlg(CZelTenPortOutput* pOutput, QWidget* pParent)
    : QDialog(pParent), m_pOutput(pOutput) {
    m_output = *pOutput;
    setObjectName(QStringLiteral("CZelTenOutputDlg"));
    setWindowTitle(QStringLiteral("Configure Output"));
    auto* top = new QVBoxLayout(this);

    auto* portRow = new QHBoxLayout;
    m_editPort = new QLineEdit;
    m_editPort->setReadOnly(true);
    m_editPort->setMinimumWidth(300);
    auto* portLabel = new QLabel(QStringLiteral("Port:"));
    portLabel->setBuddy(m_editPort);
    m_editPort->setAccessibleName(QStringLiteral("Port:"));
    auto* editPort = new QPushButton(QStringLiteral("&Edit"));
    editPort->setAutoDefault(false);
    editPort->setAccessibleName(QStringLiteral("Edit port"));
    portRow->addWidget(portLabel);
    portRow->addWidget(m_editPort, 1);
    portRow->addWidget(editPort);
    top->addLayout(portRow);
    connect(editPort, &QPushButton::clicked, this, &CZelTenOutputDlg::OnEditPort);

    auto* types = new QGroupBox(QStringLiteral("Output Type"));
    auto* typeLayout = new QVBoxLayout(types);
    m_groupType = new QButtonGroup(this);
    const std::pair<const char*, int> kTypes[] = {
        {"Via Norvex Controller (RTD)", kOutputRtd},
        {"Direct To Scoreboard (MDP)", kOutputMdpStandard},
        {"Direct To Scoreboard (MDP - Brenmoor (Outdoor))", kOutputMdpBrenmoor},
        {"Direct To Scoreboard (MDP - Zorrin)", kOutputMdpZorrin}};
    for (const auto& [text, id] : kTypes) {
        auto* radio = new QRadioButton(QString::fromLatin1(text));
        m_groupType->addButton(radio, id);
        typeLayout->addWidget(radio);
        if (id == kOutputMdpStandard)
            connect(radio, &QRadioButton::clicked, this, &CZelTenOutputDlg::OnTypeMdp);
        else
            connect(radio, &QRadioButton::clicked, this, &CZelTenOutputDlg::OnTypeOther);
    }
    top->addWidget(types);

    auto* sizes = new QHBoxLayout;
    auto makeSizeGroup = [&](const char* title, QButtonGroup** group, QRadioButton** r48,
                             QRadioButton** r32) {
        auto* box = new QGroupBox(QString::fromLatin1(title));
        auto* layout = new QVBoxLayout(box);
        *group = new QButtonGroup(this);
        *r48 = new QRadioButton(QStringLiteral("8x48"));
        *r32 = new QRadioButton(QStringLiteral("8x32"));
        // The group's title tells the two pairs apart for a screen reader.
        (*r48)->setAccessibleName(QString::fromLatin1(title) + QStringLiteral(" 8x48"));
        (*r32)->setAccessibleName(QString::fromLatin1(title) + QStringLiteral(" 8x32"));
        (*group)->addButton(*r48, 0);
        (*group)->addButton(*r32, 1);
        layout->addWidget(*r48);
        layout->addWidget(*r32);
        sizes->addWidget(box);
    };
    makeSizeGroup("Team TNMC Size", &m_groupTeamSize, &m_radioTeam48, &m_radioTeam32);
    makeSizeGroup("Player TNMC Size", &m_groupPlayerSize, &m_radioPlayer48, &m_radioPlayer32);
    top->addLayout(sizes);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CZelTenOutputDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);

    EnableTNMCSize(false);
    DoDataExchange(false);
    if (m_groupType->checkedId() == kOutputMdpStandard) EnableTNMCSize(true);
}

bool CZelTenOutputDlg::DoDataExchange(bool bSave) {
    if (!bSave) {
        m_editPort->setText(QString::fromLocal8Bit(m_output.GetDescription().c_str()));
        if (QAbstractButton* b = m_groupPlayerSize->button(m_output.GetPlayerTNMCSize()))
            b->setChecked(true);
        if (QAbstractButton* b = m_groupTeamSize->button(m_output.GetTeamTNMCSize()))
            b->setChecked(true);
        if (QAbstractButton* b = m_groupType->button(m_output.GetOutputType())) b->setChecked(true);
        return true;
    }
    auto idOr = [](QButtonGroup* g, int fallback) {
        return g->checkedId() >= 0 ? g->checkedId() : fallback;
    };
    m_output.SetOutputType(idOr(m_groupType, m_output.GetOutputType()));
    m_output.SetTeamTNMCSize(idOr(m_groupTeamSize, m_output.GetTeamTNMCSize()));
    m_output.SetPlayerTNMCSize(idOr(m_groupPlayerSize, m_output.GetPlayerTNMCSize()));
    return true;
}

void CZelTenOutputDlg::EnableTNMCSize(bool b) {
    for (QRadioButton* r : {m_radioTeam48, m_radioTeam32, m_radioPlayer48, m_radioPlayer32})
        r->setEnabled(b);
}

void CZelTenOutputDlg::OnTypeMdp() { EnableTNMCSize(true); }
void CZelTenOutputDlg::OnTypeOther() { EnableTNMCSize(false); }

void CZelTenOutputDlg::OnEditPort() {
    DoDataExchange(true);
    m_pOutput->SetEnableTx(0);
    m_pOutput->SetEnableRx(1);
    CQxCommDlgPortCfg dlg(&m_output, 0, nullptr);
    dlg.m_bOfferNetwork = true;
    dlg.m_bOfferClear = true;
    if (dlg.exec() == QDialog::Accepted) DoDataExchange(false);
}

void CZelTenOutputDlg::accept() {
    if (!DoDataExchange(true)) return;
    QDialog::accept();
    *m_pOutput = m_output;
}
