#include "ui/inputs_dlg.h"

#include <algorithm>

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/data_exchange.h"
#include "ui/list_ctrl.h"
#include "ui/port_config_dlg.h"
#include "ui/spin_edit.h"

namespace {

QString InputTypeCell(int type) {
    const CPortTypeName* name = InputTypeName(type);
    return name ? QString::fromLatin1(name->pszName) : QStringLiteral("?");
}

// The widest texts a column shows, for its width: every type's name.
template <std::size_t N>
QStringList TypeSamples(const CPortTypeName (&names)[N]) {
    QStringList samples;
    for (const CPortTypeName& name : names) samples << QString::fromLatin1(name.pszName);
    return samples;
}

const PortListDlg<CZelTenPortInput>::Face& InputsFace() {
    static const PortListDlg<CZelTenPortInput>::Face face{
        .pszObjectName = "CZelTenInputsDlg",
        .pszTitle = "Inputs",
        .minimumListSize = QSize(560, 180),
        .nPortWidth = 210,
        .columns = {{"First Control", LVCFMT_CENTER, 75, {}},
                    {"Last Control", LVCFMT_CENTER, 75, {}},
                    {"Type", LVCFMT_CENTER, 50, TypeSamples(kInputTypeNames)}},
        .cells =
            [](const CZelTenPortInput& in) {
                return QStringList{QString::number(in.GetFirstController()),
                                   QString::number(in.GetLastController()),
                                   InputTypeCell(in.GetInputType())};
            },
        .newRecord = [] { return CZelTenPortInput(); },
        .runEditor =
            [](CZelTenPortInput& in) {
                CZelTenInputDlg dlg(&in);
                return dlg.exec() == QDialog::Accepted;
            },
        .noPortChosen = [](const CZelTenPortInput& in) { return in.GetDescription().empty(); },
        .pszSelectToEdit = "Please select an input to edit.",
        .pszSelectToRemove = "Please select an input to remove.",
        .pszSelectToMonitor = "Please select an input to monitor.",
        .pszConflicts = "The input conflicts for the following reason(s):\n",
        .pszNotChanged = "\n\n\tInput not changed.",
        .pszNotAdded = "\n\nInput not added.",
        .pszSamePortAsOther = "\n\t Same port as an output.",
        .pszRemoveQuestion = "You are about to remove input #%1:  %2",
        .pszCancelQuestion = "Any changes made to the inputs list will be lost.",
    };
    return face;
}

}  // namespace

CZelTenInputsDlg::CZelTenInputsDlg(ChangeService* pChanges, QWidget* pParent)
    : PortListDlg(pChanges, pParent, InputsFace()) {}

CZelTenInputsDlg::CZelTenInputsDlg(Engine* pEngine, QWidget* pParent)
    : PortListDlg(pEngine, pParent, InputsFace()) {}

void CZelTenInputsDlg::MonitorRow(int i) {
    // The live input at that index (a row added here has none yet); the monitor shows what the
    // running port carries. It is not opened here: the port supervisor keeps every input open
    // that can be, and one that is closed stays so for its reason (another record on its port).
    if (i >= m_pLiveConfig->GetNumInputs()) return;
    m_pLiveConfig->GetInputPtr(i)->ViewMonitor(1);
}

int CZelTenInputsDlg::ValidateInput(CZelTenPortInput input, QString& strMsg, int nSkip) {
    int count = PortConflicts(input, strMsg, nSkip);
    // Ranges meet when some controller of the new range lies in the other's range; however many
    // inputs it meets, that is one conflict and one line.
    bool overlap = false;
    for (int j = 0; j < m_config.GetNumInputs() && !overlap; ++j) {
        if (j == nSkip) continue;
        const CZelTenPortInput other = m_config.GetInput(j);
        const long long lo = std::max(input.GetFirstController(), other.GetFirstController());
        const long long hi = std::min(input.GetLastController(), other.GetLastController());
        overlap = input.GetFirstController() <= input.GetLastController() && lo <= hi;
    }
    if (overlap) {
        ++count;
        strMsg += QStringLiteral("\n\tCourt numbers overlap other port's court numbers");
    }
    if (input.GetInputType() == kInputKestrix &&
        input.GetLastController() != input.GetFirstController()) {
        ++count;
        strMsg += QStringLiteral("\n\tKestrix inputs only receive from one court");
    }
    if (input.GetLastController() < input.GetFirstController()) {
        ++count;
        strMsg += QStringLiteral("\n\tFirst court larger than last court");
    }
    return count;
}

// --- Configure Input -----------------------------------------------------------------------

CZelTenInputDlg::CZelTenInputDlg(CZelTenPortInput* pInput, QWidget* pParent)
    : QDialog(pParent), m_pInput(pInput) {
    m_input = *pInput;
    setObjectName(QStringLiteral("CZelTenInputDlg"));
    setWindowTitle(QStringLiteral("Configure Input"));
    auto* top = new QVBoxLayout(this);

    auto* portRow = new QHBoxLayout;
    m_editPort = new QLineEdit;
    m_editPort->setReadOnly(true);
    m_editPort->setMinimumWidth(260);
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
    connect(editPort, &QPushButton::clicked, this, &CZelTenInputDlg::OnEditPort);

    auto* groups = new QHBoxLayout;
    auto* numbers = new QGroupBox(QStringLiteral("Controller Number"));
    auto* grid = new QGridLayout(numbers);
    m_spinFirst = new SpinEdit;
    m_spinLast = new SpinEdit;
    for (SpinEdit* s : {m_spinFirst, m_spinLast}) {
        s->SetRange(1, 99);
        s->setWrapping(true);
    }
    auto* firstLabel = new QLabel(QStringLiteral("&First:"));
    firstLabel->setBuddy(m_spinFirst);
    m_spinFirst->setAccessibleName(QStringLiteral("First:"));
    auto* lastLabel = new QLabel(QStringLiteral("&Last:"));
    lastLabel->setBuddy(m_spinLast);
    m_spinLast->setAccessibleName(QStringLiteral("Last:"));
    grid->addWidget(firstLabel, 0, 0);
    grid->addWidget(m_spinFirst, 0, 1);
    grid->addWidget(lastLabel, 1, 0);
    grid->addWidget(m_spinLast, 1, 1);
    groups->addWidget(numbers);

    auto* types = new QGroupBox(QStringLiteral("Input Type"));
    auto* typeLayout = new QVBoxLayout(types);
    m_groupType = new QButtonGroup(this);
    for (int id = 0; id < kInputTypeCount; ++id) {
        auto* radio = new QRadioButton(QString::fromLatin1(kInputTypeNames[id].pszChoice));
        m_groupType->addButton(radio, id);
        typeLayout->addWidget(radio);
    }
    groups->addWidget(types);
    top->addLayout(groups);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CZelTenInputDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
    DoDataExchange(false);
}

// With false it loads the controls from m_input, with true it saves them. Saving reads both
// numbers before it stores anything, so a refused value leaves m_input unchanged. Whether first
// exceeds last is not checked here but in ValidateInput.
bool CZelTenInputDlg::DoDataExchange(bool bSave) {
    if (!bSave) {
        m_spinFirst->SetValue(m_input.GetFirstController());
        m_spinLast->SetValue(m_input.GetLastController());
        // A type without a radio button leaves none checked; saving then finds checkedId() at -1
        // and keeps the stored type.
        if (QAbstractButton* b = m_groupType->button(m_input.GetInputType())) b->setChecked(true);
        m_editPort->setText(QString::fromLocal8Bit(m_input.GetDescription().c_str()));
        return true;
    }
    int first = 0;
    int last = 0;
    if (!ExchangeInt(this, m_spinFirst, 1, 99, &first)) return false;
    if (!ExchangeInt(this, m_spinLast, 1, 99, &last)) return false;
    const int type =
        m_groupType->checkedId() >= 0 ? m_groupType->checkedId() : m_input.GetInputType();
    m_input.SetFirstController(first);
    m_input.SetLastController(last);
    m_input.SetInputType(type);
    return true;
}

void CZelTenInputDlg::OnEditPort() {
    // Brings the entered numbers and type into m_input first; otherwise the reload after the port
    // dialog would put the older values back.
    DoDataExchange(true);
    m_pInput->SetEnableTx(0);
    m_pInput->SetEnableRx(1);
    CQxCommDlgPortCfg dlg(&m_input, 0, nullptr);
    dlg.m_bOfferNetwork = true;
    dlg.m_bOfferClear = true;
    if (dlg.exec() == QDialog::Accepted) DoDataExchange(false);
}

// A value that cannot be saved keeps the dialog open.
void CZelTenInputDlg::accept() {
    if (!DoDataExchange(true)) return;
    // This ends the modal run, but exec() returns only after this method has finished, so its
    // caller already sees the values assigned below.
    QDialog::accept();
    *m_pInput = m_input;
}
