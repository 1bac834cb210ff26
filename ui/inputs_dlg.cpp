#include "ui/inputs_dlg.h"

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
#include "ui/message_box.h"
#include "ui/port_config_dlg.h"
#include "ui/qt_text.h"
#include "ui/spin_edit.h"

namespace {

const char kInputConflicts[] = "The input conflicts for the following reason(s):\n";

QString InputTypeText(int type) {
    switch (type) {
        case kInputSwitch:
            return QStringLiteral("Switch");
        case kInputKestrix:
            return QStringLiteral("Kestrix");
        case kInputHx700:
            return QStringLiteral("HX 700");
        default:
            return QStringLiteral("?");
    }
}

QPushButton* Button(const char* text, QLayout* layout) {
    auto* b = new QPushButton(QString::fromLatin1(text));
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

}  // namespace

CZelTenInputsDlg::CZelTenInputsDlg(CZelTenChangeService* pChanges, QWidget* pParent)
    : CZelTenConfigDlg(pChanges, pParent) {
    BuildWidgets();
}

CZelTenInputsDlg::CZelTenInputsDlg(CZelTenEngine* pEngine, QWidget* pParent)
    : CZelTenConfigDlg(pEngine, pParent) {
    BuildWidgets();
}

void CZelTenInputsDlg::BuildWidgets() {
    setObjectName(QStringLiteral("CZelTenInputsDlg"));
    setWindowTitle(QStringLiteral("Inputs"));
    auto* top = new QHBoxLayout(this);
    m_listInputs = new CZelTenListCtrl;
    m_listInputs->setAccessibleName(QStringLiteral("Inputs"));
    m_listInputs->setMinimumSize(560, 180);
    top->addWidget(m_listInputs, 1);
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
    connect(ok, &QPushButton::clicked, this, &CZelTenInputsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CZelTenInputsDlg::reject);
    connect(edit, &QPushButton::clicked, this, &CZelTenInputsDlg::OnEdit);
    connect(add, &QPushButton::clicked, this, &CZelTenInputsDlg::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CZelTenInputsDlg::OnRemove);
    connect(monitor, &QPushButton::clicked, this, &CZelTenInputsDlg::OnMonitor);
    connect(m_listInputs, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    InitInputList();
    FillInputList();
}

void CZelTenInputsDlg::InitInputList() {
    m_listInputs->AddColumn(QString(), LVCFMT_LEFT, 1);
    m_listInputs->AddColumn(QStringLiteral("#"), LVCFMT_CENTER, 0);
    m_listInputs->AddColumn(QStringLiteral("Port"), LVCFMT_LEFT, 210);
    m_listInputs->AddColumn(QStringLiteral("First Control"), LVCFMT_CENTER, 75);
    m_listInputs->AddColumn(QStringLiteral("Last Control"), LVCFMT_CENTER, 75);
    m_listInputs->AddColumn(QStringLiteral("Type"), LVCFMT_CENTER, 50);
    m_listInputs->CreateColumns();
    // Every type name fits; a long port description ends in "..." where the list has no room.
    m_listInputs->SetColumnSamples(5, {"Switch", "Kestrix", "HX 700"});
    m_listInputs->SetColumnElastic(2, true);
}

void CZelTenInputsDlg::FillInputList() {
    m_listInputs->DeleteAllItems();
    for (int i = 0; i < m_config.GetNumInputs(); ++i) {
        const CZelTenPortInput in = m_config.GetInput(i);
        m_listInputs->SetItemTextEx(i, 0, QString());
        m_listInputs->SetItemTextEx(i, 1, QString::number(i + 1));
        m_listInputs->SetItemTextEx(i, 2, QString::fromLocal8Bit(in.GetDescription().c_str()));
        m_listInputs->SetItemTextEx(i, 3, QString::number(in.GetFirstController()));
        m_listInputs->SetItemTextEx(i, 4, QString::number(in.GetLastController()));
        m_listInputs->SetItemTextEx(i, 5, InputTypeText(in.GetInputType()));
    }
}

void CZelTenInputsDlg::OnEdit() {
    const int i = m_listInputs->GetSelectedItem();
    if (i < 0) {
        ShowPlainMessage(this, QStringLiteral("Please select an input to edit."));
        return;
    }
    CZelTenPortInput copy = m_config.GetInput(i);
    CZelTenInputDlg dlg(&copy);
    if (dlg.exec() != QDialog::Accepted) return;
    if (copy.GetDescription().empty()) {
        // The port was cleared: the operator is offered the removal of the row.
        OnRemove();
    } else {
        QString message = QString::fromLatin1(kInputConflicts);
        if (ValidateInput(copy, message, i) > 0) {
            message += QStringLiteral("\n\n\tInput not changed.");
            ShowPlainMessage(this, message);
        } else {
            m_config.SetInput(i, copy);
        }
    }
    FillInputList();
}

void CZelTenInputsDlg::OnAdd() {
    CZelTenPortInput input;
    CZelTenInputDlg dlg(&input);
    if (dlg.exec() != QDialog::Accepted) return;
    if (input.GetDescription().empty()) {
        ShowPlainMessage(this, QStringLiteral("No port entered."));
    } else {
        QString message = QString::fromLatin1(kInputConflicts);
        if (ValidateInput(input, message, -1) > 0) {
            message += QStringLiteral("\n\nInput not added.");
            ShowPlainMessage(this, message);
        } else {
            m_config.SetInput(-1, input);
        }
    }
    FillInputList();
}

void CZelTenInputsDlg::OnRemove() {
    const int i = m_listInputs->GetSelectedItem();
    if (i < 0) {
        ShowPlainMessage(this, QStringLiteral("Please select an input to remove."));
        return;
    }
    const QString text = QStringLiteral("You are about to remove input #%1:  %2")
                             .arg(i + 1)
                             .arg(QString::fromLocal8Bit(m_config.GetInput(i).GetName().c_str()));
    if (!AskQuestion(this, text + QString::fromLatin1(kAreYouSure))) return;
    m_config.RemoveInput(i);
    FillInputList();
}

void CZelTenInputsDlg::OnMonitor() {
    const int i = m_listInputs->GetSelectedItem();
    if (i < 0) {
        ShowPlainMessage(this, QStringLiteral("Please select an input to monitor."));
        return;
    }
    // The live input at that index (a row added here has none yet); the monitor shows what the
    // running port carries. It is not opened here: the port supervisor keeps every input open
    // that can be, and one that is closed stays so for its reason (another record on its port).
    if (i >= m_pLiveConfig->GetNumInputs()) return;
    m_pLiveConfig->GetInputPtr(i)->ViewMonitor(1);
}

void CZelTenInputsDlg::OnCancel() {
    if (AskQuestion(this, QStringLiteral("Any changes made to the inputs list will be lost.") +
                              QString::fromLatin1(kAreYouSure)))
        QDialog::reject();
}

int CZelTenInputsDlg::ValidateInput(CZelTenPortInput input, QString& strMsg, int nSkip) {
    QString msg = strMsg;
    int count = 0;
    bool overlap = false;
    for (int j = 0; j < m_config.GetNumInputs(); ++j) {
        if (j == nSkip) continue;
        const CZelTenPortInput other = m_config.GetInput(j);
        if (other.GetName() == input.GetName()) {
            ++count;
            msg += QStringLiteral("\n\tPort name");
        }
        if (other.GetType() == input.GetType() && other.GetPort() == input.GetPort()) {
            ++count;
            msg += QStringLiteral("\n\tPort number");
        }
        if (!overlap) {
            // Ranges meet when some controller of the new range lies in the other's range.
            const long long lo = std::max(input.GetFirstController(), other.GetFirstController());
            const long long hi = std::min(input.GetLastController(), other.GetLastController());
            if (input.GetFirstController() <= input.GetLastController() && lo <= hi) {
                overlap = true;
                ++count;
            }
        }
    }
    for (int k = 0; k < m_config.GetNumOutputs(); ++k) {
        const CZelTenPortOutput out = m_config.GetOutput(k);
        if (out.GetType() == input.GetType() && out.GetPort() == input.GetPort()) {
            ++count;
            msg += QStringLiteral("\n\t Same port as an output.");
        }
    }
    if (overlap) msg += QStringLiteral("\n\tCourt numbers overlap other port's court numbers");
    if (input.GetInputType() == kInputKestrix &&
        input.GetLastController() != input.GetFirstController()) {
        ++count;
        msg += QStringLiteral("\n\tKestrix inputs only receive from one court");
    }
    if (input.GetLastController() < input.GetFirstController()) {
        ++count;
        msg += QStringLiteral("\n\tFirst court larger than last court");
    }
    strMsg = msg;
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
    m_spinFirst = new CZelTenSpinEdit;
    m_spinLast = new CZelTenSpinEdit;
    for (CZelTenSpinEdit* s : {m_spinFirst, m_spinLast}) {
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
    const std::pair<const char*, int> kTypes[] = {
        {"Switch", kInputSwitch}, {"Kestrix", kInputKestrix}, {"HX 700", kInputHx700}};
    for (const auto& [text, id] : kTypes) {
        auto* radio = new QRadioButton(QString::fromLatin1(text));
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

bool CZelTenInputDlg::DoDataExchange(bool bSave) {
    if (!bSave) {
        m_spinFirst->SetValue(m_input.GetFirstController());
        m_spinLast->SetValue(m_input.GetLastController());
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
    DoDataExchange(true);
    m_pInput->SetEnableTx(0);
    m_pInput->SetEnableRx(1);
    CQxCommDlgPortCfg dlg(&m_input, 0, nullptr);
    dlg.m_bOfferNetwork = true;
    dlg.m_bOfferClear = true;
    if (dlg.exec() == QDialog::Accepted) DoDataExchange(false);
}

void CZelTenInputDlg::accept() {
    if (!DoDataExchange(true)) return;
    QDialog::accept();
    *m_pInput = m_input;
}
