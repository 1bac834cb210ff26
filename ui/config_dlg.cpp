#include "ui/config_dlg.h"

#include "app/engine.h"

CZelTenConfigDlg::CZelTenConfigDlg(CZelTenConfiguration* pLiveConfig, QWidget* pParent)
    : QDialog(pParent), m_pLiveConfig(pLiveConfig) {
    // Taken under the live configuration's lock (the copy takes it): a court message that
    // arrives meanwhile is either wholly in the copy or not at all. Copied through a temporary so
    // that the working copy's own lock is never held while the live one is taken: the commit
    // takes them the other way round.
    const CZelTenConfiguration snapshot(*pLiveConfig);
    m_config = snapshot;
}

CZelTenConfigDlg::CZelTenConfigDlg(CZelTenEngine* pEngine, QWidget* pParent)
    : CZelTenConfigDlg(&pEngine->GetConfiguration(), pParent) {
    m_pEngine = pEngine;
}

bool CZelTenConfigDlg::DoDataExchange(bool) { return true; }

bool CZelTenConfigDlg::EndDialogOK() {
    if (!DoDataExchange(true)) return false;
    QDialog::accept();
    return true;
}

void CZelTenConfigDlg::CommitWorkingCopy(ECommitPorts ports) {
    m_liveBefore = std::make_shared<const CZelTenConfiguration>(*m_pLiveConfig);
    CommitConfiguration(*m_pLiveConfig, m_config, ports);
    m_liveAfter = std::make_shared<const CZelTenConfiguration>(*m_pLiveConfig);
    if (m_pEngine != nullptr) {
        m_pEngine->RouteLineStatus();
        m_pEngine->NotifyChanged(windowTitle().toStdString());
    }
}

void CZelTenConfigDlg::OnOK() {
    // A refused field keeps the dialog open and commits nothing: the ports keep running and the
    // operator corrects the field (or cancels).
    if (!EndDialogOK()) return;
    CommitWorkingCopy(ECommitPorts::kInputsAndRtdOutputs);
}

void CZelTenConfigDlg::OnCancel() { QDialog::reject(); }
