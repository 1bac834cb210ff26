#pragma once
// The Inputs list (add, edit, remove inputs and open the traffic monitor of one), a face of
// PortListDlg, and Configure Input (one input's port, controller range and type). Every edit or
// addition is checked against the other inputs and the outputs before it enters the working copy;
// OK is the commit of CZelTenConfigDlg.
#include <QDialog>
#include <QString>

#include "config/port_input.h"
#include "ui/port_list_dlg.h"

class SpinEdit;
class QButtonGroup;
class QLineEdit;

class CZelTenInputsDlg : public PortListDlg<CZelTenPortInput> {
    Q_OBJECT
  public:
    CZelTenInputsDlg(ChangeService* pChanges, QWidget* pParent = nullptr);
    CZelTenInputsDlg(Engine* pEngine, QWidget* pParent = nullptr);

    // The number of conflicts of `input` with the working copy's other inputs (all but index
    // nSkip, -1 for a new input) and its outputs; their lines are appended to strMsg.
    int ValidateInput(CZelTenPortInput input, QString& strMsg, int nSkip);

  protected:
    int Validate(const CZelTenPortInput& input, QString& strMsg, int nSkip) override {
        return ValidateInput(input, strMsg, nSkip);
    }
    void MonitorRow(int i) override;
};

class CZelTenInputDlg : public QDialog {
    Q_OBJECT
  public:
    // Edits *pInput, which the caller owns; written only on OK.
    explicit CZelTenInputDlg(CZelTenPortInput* pInput, QWidget* pParent = nullptr);

    void OnEditPort();
    void accept() override;

    SpinEdit* FirstEdit() const { return m_spinFirst; }
    SpinEdit* LastEdit() const { return m_spinLast; }
    QButtonGroup* TypeGroup() const { return m_groupType; }
    QLineEdit* PortEdit() const { return m_editPort; }

  private:
    bool DoDataExchange(bool bSave);

    SpinEdit* m_spinLast = nullptr;
    SpinEdit* m_spinFirst = nullptr;
    QLineEdit* m_editPort = nullptr;
    QButtonGroup* m_groupType = nullptr;
    CZelTenPortInput* m_pInput;
    CZelTenPortInput m_input;
};
