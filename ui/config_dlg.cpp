#include "ui/config_dlg.h"

#include "app/engine.h"
#include "ui/change_question.h"

CZelTenConfigDlg::CZelTenConfigDlg(ChangeService* pChanges, QWidget* pParent)
    : QDialog(pParent), m_pLiveConfig(&pChanges->Live()), m_pChanges(pChanges) {
    // Taken under the live configuration's lock, with its generation: a court message that
    // arrives meanwhile is either wholly in the copy or not at all. Copied through the snapshot
    // so that the working copy's own lock is never held while the live one is taken.
    const ChangeService::Snapshot snapshot = pChanges->TakeSnapshot();
    m_opened = *snapshot.config;
    m_config = *snapshot.config;
    m_nOpenedGeneration = snapshot.nGeneration;
}

CZelTenConfigDlg::CZelTenConfigDlg(Engine* pEngine, QWidget* pParent)
    : CZelTenConfigDlg(&pEngine->GetChanges(), pParent) {}

bool CZelTenConfigDlg::DoDataExchange(bool) { return true; }

bool CZelTenConfigDlg::EndDialogOK() {
    if (!DoDataExchange(true)) return false;
    QDialog::accept();
    return true;
}

void CZelTenConfigDlg::CommitWorkingCopy(ChangeService::Settled settled) {
    // The fields the operator changed in this dialog, against what it opened with: a field it
    // did not touch keeps whatever the live configuration holds now.
    VenueChange change = SettingsChange(m_opened, m_config);
    change.strSource = windowTitle().toStdString();
    change.strUndoText = change.strSource;
    change.nBaseGeneration = m_nOpenedGeneration;
    m_result = SubmitAsking(this, *m_pChanges, std::move(change), std::move(settled));
}

void CZelTenConfigDlg::OnOK() {
    // A refused field keeps the dialog open and commits nothing: the ports keep running and the
    // operator corrects the field (or cancels).
    if (!EndDialogOK()) return;
    CommitWorkingCopy();
}

void CZelTenConfigDlg::OnCancel() { QDialog::reject(); }
