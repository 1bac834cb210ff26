#pragma once
// The base of the dialogs that edit the configuration (General Options, Inputs, Outputs,
// Players): the dialog takes a full working copy of the live configuration when it is made, every
// edit goes into the copy, and OK commits the copy (config/config_commit.h: ports closed, the
// copy taken over with the live match state kept, the file saved, the ports opened again). Until
// then nothing of the dialog's edits reaches the ports, the main window or the file, while the
// court controllers keep scoring into the live configuration.
//
// Ownership: the dialog owns its working copy; the live configuration (and the engine, when given)
// belong to the caller and outlive the modal run.
#include <QDialog>
#include <memory>

#include "config/config_commit.h"
#include "config/configuration.h"

class CZelTenEngine;

class CZelTenConfigDlg : public QDialog {
    Q_OBJECT
  public:
    CZelTenConfigDlg(CZelTenConfiguration* pLiveConfig, QWidget* pParent);
    // The same on the engine's live configuration; the engine's listeners hear of the commit.
    CZelTenConfigDlg(CZelTenEngine* pEngine, QWidget* pParent);

    // OK (also Enter): the data exchange, and when it takes every field, the commit.
    virtual void OnOK();
    // Cancel (also Esc and the close box): the derived dialogs ask first.
    virtual void OnCancel();

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    const CZelTenConfiguration& WorkingCopy() const { return m_config; }
    // After a commit: the live configuration right before and right after it (null before), for
    // the main window's undo.
    std::shared_ptr<const CZelTenConfiguration> LiveBeforeCommit() const { return m_liveBefore; }
    std::shared_ptr<const CZelTenConfiguration> LiveAfterCommit() const { return m_liveAfter; }

  protected:
    // Fields from the working copy (bSave false) or into it (true). A field it refuses has been
    // reported and has the focus; the working copy is then unchanged.
    virtual bool DoDataExchange(bool bSave);
    // The dialog ends with OK when the exchange takes every field; false otherwise.
    bool EndDialogOK();
    // Hands the working copy to the live configuration (see the file comment).
    void CommitWorkingCopy(ECommitPorts ports);

    CZelTenConfiguration m_config;
    CZelTenConfiguration* m_pLiveConfig;
    CZelTenEngine* m_pEngine = nullptr;
    std::shared_ptr<const CZelTenConfiguration> m_liveBefore, m_liveAfter;
};
