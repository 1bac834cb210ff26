/*
 * Shows the list of outputs and edits one output at a time. The list dialog takes its behaviour
 * from a table of texts and callbacks handed to the PortListDlg base, and the runEditor callback
 * opens Configure Output on one record. That editor works on its own copy and writes it back when
 * accepted. On OK the list dialog asks first, ends through EndDialogOK, and only then commits the
 * working copy; the closing message is queued to the application, because the port work may finish
 * after the dialog has gone.
 */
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

// A type no entry has is listed under the last type's name, as the list always has.
QString OutputTypeCell(int type) {
    const CPortTypeName* name = OutputTypeName(type);
    return QString::fromLatin1(name ? name->pszName
                                    : kOutputTypeNames[kOutputTypeCount - 1].pszName);
}

// The widest texts a column shows, for its width: every type's name.
template <std::size_t N>
QStringList TypeSamples(const CPortTypeName (&names)[N]) {
    // N is deduced from the array, so a type name added to the table is included without a change
    // here.
    QStringList samples;
    for (const CPortTypeName& name : names) samples << QString::fromLatin1(name.pszName);
    return samples;
}

const PortListDlg<CZelTenPortOutput>::Face& OutputsFace() {
    // Built on the first call and kept for the rest of the program, so the reference stays valid
    // for every dialog made from it. The designated initializers must follow the order in which
    // Face declares its members. The strings returned by cells match columns by position: one
    // column here, so one string.
    static const PortListDlg<CZelTenPortOutput>::Face face{
        .pszObjectName = "CZelTenOutputsDlg",
        .pszTitle = "Outputs",
        .minimumListSize = QSize(500, 160),
        .nPortWidth = 300,
        .columns = {{"Type", LVCFMT_LEFT, 75, TypeSamples(kOutputTypeNames)}},
        .cells =
            [](const CZelTenPortOutput& out) {
                return QStringList{OutputTypeCell(out.GetOutputType())};
            },
        .newRecord =
            [] {
                // A new output starts with transmit on and receive off.
                CZelTenPortOutput output;
                output.SetEnableRx(0);
                output.SetEnableTx(1);
                return output;
            },
        .runEditor =
            [](CZelTenPortOutput& out) {
                // The editor runs directly on the record it is given, and only Accepted is
                // reported as an edit.
                CZelTenOutputDlg dlg(&out);
                return dlg.exec() == QDialog::Accepted;
            },
        .noPortChosen = [](const CZelTenPortOutput& out) { return out.GetName().empty(); },
        .pszSelectToEdit = "Please select an output to edit.",
        .pszSelectToRemove = "Please select an output to remove.",
        .pszSelectToMonitor = "Please select an output to monitor.",
        .pszConflicts = "The output conflicts for the following reason(s):\n",
        .pszNotChanged = "\n\n\tOutput not changed.",
        .pszNotAdded = "\n\nOutput not added.",
        .pszSamePortAsOther = "\n\t Same port as an input.",
        .pszRemoveQuestion = "You are about to remove output #%1:  %2",
        .pszCancelQuestion = "Any changes made to the outputs list will be lost.",
    };
    return face;
}

}  // namespace

// Both constructors pass the same face, so the dialog has the same columns and texts whether it is
// opened on a change service or on an engine.
CZelTenOutputsDlg::CZelTenOutputsDlg(ChangeService* pChanges, QWidget* pParent)
    : PortListDlg(pChanges, pParent, OutputsFace()) {}

CZelTenOutputsDlg::CZelTenOutputsDlg(Engine* pEngine, QWidget* pParent)
    : PortListDlg(pEngine, pParent, OutputsFace()) {}

void CZelTenOutputsDlg::MonitorRow(int i) {
    // The live output at that index; a row added here has none and gets the default record,
    // whose monitor stays empty.
    CZelTenPortOutput* p = m_pLiveConfig->GetOutputPtr(i);
    // Only an RTD output has a monitor window of its own. Every other type goes through the driver
    // library's log below, which is switched on only after a Yes.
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
    // The dump is not limited to the selected row: it covers each output of the working copy that
    // is not RTD. With an RTD output in row 0 and direct outputs in rows 1 and 2, choosing row 1
    // dumps the ports of both 1 and 2.
    for (int k = 0; k < m_config.GetNumOutputs(); ++k) {
        const CZelTenPortOutput out = m_config.GetOutput(k);
        if (out.GetOutputType() != kOutputRtd) lib.DumpBuffer(out.GetPort());
    }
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
    // A false result stops here, before anything is committed. Answering No above likewise leaves
    // the dialog and its working copy as they were.
    if (!EndDialogOK()) return;
    // Only the outputs (and inputs) whose records changed are restarted, on the port
    // supervisor's thread; the window goes on meanwhile and says so when they are done.
    QPointer<QWidget> window = parentWidget();
    // Captures the parent window and not this dialog, which may be destroyed before the port work
    // ends. The QPointer turns null if the window goes too, and the message box then simply has no
    // parent.
    auto complete = [window] {
        ShowMessage(window, QStringLiteral("Port-handling complete!"), QMessageBox::Warning);
    };
    // The callback can run on the supervisor's thread, where no widget may be touched. Queuing
    // through qApp moves the message box to the application's own thread.
    CommitWorkingCopy([complete](const AppliedChange&, const PortsReport&, bool) {
        QMetaObject::invokeMethod(qApp, complete, Qt::QueuedConnection);
    });
    // Queued here as well, so that OnOK returns before the message box opens.
    if (GetCommitResult().outcome != ChangeResult::EOutcome::kApplied)
        QMetaObject::invokeMethod(qApp, complete, Qt::QueuedConnection);
}

int CZelTenOutputsDlg::ValidateOutput(CZelTenPortOutput output, QString& strMsg, int nSkip) {
    return PortConflicts(output, strMsg, nSkip);
}

// --- Configure Output ----------------------------------------------------------------------

CZelTenOutputDlg::CZelTenOutputDlg(CZelTenPortOutput* pOutput, QWidget* pParent)
    : QDialog(pParent), m_pOutput(pOutput) {
    // The fields load from and save to this copy. The caller's record must outlive the dialog,
    // because accept() writes the copy back through m_pOutput.
    m_output = *pOutput;
    setObjectName(QStringLiteral("CZelTenOutputDlg"));
    setWindowTitle(QStringLiteral("Configure Output"));
    auto* top = new QVBoxLayout(this);

    auto* portRow = new QHBoxLayout;
    m_editPort = new QLineEdit;
    // The port text is display only: it changes through OnEditPort, and DoDataExchange never reads
    // it back.
    m_editPort->setReadOnly(true);
    m_editPort->setMinimumWidth(300);
    auto* portLabel = new QLabel(QStringLiteral("Port:"));
    portLabel->setBuddy(m_editPort);
    m_editPort->setAccessibleName(QStringLiteral("Port:"));
    auto* editPort = new QPushButton(QStringLiteral("&Edit"));
    // Push buttons in a QDialog are auto-default, so without this Enter could open the port dialog
    // instead of pressing OK.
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
    // The button id is the index in kOutputTypeNames and is also stored as the output type, so the
    // table's order must agree with the type values.
    for (int id = 0; id < kOutputTypeCount; ++id) {
        auto* radio = new QRadioButton(QString::fromLatin1(kOutputTypeNames[id].pszChoice));
        m_groupType->addButton(radio, id);
        typeLayout->addWidget(radio);
        if (id == kOutputMdpStandard)
            connect(radio, &QRadioButton::clicked, this, &CZelTenOutputDlg::OnTypeMdp);
        else
            connect(radio, &QRadioButton::clicked, this, &CZelTenOutputDlg::OnTypeOther);
    }
    top->addWidget(types);

    auto* sizes = new QHBoxLayout;
    // Builds one box with two radio buttons and stores them in the members whose addresses are
    // passed. The ids are the stored size values: 0 for 8x48 and 1 for 8x32. Each box has its own
    // button group, so the team and player choices stay independent.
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

    // The size buttons start disabled and are enabled after loading if the type calls for it. This
    // has to be done by hand, since setChecked() does not emit clicked() and so OnTypeMdp does not
    // run during the load.
    EnableTNMCSize(false);
    DoDataExchange(false);
    if (m_groupType->checkedId() == kOutputMdpStandard) EnableTNMCSize(true);
}

// Moves data both ways: false fills the fields from m_output, true stores the fields in m_output.
// Neither direction can fail. A stored value that has no button checks nothing, because button()
// returns null for an unknown id.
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
    // checkedId() is -1 when no button is checked, and the record then keeps its value. A stored
    // team size of 5, for example, checks neither button on loading and is still 5 after saving.
    auto idOr = [](QButtonGroup* g, int fallback) {
        return g->checkedId() >= 0 ? g->checkedId() : fallback;
    };
    m_output.SetOutputType(idOr(m_groupType, m_output.GetOutputType()));
    m_output.SetTeamTNMCSize(idOr(m_groupTeamSize, m_output.GetTeamTNMCSize()));
    m_output.SetPlayerTNMCSize(idOr(m_groupPlayerSize, m_output.GetPlayerTNMCSize()));
    return true;
}

// Disabling does not uncheck, so the sizes are still saved for the other types and reappear if the
// user switches back.
void CZelTenOutputDlg::EnableTNMCSize(bool b) {
    for (QRadioButton* r : {m_radioTeam48, m_radioTeam32, m_radioPlayer48, m_radioPlayer32})
        r->setEnabled(b);
}

void CZelTenOutputDlg::OnTypeMdp() { EnableTNMCSize(true); }
void CZelTenOutputDlg::OnTypeOther() { EnableTNMCSize(false); }

void CZelTenOutputDlg::OnEditPort() {
    // Stores the choices made so far, because the reload after the port dialog fills every field
    // from m_output. Without this, a type picked just before pressing Edit would jump back to the
    // old one.
    DoDataExchange(true);
    m_pOutput->SetEnableTx(0);
    m_pOutput->SetEnableRx(1);
    CQxCommDlgPortCfg dlg(&m_output, 0, nullptr);
    dlg.m_bOfferNetwork = true;
    dlg.m_bOfferClear = true;
    if (dlg.exec() == QDialog::Accepted) DoDataExchange(false);
}

// QDialog::accept() hides the dialog and sets the result but does not destroy it, so the copy
// below still happens before exec() returns to the caller.
void CZelTenOutputDlg::accept() {
    if (!DoDataExchange(true)) return;
    QDialog::accept();
    *m_pOutput = m_output;
}
