#pragma once
// General Options: both team names and indicators, the number of display positions, the maximum
// set score, the scoring system and the controller type. OK is the commit of CZelTenConfigDlg.
#include "ui/config_dlg.h"

class QButtonGroup;
class QLineEdit;
class SpinEdit;

class CZelTenGeneralDlg : public CZelTenConfigDlg {
    Q_OBJECT
  public:
    CZelTenGeneralDlg(ChangeService* pChanges, QWidget* pParent = nullptr);
    CZelTenGeneralDlg(Engine* pEngine, QWidget* pParent = nullptr);

    void OnCancel() override;

    // The controls, for the main window's tests and the screenshots.
    QLineEdit* HomeTeamNameEdit() const { return m_editHomeTeamName; }
    QLineEdit* VisitorTeamNameEdit() const { return m_editVisitorTeamName; }
    QLineEdit* HomeIndicatorEdit() const { return m_editHomeIndicator; }
    QLineEdit* VisitorIndicatorEdit() const { return m_editVisitorIndicator; }
    SpinEdit* NumDsplyPositionsEdit() const { return m_spinNumDsplyPositions; }
    SpinEdit* MaxSetScoreEdit() const { return m_spinMaxSetScore; }
    QButtonGroup* ScoringSystemGroup() const { return m_groupScoringSystem; }
    QButtonGroup* ControllerTypeGroup() const { return m_groupControllerType; }

  protected:
    bool DoDataExchange(bool bSave) override;

  private:
    void BuildWidgets();

    SpinEdit* m_spinMaxSetScore = nullptr;
    SpinEdit* m_spinNumDsplyPositions = nullptr;
    QLineEdit* m_editHomeTeamName = nullptr;
    QLineEdit* m_editHomeIndicator = nullptr;
    QLineEdit* m_editVisitorIndicator = nullptr;
    QLineEdit* m_editVisitorTeamName = nullptr;
    QButtonGroup* m_groupControllerType = nullptr;
    QButtonGroup* m_groupScoringSystem = nullptr;
};
