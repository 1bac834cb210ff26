/*
 * Shows the backups found in the engine's data folder as rows of a list and puts the chosen one
 * back. The constructor reads the backups once and fills the list; row i stands for m_backups[i]
 * from then on, and OnRestore uses that to find its entry again. The Restore button and a double
 * click both lead to OnRestore, which asks, calls the engine and closes the dialog with Accepted
 * only when the restore succeeded.
 */
#include "ui/restore_backup_dlg.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/engine.h"
#include "ui/list_ctrl.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"

namespace {
// Takes milliseconds since 1970 in UTC and shows them in the computer's time zone: 0 reads
// 1970-01-01 00:00:00 on a machine set to UTC.
QString LocalTime(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString("yyyy-MM-dd HH:mm:ss");
}
}  // namespace

CZelTenRestoreBackupDlg::CZelTenRestoreBackupDlg(Engine& engine, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_backups(ListBackups(engine.GetDataDirectory())) {
    setWindowTitle(kRestoreCaption);
    auto* label = new QLabel("&Backups of the configuration file, newest first:", this);
    m_list = new CZelTenListCtrl(this);
    m_list->setAccessibleName("Backups of the configuration file, newest first:");
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    label->setBuddy(m_list);
    m_list->AddColumn("Time", LVCFMT_LEFT, 160);
    m_list->AddColumn("Kind", LVCFMT_LEFT, 170);
    m_list->AddColumn("Name", LVCFMT_LEFT, 330);
    m_list->AddColumn("Size", LVCFMT_RIGHT, 80);
    m_list->CreateColumns();
    // Rows must keep the order of m_backups, because the row number is the only link from a
    // selected row back to its backup.
    for (std::size_t i = 0; i < m_backups.size(); ++i) {
        const BackupEntry& e = m_backups[i];
        const int row = static_cast<int>(i);
        m_list->SetItemTextEx(row, 0, LocalTime(e.nTimeMs));
        m_list->SetItemTextEx(row, 1, e.bKeptBeforeRestore ? "Kept before a restore" : "Backup");
        m_list->SetItemTextEx(row, 2, ToQt(e.name));
        m_list->SetItemTextEx(row, 3, QString("%1 bytes").arg(e.nBytes));
    }
    if (!m_backups.empty()) m_list->SelectItem(0);

    m_btnRestore = new QPushButton("&Restore", this);
    m_btnRestore->setAccessibleName("Restore");
    m_btnRestore->setEnabled(!m_backups.empty());
    m_btnRestore->setDefault(true);
    m_btnCancel = new QPushButton("Cancel", this);
    m_btnCancel->setAccessibleName("Cancel");
    m_btnCancel->setAutoDefault(false);
    connect(m_btnRestore, &QPushButton::clicked, this, &CZelTenRestoreBackupDlg::OnRestore);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CZelTenRestoreBackupDlg::OnRestore);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    if (m_backups.empty())
        layout->addWidget(new QLabel("There are no backups in this venue's folder yet.", this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnRestore);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);
    resize(780, 360);
    m_list->setFocus();
}

void CZelTenRestoreBackupDlg::OnRestore() {
    const int row = m_list->GetSelectedItem();
    // A negative row means that nothing is selected; the slot is public, so the disabled button of
    // an empty list is not enough to keep such a call out.
    if (row < 0 || row >= static_cast<int>(m_backups.size())) return;
    const BackupEntry& e = m_backups[static_cast<std::size_t>(row)];
    if (!AskYesNo(this, QString(kMsgRestore).arg(LocalTime(e.nTimeMs)), QMessageBox::Warning))
        return;
    m_result = m_engine.RestoreBackupWhileRunning(e.name);
    // A failure leaves the dialog open, so another backup can be tried; m_result holds the failed
    // attempt until the next one replaces it.
    if (!m_result.bRestored) {
        ShowMessage(this, "The backup was not restored: " + ToQt(m_result.error),
                    QMessageBox::Warning);
        return;
    }
    accept();
}
