#pragma once
// The Display Position editor: corrects or sets up one court by hand. It edits a copy of the
// record taken when it opened; OK hands the fields the operator edited, and only those (the
// copy compared with the record as it opened), to the change service as one change, with the
// other enabled courts of the same controller number disabled when the operator set the
// controller or the enabled mark (the service keeps the inputs' controller maps in step and saves
// the file). What the court changed meanwhile in fields the operator left alone (its game, its
// selected item, its controller page, its flash) stays the court's.
//
// Ownership: made on the stack of the main window's OnOK for one index and run modally; it
// points to the change service and the live configuration (owned by the engine) only while it
// runs, and holds a working copy of its own for the options it shows.
#include <QDialog>
#include <QString>

#include "changes/change_service.h"
#include "config/configuration.h"
#include "match/display_position.h"

class SpinEdit;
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
    "This court has scored since the editor opened; OK sets only your edits.";

class CZelTenDsplyPositionDlg : public QDialog {
    Q_OBJECT
  public:
    CZelTenDsplyPositionDlg(ChangeService* pChanges, int nIndex, QWidget* pParent = nullptr);

    // The main window calls this after every refresh: when the live record has scored since
    // the editor opened, a note above the buttons says that OK sets only the operator's edits.
    void NoteLiveChange();
    bool IsLiveChangeNoted() const;

    // Loading (FALSE) shows m_dsplyPosition; saving (TRUE) validates every field in the
    // template's order and stores them into m_dsplyPosition, FALSE with the message shown.
    bool UpdateData(bool bSaveAndValidate);
    const CZelTenDsplyPosition& GetRecord() const { return m_dsplyPosition; }
    // What OK hands to the change service: the fields the operator edited since the editor
    // opened, made from the generation it opened at.
    VenueChange MakeChange() const;

    // The controls, for tests and the accessibility bridge.
    SpinEdit* SetEdit(bool bHome, int nSet) const;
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

    QCheckBox* m_btnVisitorServe = nullptr;
    QCheckBox* m_btnHomeServe = nullptr;
    QCheckBox* m_btnVisitorWinner = nullptr;
    QCheckBox* m_btnHomeWinner = nullptr;
    QComboBox* m_cbVisitorPlayer2 = nullptr;
    QComboBox* m_cbVisitorPlayer1 = nullptr;
    QComboBox* m_cbHomePlayer2 = nullptr;
    QComboBox* m_cbHomePlayer1 = nullptr;
    SpinEdit* m_spinVisitorSet3 = nullptr;
    SpinEdit* m_spinHomeSet3 = nullptr;
    SpinEdit* m_spinVisitorSet2 = nullptr;
    SpinEdit* m_spinHomeSet2 = nullptr;
    SpinEdit* m_spinVisitorSet1 = nullptr;
    SpinEdit* m_spinHomeSet1 = nullptr;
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
    ChangeService* m_pChanges;            // while the editor runs
    CZelTenConfiguration* m_pLiveConfig;  // the live configuration, while the editor runs
    std::uint64_t m_nOpenedGeneration = 0;
    CZelTenConfiguration m_config;         // working copy: options and team names shown
    CZelTenDsplyPosition m_dsplyPosition;  // the edited copy of the record
    CZelTenDsplyPosition m_opened;         // the live record as it was when the editor opened
};
