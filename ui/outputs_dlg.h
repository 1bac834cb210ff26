#pragma once
// The Outputs list (add, edit, remove outputs, the traffic monitor of an RTD output, the driver
// library's log for the direct outputs), a face of PortListDlg, and Configure Output (one
// output's port, type and, for the standard direct layout, its message-centre sizes). Its OK asks
// first and ends with "Port-handling complete!".
#include <QDialog>
#include <QString>

#include "config/port_output.h"
#include "ui/port_list_dlg.h"

class QButtonGroup;
class QLineEdit;
class QRadioButton;

class CZelTenOutputsDlg : public PortListDlg<CZelTenPortOutput> {
    Q_OBJECT
  public:
    CZelTenOutputsDlg(ChangeService* pChanges, QWidget* pParent = nullptr);
    CZelTenOutputsDlg(Engine* pEngine, QWidget* pParent = nullptr);

    void OnOK() override;

    // The number of conflicts of `output` with the working copy's other outputs (all but index
    // nSkip, -1 for a new output) and its inputs; their lines are appended to strMsg.
    int ValidateOutput(CZelTenPortOutput output, QString& strMsg, int nSkip);

  protected:
    int Validate(const CZelTenPortOutput& output, QString& strMsg, int nSkip) override {
        return ValidateOutput(output, strMsg, nSkip);
    }
    void MonitorRow(int i) override;
};

class CZelTenOutputDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CZelTenOutputDlg(CZelTenPortOutput* pOutput, QWidget* pParent = nullptr);

    void OnEditPort();
    void OnTypeMdp();
    void OnTypeOther();
    void EnableTNMCSize(bool b);
    void accept() override;

    QButtonGroup* TypeGroup() const { return m_groupType; }
    QButtonGroup* TeamSizeGroup() const { return m_groupTeamSize; }
    QButtonGroup* PlayerSizeGroup() const { return m_groupPlayerSize; }
    QRadioButton* Team48() const { return m_radioTeam48; }
    QRadioButton* Team32() const { return m_radioTeam32; }
    QRadioButton* Player48() const { return m_radioPlayer48; }
    QRadioButton* Player32() const { return m_radioPlayer32; }
    QLineEdit* PortEdit() const { return m_editPort; }

  private:
    bool DoDataExchange(bool bSave);

    QRadioButton* m_radioTeam48 = nullptr;
    QRadioButton* m_radioTeam32 = nullptr;
    QRadioButton* m_radioPlayer48 = nullptr;
    QRadioButton* m_radioPlayer32 = nullptr;
    QLineEdit* m_editPort = nullptr;
    QButtonGroup* m_groupPlayerSize = nullptr;
    QButtonGroup* m_groupTeamSize = nullptr;
    QButtonGroup* m_groupType = nullptr;
    CZelTenPortOutput* m_pOutput;
    CZelTenPortOutput m_output;
};
