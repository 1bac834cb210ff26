#pragma once
// The Display Position editor: corrects or sets up one court by hand. It edits a copy of the
// record taken when it opened; OK stores that copy as the new live record, keeps controller
// numbers unique among enabled display positions and the inputs' controller maps in step, all
// in one step under the configuration's lock, then saves the file.
//
// Ownership: made on the stack of the main window's OnOK for one index and run modally; it
// points to the live configuration (owned by the engine) only while it runs, and holds a
// working copy of its own for the options it shows.
#include <QDialog>
#include <QString>

#include "config/configuration.h"
#include "match/display_position.h"
#include "ui/correction_command.h"

class CZelTenSpinEdit;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

inline constexpr char kDsplyPositionCaption[] = "Display Position";
inline constexpr char kMsgClearDsplyPosition[] =
    "You are about to clear this display position.\n\n\tAre you sure?";
inline constexpr char kNoteCourtScored[] =
    "This court has scored since the editor opened; OK keeps what you see.";

class CZelTenDsplyPositionDlg : public QDialog {
    Q_OBJECT
  public:
    CZelTenDsplyPositionDlg(CZelTenConfiguration* pLiveConfig, int nIndex,
                            QWidget* pParent = nullptr);

    // The main window calls this after every refresh: when the live record has scored since
    // the editor opened, a note above the buttons says that OK replaces that score.
    void NoteLiveChange();
    bool IsLiveChangeNoted() const;

    // Loading (FALSE) shows m_dsplyPosition; saving (TRUE) validates every field in the
    // template's order and stores them into m_dsplyPosition, FALSE with the message shown.
    bool UpdateData(bool bSaveAndValidate);
    const CZelTenDsplyPosition& GetRecord() const { return m_dsplyPosition; }
    // After OK: the live state right before and right after this OK applied it (one step under
    // the lock), for the main window's undo.
    const CorrectionState& GetLiveBefore() const { return m_liveBefore; }
    const CorrectionState& GetLiveAfter() const { return m_liveAfter; }

    // The controls, for tests and the accessibility bridge.
    CZelTenSpinEdit* SetEdit(bool bHome, int nSet) const;
    QLineEdit* ControllerEdit() const { return m_editController; }
    QCheckBox* EnabledBox() const { return m_btnEnabled; }
    QCheckBox* WinnerBox(bool bHome) const { return bHome ? m_btnHomeWinner : m_btnVisitorWinner; }
    QCheckBox* ServeBox(bool bHome) const { return bHome ? m_btnHomeServe : m_btnVisitorServe; }
    QComboBox* PlayerCombo(bool bHome, int nPlayer) const;
    QLineEdit* GameEdit(bool bHome) const { return bHome ? m_editHomeGame : m_editVisitorGame; }
    QRadioButton* MatchTypeButton(int nType) const {
        return nType == 0 ? m_radioSingles : m_radioDoubles;
    }
    QPushButton* ClearButton() const { return m_btnClear; }
    QPushButton* OkButton() const { return m_btnOK; }
    QPushButton* CancelButton() const { return m_btnCancel; }
    QLabel* LiveChangeNote() const { return m_labelNote; }

  public Q_SLOTS:
    void accept() override;  // OnOK
    void OnClear();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void BuildControls();
    void LayOut();
    void OnInitDialog();
    void FillPlayerCombos();
    QString GetPlayerText(bool bHome, int nPlayer) const;
    void OnWinner(bool bHome);
    void OnServe(bool bHome);
    void ApplyToLive();

    QCheckBox* m_btnVisitorServe = nullptr;
    QCheckBox* m_btnHomeServe = nullptr;
    QCheckBox* m_btnVisitorWinner = nullptr;
    QCheckBox* m_btnHomeWinner = nullptr;
    QComboBox* m_cbVisitorPlayer2 = nullptr;
    QComboBox* m_cbVisitorPlayer1 = nullptr;
    QComboBox* m_cbHomePlayer2 = nullptr;
    QComboBox* m_cbHomePlayer1 = nullptr;
    CZelTenSpinEdit* m_spinVisitorSet3 = nullptr;
    CZelTenSpinEdit* m_spinHomeSet3 = nullptr;
    CZelTenSpinEdit* m_spinVisitorSet2 = nullptr;
    CZelTenSpinEdit* m_spinHomeSet2 = nullptr;
    CZelTenSpinEdit* m_spinVisitorSet1 = nullptr;
    CZelTenSpinEdit* m_spinHomeSet1 = nullptr;
    QLineEdit* m_editController = nullptr;
    QCheckBox* m_btnEnabled = nullptr;
    QLabel* m_labelPosition = nullptr;
    QLineEdit* m_editHomeGame = nullptr;
    QLineEdit* m_editVisitorGame = nullptr;
    QLineEdit* m_editHomeTeamName = nullptr;
    QLineEdit* m_editVisitorTeamName = nullptr;
    QRadioButton* m_radioSingles = nullptr;
    QRadioButton* m_radioDoubles = nullptr;
    QButtonGroup* m_groupMatchType = nullptr;
    QPushButton* m_btnClear = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QLabel* m_labelNote = nullptr;
    std::vector<std::pair<QWidget*, QRect>> m_places;  // widget, place in dialog units

    int m_nIndex;
    CZelTenConfiguration m_config;         // working copy: options and team names shown
    CZelTenConfiguration* m_pLiveConfig;   // the live configuration, while the editor runs
    CZelTenDsplyPosition m_dsplyPosition;  // the edited copy of the record
    CZelTenDsplyPosition m_opened;         // the live record as it was when the editor opened
    CorrectionState m_liveBefore, m_liveAfter;
};
