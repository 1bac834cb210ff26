#pragma once
// The player list (add, edit, remove, clear all) and Add/Edit Player (one name). Players are
// kept in name order as they are inserted here and identified by their number, which a rename
// keeps; OK is the commit of CZelTenConfigDlg.
#include <QDialog>

#include "config/player.h"
#include "ui/config_dlg.h"

class CZelTenListCtrl;
class QLineEdit;

class CZelTenPlayersDlg : public CZelTenConfigDlg {
    Q_OBJECT
  public:
    CZelTenPlayersDlg(ChangeService* pChanges, QWidget* pParent = nullptr);
    CZelTenPlayersDlg(Engine* pEngine, QWidget* pParent = nullptr);

    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnClearAll();
    void OnCancel() override;

    CZelTenListCtrl* List() const { return m_listPlayers; }

  private:
    void BuildWidgets();
    void FillPlayerList();
    void ShowRow(int pos);

    CZelTenListCtrl* m_listPlayers = nullptr;
};

class CZelTenPlayerDlg : public QDialog {
    Q_OBJECT
  public:
    // Edits *pPlayer, which the caller owns; written only on OK.
    explicit CZelTenPlayerDlg(CZelTenPlayer* pPlayer, QWidget* pParent = nullptr);
    void accept() override;
    QLineEdit* NameEdit() const { return m_editName; }

  private:
    QLineEdit* m_editName = nullptr;
    CZelTenPlayer m_player;
    CZelTenPlayer* m_pPlayer;
};
