#pragma once
// The base of the dialogs that edit the configuration (General Options, Inputs, Outputs,
// Players): the dialog takes a full working copy of the live configuration when it is made (with
// the generation it was at), every edit goes into the copy, and OK hands the fields the operator
// changed, and only those, to the change service as one change (changes/change_service.h). Until
// then nothing of the dialog's edits reaches the ports, the main window or the file, while the
// court controllers keep scoring into the live configuration. A change that came meanwhile
// (`zeltennis-cfg apply`) stays: OK merges around it, and asks when both set the same field.
// OK changes nothing when the operator changed nothing.
//
// Ownership: the dialog owns its working copy and the copy it opened with; the change service
// (and the engine, when given) belong to the caller and outlive the modal run.
#include <QDialog>
#include <cstdint>
#include <memory>

#include "changes/change_service.h"
#include "config/configuration.h"

class Engine;

class CZelTenConfigDlg : public QDialog {
    Q_OBJECT
  public:
    CZelTenConfigDlg(ChangeService* pChanges, QWidget* pParent);
    // The same on the engine's change service.
    CZelTenConfigDlg(Engine* pEngine, QWidget* pParent);

    // OK (also Enter): the data exchange, and when it takes every field, the commit.
    virtual void OnOK();
    // Cancel (also Esc and the close box): the derived dialogs ask first.
    virtual void OnCancel();

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    const CZelTenConfiguration& WorkingCopy() const { return m_config; }
    // The last answer of the change service to OK (kNothingChanged before any).
    const ChangeResult& GetCommitResult() const { return m_result; }

  protected:
    // Fields from the working copy (bSave false) or into it (true). A field it refuses has been
    // reported and has the focus; the working copy is then unchanged.
    virtual bool DoDataExchange(bool bSave);
    // The dialog ends with OK when the exchange takes every field; false otherwise.
    bool EndDialogOK();
    // Hands what the operator changed to the change service (see the file comment); `settled`
    // is told once its ports have been carried out and its file saved.
    void CommitWorkingCopy(ChangeService::Settled settled = {});

    CZelTenConfiguration m_config;  // the working copy
    CZelTenConfiguration* m_pLiveConfig;
    ChangeService* m_pChanges;

  private:
    CZelTenConfiguration m_opened;  // the live configuration as the dialog opened with it
    std::uint64_t m_nOpenedGeneration = 0;
    ChangeResult m_result;
};
