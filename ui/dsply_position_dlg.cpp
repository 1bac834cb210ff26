/*
 * Edits one display position on a private copy and, on OK, submits only the fields that differ
 * from the state at opening. Three states are in play: m_opened is the fixed baseline,
 * m_dsplyPosition takes the edits, and the live configuration supplies player names and the other
 * positions' controllers. UpdateData moves values between the record and the controls in both
 * directions, and MakeChange then works from the record alone. The controls are noted in dialog
 * units while they are built, so LayOut can place them afresh after each font change.
 */
#include "ui/dsply_position_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <mutex>

#include "ui/accessibility.h"
#include "ui/change_question.h"
#include "ui/dialog_units.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"
#include "ui/spin_edit.h"

// pChanges is dereferenced in the initializer list, so it must not be null. The dialog keeps plain
// pointers to it and to its live configuration, and both must outlive the dialog. nIndex counts
// from 0.
CZelTenDsplyPositionDlg::CZelTenDsplyPositionDlg(ChangeService* pChanges, int nIndex,
                                                 QWidget* pParent)
    : QDialog(pParent), m_nIndex(nIndex), m_pChanges(pChanges), m_pLiveConfig(&pChanges->Live()) {
    // The copy, the record and the generation of one moment.
    const ChangeService::Snapshot snapshot = pChanges->TakeSnapshot();
    m_config = *snapshot.config;
    // MakeChange passes this number on as the change's base, which tells the service what state
    // the operator was looking at.
    m_nOpenedGeneration = snapshot.nGeneration;
    m_dsplyPosition = m_config.GetDsplyPosition(nIndex);
    // Stays as it is while the dialog is open: NoteLiveChange holds it against the live record,
    // MakeChange against the edited one. Updating it would make edits or court scores disappear
    // from those comparisons.
    m_opened = m_dsplyPosition;
    InstallAccessibility();
    setWindowTitle(kDsplyPositionCaption);
    // The order matters: LayOut works through the places noted by BuildControls, and OnInitDialog
    // fills the widgets created there.
    BuildControls();
    LayOut();
    OnInitDialog();
}

void CZelTenDsplyPositionDlg::BuildControls() {
    auto place = [this](QWidget* w, int x, int y, int cx, int cy) {
        // The rectangle is only noted here, in dialog units; the widget gets its pixels in LayOut.
        // A control that is not noted would keep Qt's default geometry.
        m_places.emplace_back(w, QRect(x, y, cx, cy));
    };
    auto label = [&](const char* text, int x, int y, int cx, QWidget* buddy = nullptr) {
        auto* l = new QLabel(text, this);
        // A label's mnemonic acts through its buddy: the S of "&Serve" leads to the Home serve
        // box. Without a buddy the label is text only.
        if (buddy) l->setBuddy(buddy);
        place(l, x, y, cx, 9);
        return l;
    };
    auto check = [&](const char* name, int x, int y) {
        auto* c = new QCheckBox(this);
        c->setAccessibleName(name);
        place(c, x, y, 10, 10);
        return c;
    };
    auto setEdit = [&](const char* name, int x, int y) {
        auto* s = new SpinEdit(this);
        s->setAccessibleName(name);
        // A set not played (-1) shows as an empty field, and an empty field is one.
        s->SetBlankValue(-1);
        s->setAccessibleDescription("empty: the set is not played");
        place(s, x, y, 24, 12);
        return s;
    };
    auto combo = [&](const char* name, int x, int y) {
        auto* c = new QComboBox(this);
        c->setAccessibleName(name);
        c->setEditable(false);
        place(c, x, y, 66, 12);
        return c;
    };
    auto edit = [&](const char* name, int x, int y, int cx) {
        auto* e = new QLineEdit(this);
        e->setAccessibleName(name);
        place(e, x, y, cx, 12);
        return e;
    };

    label("Display Position:", 7, 5, 52);
    m_labelPosition = new QLabel(this);
    m_labelPosition->setAlignment(Qt::AlignCenter);
    m_labelPosition->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Read as "Display position number, 3": its own name, the number as its value.
    m_labelPosition->setAccessibleName("Display position number");
    MarkValueLabel(m_labelPosition);
    place(m_labelPosition, 60, 4, 18, 10);
    m_btnClear = new QPushButton("&Clear", this);
    m_btnClear->setAccessibleName("Clear");
    // Push buttons in a dialog are auto-default, so Enter would press Clear while it has the
    // focus. Switched off, Enter goes to the default button, OK.
    m_btnClear->setAutoDefault(false);
    place(m_btnClear, 82, 2, 40, 13);

    m_editController = edit("Controller", 19, 31, 24);
    // Keeps everything but digits out while typing. An empty field or 250 still gets through, so
    // UpdateData checks for a number from 0 to 99 on OK.
    m_editController->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_editController));
    label("&Controller", 11, 20, 40, m_editController);
    m_btnEnabled = new QCheckBox("&Enabled", this);
    m_btnEnabled->setAccessibleName("Enabled");
    place(m_btnEnabled, 8, 51, 44, 10);

    m_editHomeTeamName = edit("Home team name", 55, 30, 54);
    m_editHomeTeamName->setReadOnly(true);
    // Tab passes over the read-only names, but a click still reaches them, for instance to select
    // and copy the text.
    m_editHomeTeamName->setFocusPolicy(Qt::ClickFocus);
    m_editVisitorTeamName = edit("Visitor team name", 55, 48, 54);
    m_editVisitorTeamName->setReadOnly(true);
    m_editVisitorTeamName->setFocusPolicy(Qt::ClickFocus);

    m_btnHomeServe = check("Home serve", 119, 32);
    m_btnVisitorServe = check("Visitor serve", 119, 50);
    label("&Serve", 114, 20, 24, m_btnHomeServe);

    m_cbHomePlayer1 = combo("Home player 1", 142, 31);
    m_cbHomePlayer2 = combo("Home player 2", 212, 31);
    m_cbVisitorPlayer1 = combo("Visitor player 1", 142, 48);
    m_cbVisitorPlayer2 = combo("Visitor player 2", 212, 48);
    label("Player 1", 143, 20, 40);
    label("Player 2", 212, 20, 40);

    m_editHomeGame = edit("Home game", 281, 30, 20);
    m_editVisitorGame = edit("Visitor game", 281, 46, 20);
    label("Game", 280, 21, 24);

    m_spinHomeSet1 = setEdit("Home set 1", 308, 30);
    m_spinHomeSet2 = setEdit("Home set 2", 334, 30);
    m_spinHomeSet3 = setEdit("Home set 3", 360, 30);
    m_spinVisitorSet1 = setEdit("Visitor set 1", 308, 46);
    m_spinVisitorSet2 = setEdit("Visitor set 2", 334, 46);
    m_spinVisitorSet3 = setEdit("Visitor set 3", 360, 46);
    label("Set Scores", 307, 7, 50);
    label("1", 316, 20, 8);
    label("2", 342, 20, 8);
    label("3", 368, 20, 8);

    m_btnHomeWinner = check("Home winner", 389, 33);
    m_btnVisitorWinner = check("Visitor winner", 389, 49);
    label("&Winner", 383, 21, 28, m_btnHomeWinner);

    label("Match Type:", 10, 70, 46);
    m_radioSingles = new QRadioButton("Singles (Normal Scoring)", this);
    m_radioDoubles = new QRadioButton("Doubles (Pro Set)", this);
    m_radioSingles->setAccessibleName("Singles (Normal Scoring)");
    m_radioDoubles->setAccessibleName("Doubles (Pro Set)");
    m_groupMatchType = new QButtonGroup(this);
    // The ids are the stored match types, 0 and 1, so UpdateData can write checkedId() straight
    // into the record.
    m_groupMatchType->addButton(m_radioSingles, 0);
    m_groupMatchType->addButton(m_radioDoubles, 1);
    place(m_radioSingles, 58, 65, 100, 10);
    place(m_radioDoubles, 58, 78, 100, 10);

    m_labelNote = new QLabel(kNoteCourtScored, this);
    m_labelNote->setAccessibleName(kNoteCourtScored);
    m_labelNote->setVisible(false);
    place(m_labelNote, 160, 62, 250, 9);

    m_btnOK = new QPushButton("OK", this);
    m_btnOK->setAccessibleName("OK");
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton("Cancel", this);
    m_btnCancel->setAccessibleName("Cancel");
    place(m_btnOK, 298, 74, 50, 14);
    place(m_btnCancel, 357, 74, 50, 14);

    connect(m_btnClear, &QPushButton::clicked, this, &CZelTenDsplyPositionDlg::OnClear);
    connect(m_btnOK, &QPushButton::clicked, this, &CZelTenDsplyPositionDlg::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // clicked comes from the operator only, not from setChecked(). UpdateData can therefore load
    // the boxes, and the handlers can clear the opposite box, without setting off another handler.
    connect(m_btnHomeWinner, &QCheckBox::clicked, this, [this] { OnWinner(true); });
    connect(m_btnVisitorWinner, &QCheckBox::clicked, this, [this] { OnWinner(false); });
    connect(m_btnHomeServe, &QCheckBox::clicked, this, [this] { OnServe(true); });
    connect(m_btnVisitorServe, &QCheckBox::clicked, this, [this] { OnServe(false); });

    // Tab order: along the home row, then the visitor row, then the rest.
    QWidget* order[] = {m_btnClear,         m_editController,
                        m_btnEnabled,       m_btnHomeServe,
                        m_cbHomePlayer1,    m_cbHomePlayer2,
                        m_editHomeGame,     m_spinHomeSet1,
                        m_spinHomeSet2,     m_spinHomeSet3,
                        m_btnHomeWinner,    m_btnVisitorServe,
                        m_cbVisitorPlayer1, m_cbVisitorPlayer2,
                        m_editVisitorGame,  m_spinVisitorSet1,
                        m_spinVisitorSet2,  m_spinVisitorSet3,
                        m_btnVisitorWinner, m_radioSingles,
                        m_radioDoubles,     m_btnOK,
                        m_btnCancel};
    for (std::size_t k = 1; k < std::size(order); ++k) setTabOrder(order[k - 1], order[k]);
}

void CZelTenDsplyPositionDlg::LayOut() {
    const DialogUnits du(this);
    std::vector<QWidget*> placed;
    for (const auto& [w, r] : m_places) {
        // Starts again from the noted units every time, which undoes the widening and shifting
        // FitTexts did for the previous font.
        w->setGeometry(du.Rect(r.x(), r.y(), r.width(), r.height()));
        placed.push_back(w);
    }
    // "Display Position:" and the rest whole in the font the editor has.
    const int right = FitTexts(placed, du.X(2));
    // The width is 414 units, or more if a text needs it. With a base width of 7 pixels, 414 units
    // are 725 pixels and the margin of 7 units is 12; a rightmost edge at 730 makes the window 742
    // wide.
    setFixedSize(std::max(du.X(414), right + du.X(7)), du.Y(95));
}

void CZelTenDsplyPositionDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) LayOut();
    QDialog::changeEvent(event);
}

// nSet must be 0 to 2; it indexes the arrays unchecked.
SpinEdit* CZelTenDsplyPositionDlg::SetEdit(bool bHome, int nSet) const {
    SpinEdit* const home[3] = {m_spinHomeSet1, m_spinHomeSet2, m_spinHomeSet3};
    SpinEdit* const visitor[3] = {m_spinVisitorSet1, m_spinVisitorSet2, m_spinVisitorSet3};
    return bHome ? home[nSet] : visitor[nSet];
}

QComboBox* CZelTenDsplyPositionDlg::PlayerCombo(bool bHome, int nPlayer) const {
    if (bHome) return nPlayer == 0 ? m_cbHomePlayer1 : m_cbHomePlayer2;
    return nPlayer == 0 ? m_cbVisitorPlayer1 : m_cbVisitorPlayer2;
}

// The record holds player numbers while the combo boxes show names. Number 0, or one that the live
// configuration does not find, gives the empty text, which selects the empty entry.
QString CZelTenDsplyPositionDlg::GetPlayerText(bool bHome, int nPlayer) const {
    const int number =
        bHome ? m_dsplyPosition.GetHomePlayer(nPlayer) : m_dsplyPosition.GetVisitorPlayer(nPlayer);
    if (number == 0) return QString();
    const int index = m_pLiveConfig->FindPlayerByNumber(number);
    return index < 0 ? QString() : ToQt(m_pLiveConfig->GetPlayer(index).GetName());
}

void CZelTenDsplyPositionDlg::OnInitDialog() {
    // The lists must be filled before UpdateData, which selects players by searching them.
    FillPlayerCombos();
    const int max = m_pLiveConfig->GetMaxSetScore();
    for (int s = 0; s < 3; ++s) {
        // The range has to begin at -1, the value that stands for a set not played.
        SetEdit(true, s)->SetRange(-1, max);
        SetEdit(false, s)->SetRange(-1, max);
    }
    UpdateData(false);
}

void CZelTenDsplyPositionDlg::FillPlayerCombos() {
    QStringList names;
    for (int p = 0; p < m_pLiveConfig->GetNumPlayers(); ++p)
        names << ToQt(m_pLiveConfig->GetPlayer(p).GetName());
    // Sorted, the empty entry first.
    names.sort(Qt::CaseInsensitive);
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < 2; ++k) {
            QComboBox* cb = PlayerCombo(side == 0, k);
            cb->clear();
            // UpdateData selects this entry by its index 0 when a position has no player, so it
            // must stay in front of the sorted names.
            cb->addItem(QString());
            cb->addItems(names);
        }
    }
}

// With false, fills the controls from the record and returns true. With true, reads the controls
// into the record; all numbers go into local variables first, so a refused field returns false
// with the record unchanged.
bool CZelTenDsplyPositionDlg::UpdateData(bool bSaveAndValidate) {
    if (!bSaveAndValidate) {
        const CZelTenDsplyPosition& dp = m_dsplyPosition;
        m_labelPosition->setText(QString::number(m_nIndex + 1));
        m_editController->setText(QString::number(dp.GetController()));
        m_btnEnabled->setChecked(dp.GetEnabled() != 0);
        for (int side = 0; side < 2; ++side) {
            for (int k = 0; k < 2; ++k) {
                // The entry that begins with the name (letter case ignored), as the list shows
                // it; the empty name selects the empty entry.
                QComboBox* cb = PlayerCombo(side == 0, k);
                const QString text = GetPlayerText(side == 0, k);
                // The search returns the first match. In the sorted list "Ann" stands before
                // "Anna", so the beginning of a longer name does not win over the exact one. No
                // match gives -1, which leaves the box without a selection.
                cb->setCurrentIndex(text.isEmpty() ? 0 : cb->findText(text, Qt::MatchStartsWith));
            }
        }
        m_btnHomeWinner->setChecked(dp.GetHomeWinner() != 0);
        m_btnVisitorWinner->setChecked(dp.GetVisitorWinner() != 0);
        for (int s = 0; s < 3; ++s) {
            SetEdit(true, s)->SetValue(dp.GetHomeSetScore(s));
            SetEdit(false, s)->SetValue(dp.GetVisitorSetScore(s));
        }
        (dp.GetMatchType() == 1 ? m_radioDoubles : m_radioSingles)->setChecked(true);
        if (dp.GetMatchType() != 0 && dp.GetMatchType() != 1) {
            // A stored type outside the pair: neither button.
            m_groupMatchType->setExclusive(false);
            // An exclusive group does not let its checked button be switched off, hence the short
            // release around these calls. On OK checkedId() is then -1, and the stored type is
            // kept unless the operator picks one.
            m_radioSingles->setChecked(false);
            m_radioDoubles->setChecked(false);
            m_groupMatchType->setExclusive(true);
        }
        m_editHomeGame->setText(QString::number(dp.GetHomeGame()));
        m_editVisitorGame->setText(QString::number(dp.GetVisitorGame()));
        m_editHomeTeamName->setText(ToQt(m_config.GetHomeTeamName()));
        m_editVisitorTeamName->setText(ToQt(m_config.GetVisitorTeamName()));
        m_btnHomeServe->setChecked(dp.GetHomeServe() != 0);
        m_btnVisitorServe->setChecked(dp.GetVisitorServe() != 0);
        return true;
    }

    // Validation in the template's order; the first bad field is reported and gets the focus.
    const int max = m_config.GetMaxSetScore();
    auto field = [this](QWidget* w, const QString& text, int lower, int upper, int& out) {
        QString problem;
        // A set field left empty is a set not played.
        auto* spin = qobject_cast<SpinEdit*>(w);
        // A set field goes through its own ReadValue, which turns an empty field into -1, and the
        // lower bound of -1 lets that pass. The other fields are parsed from the text, and a
        // controller of 100 gets the range message for 0 to 99.
        if (spin ? !spin->ReadValue(out) : !ParseFieldInt(text, out))
            problem = kMsgEnterInteger;
        else if (out < lower || out > upper)
            problem = RangeMessage(lower, upper);
        if (problem.isEmpty()) return true;
        ShowMessage(this, problem, QMessageBox::Warning);
        w->setFocus();
        return false;
    };
    int controller, home[3], visitor[3], homeGame, visitorGame;
    if (!field(m_editController, m_editController->text(), 0, 99, controller)) return false;
    // The order decides which error is shown: if home set 1 and visitor set 2 are both wrong,
    // visitor set 2 is reported, as home set 1 comes after all the other sets.
    if (!field(m_spinHomeSet2, m_spinHomeSet2->Text(), -1, max, home[1])) return false;
    if (!field(m_spinHomeSet3, m_spinHomeSet3->Text(), -1, max, home[2])) return false;
    if (!field(m_spinVisitorSet2, m_spinVisitorSet2->Text(), -1, max, visitor[1])) return false;
    if (!field(m_spinVisitorSet3, m_spinVisitorSet3->Text(), -1, max, visitor[2])) return false;
    if (!field(m_spinVisitorSet1, m_spinVisitorSet1->Text(), -1, max, visitor[0])) return false;
    if (!field(m_spinHomeSet1, m_spinHomeSet1->Text(), -1, max, home[0])) return false;
    if (!field(m_editHomeGame, m_editHomeGame->text(), 0, 99, homeGame)) return false;
    if (!field(m_editVisitorGame, m_editVisitorGame->text(), 0, 99, visitorGame)) return false;

    CZelTenDsplyPosition& dp = m_dsplyPosition;
    dp.SetController(controller);
    dp.SetEnabled(m_btnEnabled->isChecked() ? 1 : 0);
    dp.SetHomeWinner(m_btnHomeWinner->isChecked() ? 1 : 0);
    dp.SetVisitorWinner(m_btnVisitorWinner->isChecked() ? 1 : 0);
    for (int s = 0; s < 3; ++s) dp.SetHomeSetScore(s, home[s]);
    for (int s = 0; s < 3; ++s) dp.SetVisitorSetScore(s, visitor[s]);
    // Names match exactly; the empty entry, or a name that no player has, gives -1 (no player).
    for (int k = 0; k < 2; ++k) {
        // Read by name, not by list index: the entries are sorted and begin with an empty one, so
        // an index here says nothing about the player's place in the configuration.
        const std::optional<std::string> h = FromQt(PlayerCombo(true, k)->currentText());
        const std::optional<std::string> v = FromQt(PlayerCombo(false, k)->currentText());
        dp.SetHomePlayer(k, h ? m_pLiveConfig->FindPlayerNumberByName(*h) : -1);
        dp.SetVisitorPlayer(k, v ? m_pLiveConfig->FindPlayerNumberByName(*v) : -1);
    }
    const int type = m_groupMatchType->checkedId();
    if (type >= 0) dp.SetMatchType(type);
    dp.SetHomeGame(homeGame);
    dp.SetVisitorGame(visitorGame);
    dp.SetHomeServe(m_btnHomeServe->isChecked() ? 1 : 0);
    dp.SetVisitorServe(m_btnVisitorServe->isChecked() ? 1 : 0);
    return true;
}

// Runs after the click has changed the box. Ticking one side clears the other, while unticking
// leaves the other alone, so a match without a winner can be entered.
void CZelTenDsplyPositionDlg::OnWinner(bool bHome) {
    QCheckBox* self = WinnerBox(bHome);
    if (self->isChecked()) WinnerBox(!bHome)->setChecked(false);
}

// Same rule as for the winner: at most one side is left ticked after a click, and neither is
// allowed.
void CZelTenDsplyPositionDlg::OnServe(bool bHome) {
    QCheckBox* self = ServeBox(bHome);
    if (self->isChecked()) ServeBox(!bHome)->setChecked(false);
}

void CZelTenDsplyPositionDlg::OnClear() {
    if (!AskYesNo(this, kMsgClearDsplyPosition)) return;
    // Clears the dialog's record only. Cancel still drops it, and on OK MakeChange finds the
    // cleared fields by comparing with m_opened.
    m_dsplyPosition.SetDefaults();
    UpdateData(false);
    // The combo boxes lose their selection: a cleared record has no players.
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 2; ++k) PlayerCombo(side == 0, k)->setCurrentIndex(-1);
}

void CZelTenDsplyPositionDlg::NoteLiveChange() {
    if (m_pLiveConfig == nullptr) return;
    // What a court controller or the operator scores; run state (selection, flash, page) is
    // left out, it changes without a score.
    const bool bScored = !SameMatchState(m_pLiveConfig->GetDsplyPosition(m_nIndex), m_opened);
    // The note is only ever switched on: it stays even if the live score later returns to what it
    // was at opening.
    if (bScored) m_labelNote->setVisible(true);
}

// isVisible() would be false as long as the dialog itself is not shown; isHidden() reports the
// label's own state.
bool CZelTenDsplyPositionDlg::IsLiveChangeNoted() const { return !m_labelNote->isHidden(); }

// Builds the change without sending it. A field the operator left alone is not included: if a
// court raises the home game from 3 to 4 while the operator edits the visitor game, only the
// visitor game is in the change.
VenueChange CZelTenDsplyPositionDlg::MakeChange() const {
    VenueChange change;
    change.strSource = "Display Position editor";
    change.strUndoText = "Display Position " + std::to_string(m_nIndex + 1);
    change.nBaseGeneration = m_nOpenedGeneration;
    // The fields the operator edited; no player (0 or -1) is one value.
    bool bNumbering = false;
    // The cast needs the ECourtField values to run from 0 to kNumCourtFields - 1 without gaps.
    for (int f = 0; f < kNumCourtFields; ++f) {
        const auto field = static_cast<ECourtField>(f);
        const int edited = GetCourtField(m_dsplyPosition, field);
        if (SameCourtValue(field, edited, GetCourtField(m_opened, field))) continue;
        change.courts.push_back({m_nIndex, field, edited, {}});
        bNumbering = bNumbering || IsMapField(field);
    }
    // An enabled display position owns its controller number alone: set here, it takes it from
    // the others (the live ones, as they stand now).
    if (bNumbering && m_dsplyPosition.GetEnabled()) {
        // Held over the whole loop, so that the controller numbers compared belong to one moment.
        std::lock_guard<std::recursive_mutex> lock(m_pLiveConfig->GetLock());
        // The other positions are disabled but keep their number. If index 2 is enabled with
        // controller 7 and the live index 5 has 7 too, the change also sets kEnabled of index 5 to
        // FALSE.
        for (int j = 0; j < m_pLiveConfig->GetNumDsplyPositions(); ++j)
            if (j != m_nIndex && m_pLiveConfig->GetDsplyPosition(j).GetController() ==
                                     m_dsplyPosition.GetController())
                change.courts.push_back({j, ECourtField::kEnabled, FALSE, {}});
    }
    return change;
}

void CZelTenDsplyPositionDlg::accept() {
    // Must come before MakeChange, which reads the record and not the controls; otherwise the
    // edits would be missing from the change.
    if (!UpdateData(true)) return;  // the message has been shown; the editor stays open
    SubmitAsking(this, *m_pChanges, MakeChange());
    QDialog::accept();
}
