/*
 * Edits the player list in the dialog's configuration, m_config, and redraws the whole list after
 * each change. A second small dialog edits one player's name on a copy and writes it back when
 * accepted. List rows and player indexes are the same numbers, so each change to m_config must be
 * followed by FillPlayerList() before a row is used again.
 */
#include "ui/players_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/data_exchange.h"
#include "ui/list_ctrl.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"

CZelTenPlayersDlg::CZelTenPlayersDlg(ChangeService* pChanges, QWidget* pParent)
    : CZelTenConfigDlg(pChanges, pParent) {
    BuildWidgets();
}

CZelTenPlayersDlg::CZelTenPlayersDlg(Engine* pEngine, QWidget* pParent)
    : CZelTenConfigDlg(pEngine, pParent) {
    BuildWidgets();
}

void CZelTenPlayersDlg::BuildWidgets() {
    setObjectName(QStringLiteral("CZelTenPlayersDlg"));
    setWindowTitle(QStringLiteral("Players"));
    auto* top = new QHBoxLayout(this);
    m_listPlayers = new CZelTenListCtrl;
    m_listPlayers->setAccessibleName(QStringLiteral("Players"));
    m_listPlayers->setMinimumSize(440, 220);
    top->addWidget(m_listPlayers, 1);
    auto* side = new QVBoxLayout;
    top->addLayout(side);
    // Makes the side buttons in the order they appear, none of them auto-default, so that Enter
    // stays with OK, which is built separately for that reason.
    auto button = [side](const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text));
        b->setAutoDefault(false);
        side->addWidget(b);
        return b;
    };
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    side->addWidget(ok);
    QPushButton* cancel = button("Cancel");
    side->addSpacing(8);
    QPushButton* edit = button("&Edit");
    QPushButton* add = button("&Add");
    QPushButton* remove = button("&Remove");
    QPushButton* clear = button("&Clear All");
    side->addStretch();
    connect(ok, &QPushButton::clicked, this, &CZelTenPlayersDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CZelTenPlayersDlg::reject);
    connect(edit, &QPushButton::clicked, this, &CZelTenPlayersDlg::OnEdit);
    connect(add, &QPushButton::clicked, this, &CZelTenPlayersDlg::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CZelTenPlayersDlg::OnRemove);
    connect(clear, &QPushButton::clicked, this, &CZelTenPlayersDlg::OnClearAll);
    // The signal's item and column are dropped, since OnEdit works from the selected row.
    connect(m_listPlayers, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });

    // The column is set up before the first fill, which writes into column 0.
    m_listPlayers->AddColumn(QStringLiteral("Name"), LVCFMT_LEFT, 420);
    m_listPlayers->CreateColumns();
    FillPlayerList();
}

// Rebuilding puts player i in row i, which OnEdit and OnRemove rely on when they use the selected
// row as an index. The old rows go, and the selection with them, so callers that want a row
// selected call ShowRow afterwards.
void CZelTenPlayersDlg::FillPlayerList() {
    m_listPlayers->DeleteAllItems();
    for (int i = 0; i < m_config.GetNumPlayers(); ++i)
        m_listPlayers->SetItemTextEx(i, 0, ToQt(m_config.GetPlayer(i).GetName()));
}

// A position outside the list is allowed and only moves the focus. If the last of three players is
// removed through OnEdit, pos is 2 while two rows remain, so nothing is selected.
void CZelTenPlayersDlg::ShowRow(int pos) {
    if (pos >= 0 && pos < m_listPlayers->GetItemCount()) {
        m_listPlayers->SelectItem(pos);
        m_listPlayers->scrollToItem(m_listPlayers->topLevelItem(pos),
                                    QAbstractItemView::EnsureVisible);
    }
    m_listPlayers->setFocus(Qt::OtherFocusReason);
}

void CZelTenPlayersDlg::OnAdd() {
    CZelTenPlayer player;
    CZelTenPlayerDlg dlg(&player);
    if (dlg.exec() != QDialog::Accepted) return;
    // Stays 0 when no name was entered, so the first row is selected, if there is one.
    int pos = 0;
    if (!player.GetName().empty()) {
        // The number is drawn only once a name is known, so a cancelled or empty entry does not
        // ask for one.
        player.SetNumber(m_config.GetNextPlayerNumber());
        pos = m_config.InsertPlayer(-1, player);
    } else {
        ShowPlainMessage(this, QStringLiteral("No player entered."));
    }
    FillPlayerList();
    ShowRow(pos);
}

void CZelTenPlayersDlg::OnEdit() {
    const int sel = m_listPlayers->GetSelectedItem();
    if (sel < 0) {
        ShowPlainMessage(this, QStringLiteral("Please select a player to edit."));
        return;
    }
    CZelTenPlayer player = m_config.GetPlayer(sel);
    CZelTenPlayerDlg dlg(&player);
    if (dlg.exec() != QDialog::Accepted) return;
    int pos = sel;
    // An emptied name means removal. OnRemove asks its own question and finds the same row still
    // selected; it shows the old name, because m_config has not been touched yet. After a No the
    // player stays as it was. After a Yes, pos points at the player who moved up into that row.
    if (player.GetName().empty()) {
        OnRemove();
    } else {
        // Taken out and inserted again, so the row may change, and the new one is whatever
        // InsertPlayer returns. The record is an edited copy, so the player keeps the existing
        // number, unlike in OnAdd.
        m_config.RemovePlayer(sel);
        pos = m_config.InsertPlayer(-1, player);
    }
    FillPlayerList();
    ShowRow(pos);
}

void CZelTenPlayersDlg::OnRemove() {
    const int sel = m_listPlayers->GetSelectedItem();
    if (sel < 0) {
        ShowPlainMessage(this, QStringLiteral("Please select a player to remove."));
        return;
    }
    const QString text = QStringLiteral("You are about to remove player:  %1")
                             .arg(ToQt(m_config.GetPlayer(sel).GetName()));
    if (!AskQuestion(this, text + QString::fromLatin1(kAreYouSure))) return;
    // The index must be used before the list is refilled, as refilling discards the selection it
    // came from.
    m_config.RemovePlayer(sel);
    FillPlayerList();
}

void CZelTenPlayersDlg::OnClearAll() {
    if (!AskQuestion(this, QStringLiteral("You are about to clear the player list.") +
                               QString::fromLatin1(kAreYouSure)))
        return;
    m_config.ClearPlayers();
    FillPlayerList();
}

// Only a Yes closes the dialog. Naming QDialog::reject calls that version directly, without
// passing through an override of reject().
void CZelTenPlayersDlg::OnCancel() {
    if (AskQuestion(this, QStringLiteral("Any changes made to the player list will be lost.") +
                              QString::fromLatin1(kAreYouSure)))
        QDialog::reject();
}

// Works on a copy of the whole player, so fields this dialog does not show, such as the number,
// come back unchanged. The caller's player must outlive the dialog.
CZelTenPlayerDlg::CZelTenPlayerDlg(CZelTenPlayer* pPlayer, QWidget* pParent)
    : QDialog(pParent), m_player(*pPlayer), m_pPlayer(pPlayer) {
    setObjectName(QStringLiteral("CZelTenPlayerDlg"));
    setWindowTitle(QStringLiteral("Add/Edit Player"));
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_editName = new QLineEdit;
    m_editName->setMinimumWidth(260);
    auto* label = new QLabel(QStringLiteral("&Player Name:"));
    label->setBuddy(m_editName);
    m_editName->setAccessibleName(QStringLiteral("Player Name:"));
    row->addWidget(label);
    row->addWidget(m_editName, 1);
    top->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CZelTenPlayerDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
    m_editName->setText(ToQt(m_player.GetName()));
}

void CZelTenPlayerDlg::accept() {
    std::string name;
    // When the exchange fails, the dialog stays open and neither the copy nor the caller's player
    // changes. There is no test for an empty name here; OnAdd and OnEdit each make their own after
    // exec().
    if (!ExchangeText(this, m_editName, -1, &name)) return;
    m_player.SetName(name);
    QDialog::accept();
    *m_pPlayer = m_player;
}
