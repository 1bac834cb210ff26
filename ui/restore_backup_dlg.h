#pragma once
// Restore Backup: the backups of ZelTenCfg.dat in the data folder's backups/, newest first; the
// chosen one is put back after a question through the engine, as one change of the running venue
// (the current file is kept in backups/ first; only the ports whose records differ restart).
//
// Ownership: made by the main window for one modal run; holds a reference to the engine, which
// outlives it.
#include <QDialog>
#include <string>
#include <vector>

#include "config/config_backups.h"

class Engine;
class CZelTenListCtrl;
class QPushButton;

inline constexpr char kRestoreCaption[] = "Restore Backup";
inline constexpr char kMsgRestore[] =
    "You are about to replace the configuration and the score of every court with the backup of "
    "%1.\nPorts whose settings differ restart; the current file is kept in backups first.\n\n"
    "\tAre you sure?";

class CZelTenRestoreBackupDlg : public QDialog {
    Q_OBJECT
  public:
    CZelTenRestoreBackupDlg(Engine& engine, QWidget* parent = nullptr);

    CZelTenListCtrl* List() const { return m_list; }
    QPushButton* RestoreButton() const { return m_btnRestore; }
    // After Accepted: what the restore did.
    const RestoreResult& GetResult() const { return m_result; }

  public Q_SLOTS:
    void OnRestore();

  private:
    Engine& m_engine;
    CZelTenListCtrl* m_list = nullptr;
    QPushButton* m_btnRestore = nullptr;
    QPushButton* m_btnCancel = nullptr;
    std::vector<BackupEntry> m_backups;
    RestoreResult m_result;
};
