#include "ui/general_dlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/data_exchange.h"
#include "ui/dialog_units.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"
#include "ui/spin_edit.h"

CZelTenGeneralDlg::CZelTenGeneralDlg(ChangeService* pChanges, QWidget* pParent)
    : CZelTenConfigDlg(pChanges, pParent) {
    BuildWidgets();
}

CZelTenGeneralDlg::CZelTenGeneralDlg(Engine* pEngine, QWidget* pParent)
    : CZelTenConfigDlg(pEngine, pParent) {
    BuildWidgets();
}

namespace {

// The id given to the group is the configuration constant, so button(value) finds the radio to
// check and checkedId() can be stored as it is. Ids must not be negative, since checkedId()
// returns -1 when nothing is checked. The radio is created without a parent; the layout, already
// installed on a group box, gives it one.
QRadioButton* AddRadio(QButtonGroup* group, QLayout* layout, const char* text, int id) {
    auto* radio = new QRadioButton(QString::fromLatin1(text));
    group->addButton(radio, id);
    layout->addWidget(radio);
    return radio;
}

}  // namespace

void CZelTenGeneralDlg::BuildWidgets() {
    setObjectName(QStringLiteral("CZelTenGeneralDlg"));
    setWindowTitle(QStringLiteral("General Options"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);

    m_editHomeTeamName = new QLineEdit;
    m_editHomeIndicator = new QLineEdit;
    m_editVisitorTeamName = new QLineEdit;
    m_editVisitorIndicator = new QLineEdit;
    // The one-character limit of the indicators applies while typing too.
    m_editHomeIndicator->setMaxLength(1);
    m_editVisitorIndicator->setMaxLength(1);
    const DialogUnits du(this);
    m_editHomeTeamName->setMinimumWidth(du.X(100));
    m_editHomeIndicator->setFixedWidth(std::max(du.X(10), 28));
    m_editVisitorIndicator->setFixedWidth(std::max(du.X(10), 28));

    auto* labelIndicator = new QLabel(QStringLiteral("&Indicator"));
    labelIndicator->setBuddy(m_editHomeIndicator);
    auto* labelHome = new QLabel(QStringLiteral("&Home:"));
    labelHome->setBuddy(m_editHomeTeamName);
    auto* labelVisitor = new QLabel(QStringLiteral("&Visitor:"));
    labelVisitor->setBuddy(m_editVisitorTeamName);
    m_editHomeTeamName->setAccessibleName(QStringLiteral("Home:"));
    m_editHomeIndicator->setAccessibleName(QStringLiteral("Home: Indicator"));
    m_editVisitorTeamName->setAccessibleName(QStringLiteral("Visitor:"));
    m_editVisitorIndicator->setAccessibleName(QStringLiteral("Visitor: Indicator"));
    grid->addWidget(new QLabel(QStringLiteral("Team Name")), 0, 1);
    grid->addWidget(labelIndicator, 0, 2);
    grid->addWidget(labelHome, 1, 0);
    grid->addWidget(m_editHomeTeamName, 1, 1);
    grid->addWidget(m_editHomeIndicator, 1, 2);
    grid->addWidget(labelVisitor, 2, 0);
    grid->addWidget(m_editVisitorTeamName, 2, 1);
    grid->addWidget(m_editVisitorIndicator, 2, 2);

    auto* numbers = new QGridLayout;
    top->addLayout(numbers);
    m_spinNumDsplyPositions = new SpinEdit;
    // The spinner runs to 99; OK takes up to 40.
    m_spinNumDsplyPositions->SetRange(0, 99);
    m_spinNumDsplyPositions->setWrapping(false);
    auto* labelNum = new QLabel(QStringLiteral("Number of &Display Positions:"));
    labelNum->setBuddy(m_spinNumDsplyPositions);
    m_spinNumDsplyPositions->setAccessibleName(WithoutMnemonic(labelNum->text()));
    m_spinMaxSetScore = new SpinEdit;
    m_spinMaxSetScore->SetRange(1, 9);
    m_spinMaxSetScore->setWrapping(false);
    auto* labelMax = new QLabel(QStringLiteral("Max Set &Score:"));
    labelMax->setBuddy(m_spinMaxSetScore);
    m_spinMaxSetScore->setAccessibleName(WithoutMnemonic(labelMax->text()));
    for (SpinEdit* s : {m_spinNumDsplyPositions, m_spinMaxSetScore})
        s->setMinimumWidth(std::max(du.X(32), 56));
    numbers->addWidget(labelNum, 0, 0);
    numbers->addWidget(m_spinNumDsplyPositions, 0, 1);
    numbers->addWidget(labelMax, 1, 0);
    numbers->addWidget(m_spinMaxSetScore, 1, 1);
    numbers->setColumnStretch(2, 1);

    auto* scoring = new QGroupBox(QStringLiteral("Scoring System:"));
    auto* scoringLayout = new QVBoxLayout(scoring);
    m_groupScoringSystem = new QButtonGroup(this);
    AddRadio(m_groupScoringSystem, scoringLayout, "Standard", kScoringStandard);
    AddRadio(m_groupScoringSystem, scoringLayout, "No-Ad", kScoringNoAd);
    AddRadio(m_groupScoringSystem, scoringLayout, "Collegiate Game Scoring", kScoringCollegiate);
    auto* controller = new QGroupBox(QStringLiteral("Controller Type:"));
    auto* controllerLayout = new QVBoxLayout(controller);
    m_groupControllerType = new QButtonGroup(this);
    AddRadio(m_groupControllerType, controllerLayout, "Orvale", kControllerOrvale);
    AddRadio(m_groupControllerType, controllerLayout, "Brenmoor", kControllerBrenmoor);
    controllerLayout->addStretch();
    auto* groups = new QHBoxLayout;
    groups->addWidget(scoring);
    groups->addWidget(controller);
    top->addLayout(groups);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CZelTenGeneralDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CZelTenGeneralDlg::reject);
    top->addWidget(buttons);

    DoDataExchange(false);
}

// Loading returns true in every case. Saving returns false at the first field that fails, with
// m_config still unchanged.
bool CZelTenGeneralDlg::DoDataExchange(bool bSave) {
    if (!bSave) {
        m_editHomeTeamName->setText(ToQt(m_config.GetHomeTeamName()));
        m_editVisitorTeamName->setText(ToQt(m_config.GetVisitorTeamName()));
        m_spinMaxSetScore->SetValue(m_config.GetMaxSetScore());
        m_spinNumDsplyPositions->SetValue(m_config.GetNumDsplyPositions());
        // A file may hold longer indicators; the field shows them whole so nothing is lost by
        // looking, and OK asks for one character.
        m_editHomeIndicator->setMaxLength(
            std::max<int>(1, static_cast<int>(m_config.GetHomeIndicator().size())));
        // An empty indicator gives max(1, 0) = 1, so a character can still be typed; one of size 3
        // gives 3.
        m_editVisitorIndicator->setMaxLength(
            std::max<int>(1, static_cast<int>(m_config.GetVisitorIndicator().size())));
        // The limits must be set before the texts, because QLineEdit cuts text that is longer than
        // its maximum length.
        m_editHomeIndicator->setText(ToQt(m_config.GetHomeIndicator()));
        m_editVisitorIndicator->setText(ToQt(m_config.GetVisitorIndicator()));
        // button() returns null for a value that has no radio, and then none is checked by this
        // load.
        if (QAbstractButton* b = m_groupControllerType->button(m_config.GetControllerType()))
            b->setChecked(true);
        if (QAbstractButton* b = m_groupScoringSystem->button(m_config.GetScoringSystem()))
            b->setChecked(true);
        return true;
    }
    // Values wait in locals until the last check has passed, so a refused field cannot leave
    // m_config half updated.
    std::string homeName, visitorName, homeIndicator, visitorIndicator;
    int maxSetScore = 0;
    int numDsplyPositions = 0;
    if (!ExchangeText(this, m_editHomeTeamName, -1, &homeName)) return false;
    if (!ExchangeInt(this, m_spinMaxSetScore, 1, 9, &maxSetScore)) return false;
    if (!ExchangeText(this, m_editHomeIndicator, 1, &homeIndicator)) return false;
    if (!ExchangeText(this, m_editVisitorIndicator, 1, &visitorIndicator)) return false;
    if (!ExchangeText(this, m_editVisitorTeamName, -1, &visitorName)) return false;
    if (!ExchangeInt(this, m_spinNumDsplyPositions, 0, kMaxDsplyPositions, &numDsplyPositions))
        return false;
    // No radio checked (a value the file holds that the dialog does not know) keeps the value.
    const int controllerType = m_groupControllerType->checkedId() >= 0
                                   ? m_groupControllerType->checkedId()
                                   : m_config.GetControllerType();
    const int scoringSystem = m_groupScoringSystem->checkedId() >= 0
                                  ? m_groupScoringSystem->checkedId()
                                  : m_config.GetScoringSystem();

    m_config.SetHomeTeamName(homeName);
    m_config.SetVisitorTeamName(visitorName);
    m_config.SetMaxSetScore(maxSetScore);
    m_config.SetHomeIndicator(homeIndicator);
    m_config.SetVisitorIndicator(visitorIndicator);
    // The old count is read before the list changes. Going from 8 to 5 calls
    // RemoveDsplyPositions(5, 3); going from 5 to 8 adds three, for i = 5, 6 and 7. An equal count
    // does neither.
    const int c = m_config.GetNumDsplyPositions();
    if (numDsplyPositions < c)
        m_config.RemoveDsplyPositions(numDsplyPositions, c - numDsplyPositions);
    for (int i = c; i < numDsplyPositions; ++i) m_config.AddDsplyPosition();
    m_config.SetNumDsplyPositions(numDsplyPositions);
    m_config.SetControllerType(controllerType);
    m_config.SetScoringSystem(scoringSystem);
    return true;
}

void CZelTenGeneralDlg::OnCancel() {
    // Answering no leaves the dialog open with its fields as they are. The qualified
    // QDialog::reject() closes it directly, bypassing any override of reject().
    if (AskQuestion(this, QStringLiteral("Any changes made to the general options will be lost.") +
                              QString::fromLatin1(kAreYouSure)))
        QDialog::reject();
}
