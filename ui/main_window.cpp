#include "ui/main_window.h"

#include "ui/general_dlg.h"
#include "ui/inputs_dlg.h"
#include "ui/outputs_dlg.h"
#include "ui/players_dlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "app/engine.h"
#include "app/line_status.h"
#include "config/configuration.h"
#include "ui/about_dlg.h"
#include "ui/accessibility.h"
#include "ui/correction_menu.h"
#include "ui/dialog_units.h"
#include "ui/draw_logo.h"
#include "ui/dsply_position_dlg.h"
#include "ui/history_dlg.h"
#include "ui/list_ctrl.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"
#include "ui/restore_backup_dlg.h"
#include "ui/results_menu.h"
#include "ui/spin_edit.h"

namespace {
// The version text of the About window.
constexpr char kVersionText[] = "2.49.3";

QString SetPart(int score) { return score == -1 ? QStringLiteral(" ") : QString::number(score); }

QString SetCell(const CZelTenDsplyPosition& dp, int set) {
    return SetPart(dp.GetHomeSetScore(set)) + "-" + SetPart(dp.GetVisitorSetScore(set));
}

QString WithoutMnemonic(QString text) {
    text.remove('&');
    return text;
}
}  // namespace

CZelTennisDlg::CZelTennisDlg(Engine& engine, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_config(engine.GetConfiguration()) {
    InstallAccessibility();
    setWindowTitle(kMainCaption);
    setWindowIcon(ZelTennisIcon());
    // The main window: in the task bar, with its own close button, no help button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    BuildControls();
    LayOut();
}

CZelTennisDlg::~CZelTennisDlg() {
    // No input thread may call into the window from here on (the engine outlives the window
    // and may still report while it stops its ports).
    if (m_nListenerId != 0) m_engine.RemoveRefreshListener(m_nListenerId);
    if (m_nChangeListenerId != 0) m_engine.GetChanges().RemoveListener(m_nChangeListenerId);
    if (m_bStarted) m_engine.SetMessageSink({});
}

void CZelTennisDlg::BuildControls() {
    m_menuBar = new QMenuBar(this);
    QMenu* file = m_menuBar->addMenu("&File");
    connect(file->addAction("&Restore Backup..."), &QAction::triggered, this,
            &CZelTennisDlg::OnRestoreBackup);
    m_results = new CResultsMenu(this, m_engine);
    m_results->AddExportTo(file);
    // Exit is the File menu's last entry; it asks the exit question as the close button does.
    file->addSeparator();
    QAction* exit = file->addAction(kExitMenuText);
    // Ctrl+Q on every platform (the desktop's own quit key may be none).
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, &CZelTennisDlg::OnCancel);
    m_corrections = new CCorrectionMenu(this, m_engine);
    m_corrections->AddTo(m_menuBar->addMenu("&Edit"));
    QMenu* view = m_menuBar->addMenu("&View");
    connect(view->addAction("Court &History..."), &QAction::triggered, this,
            &CZelTennisDlg::OnCourtHistory);
    m_results->AddViewTo(view);
    QMenu* tools = m_menuBar->addMenu("&Tools");
    QAction* feed = tools->addAction(kLiveFeedMenuText);
    connect(feed, &QAction::triggered, this, [this] {
        if (m_liveFeedHandler)
            m_liveFeedHandler();
        else
            ShowMessage(this, "The live feed cannot be set up in this run.",
                        QMessageBox::Information);
    });
    QMenu* help = m_menuBar->addMenu("&Help");
    QAction* about = help->addAction(kAboutMenuText);
    connect(about, &QAction::triggered, this, &CZelTennisDlg::OnAbout);

    m_listDsplyPositions = new CZelTenListCtrl(this);
    m_listDsplyPositions->setAccessibleName("Display positions");
    connect(m_listDsplyPositions, &QTreeWidget::itemDoubleClicked, this, [this] { OnOK(); });
    // The row's context menu (right click, or the menu key): its court's history.
    m_listDsplyPositions->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* rowHistory = new QAction("&History...", m_listDsplyPositions);
    m_listDsplyPositions->addAction(rowHistory);
    connect(rowHistory, &QAction::triggered, this, &CZelTennisDlg::OnCourtHistory);

    m_labelTeamScores = new QLabel("Team Scores:", this);
    m_editHomeTeamName = new QLineEdit(this);
    m_editHomeTeamName->setReadOnly(true);
    m_editHomeTeamName->setAccessibleName("Home team name");
    m_spinHomeTeamScore = new SpinEdit(this);
    m_spinHomeTeamScore->setAccessibleName("Home team score");
    m_editVisitorTeamName = new QLineEdit(this);
    m_editVisitorTeamName->setReadOnly(true);
    m_editVisitorTeamName->setAccessibleName("Visitor team name");
    m_spinVisitorTeamScore = new SpinEdit(this);
    m_spinVisitorTeamScore->setAccessibleName("Visitor team score");
    m_labelTeamScores->setBuddy(m_spinHomeTeamScore);
    // A score is taken when the operator commits it (Enter, leaving the box, an arrow), never
    // from half-typed text.
    connect(m_spinHomeTeamScore, &SpinEdit::Committed, this, [this] { OnChangeTeamScore(true); });
    connect(m_spinVisitorTeamScore, &SpinEdit::Committed, this,
            [this] { OnChangeTeamScore(false); });

    m_groupConfigure = new QGroupBox("Configure:", this);
    m_groupConfigure->setAccessibleName("Configure:");
    auto button = [this](const char* text, void (CZelTennisDlg::*handler)()) {
        auto* b = new QPushButton(text, this);
        b->setAccessibleName(WithoutMnemonic(text));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    m_btnGeneral = button("&General", &CZelTennisDlg::OnGeneral);
    m_btnInputs = button("&Inputs", &CZelTennisDlg::OnInputs);
    m_btnOutputs = button("&Outputs", &CZelTennisDlg::OnOutputs);
    m_btnPlayerList = button("&Player List", &CZelTennisDlg::OnPlayerList);
    m_btnClearAll = button("&Clear All", &CZelTennisDlg::OnClearAll);

    // Below the buttons: whether the venue hears its courts and reaches its boards.
    m_strip = new CLineStatusStrip(this);

    // Tab order as the operator reads the window.
    setTabOrder(m_listDsplyPositions, m_spinHomeTeamScore);
    setTabOrder(m_spinHomeTeamScore, m_spinVisitorTeamScore);
    setTabOrder(m_spinVisitorTeamScore, m_btnGeneral);
    setTabOrder(m_btnGeneral, m_btnInputs);
    setTabOrder(m_btnInputs, m_btnOutputs);
    setTabOrder(m_btnOutputs, m_btnPlayerList);
    setTabOrder(m_btnPlayerList, m_btnClearAll);
    setTabOrder(m_btnClearAll, m_strip->List());
    m_editHomeTeamName->setFocusPolicy(Qt::ClickFocus);
    m_editVisitorTeamName->setFocusPolicy(Qt::ClickFocus);
}

int CZelTennisDlg::LogoTop() const { return m_menuBar->sizeHint().height(); }

void CZelTennisDlg::LayOut() {
    // Dialog units of the window's font; everything sits below the menu bar.
    const DialogUnits du(this);
    const int top = LogoTop();
    m_menuBar->setGeometry(0, 0, du.X(534), top);
    auto place = [&](QWidget* w, int x, int y, int cx, int cy) {
        w->setGeometry(du.Rect(x, y, cx, cy).translated(0, top));
    };
    place(m_listDsplyPositions, 103, 7, 424, 121);
    place(m_labelTeamScores, 154, 134, 60, 10);
    place(m_editHomeTeamName, 217, 133, 71, 12);
    // The edit and its arrows together: the arrows sit right of the 18-unit edit.
    place(m_spinHomeTeamScore, 292, 133, 30, 12);
    place(m_editVisitorTeamName, 355, 133, 71, 12);
    place(m_spinVisitorTeamScore, 430, 133, 30, 12);
    place(m_groupConfigure, 102, 146, 425, 30);
    place(m_btnGeneral, 111, 156, 70, 14);
    place(m_btnInputs, 195, 156, 70, 14);
    place(m_btnOutputs, 279, 156, 70, 14);
    place(m_btnPlayerList, 363, 156, 70, 14);
    place(m_btnClearAll, 447, 156, 70, 14);
    m_groupConfigure->lower();
    // The line status strip: below the template's 183 units, the width of the window.
    place(m_strip, 7, 181, 520, 66);
    setFixedSize(du.X(534), du.Y(251) + top);
}

void CZelTennisDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) LayOut();
    QDialog::changeEvent(event);
}

bool CZelTennisDlg::OnInitDialog() {
    if (m_bStarted) return false;
    m_bStarted = true;
    // File errors and ports that did not open: on standard error as without a window, and
    // file problems also as a message box (queued: the sink may run on an input thread).
    m_engine.SetMessageSink([this](const std::string& message) {
        fprintf(stderr, "zeltennis: %s\n", message.c_str());
        const QString text = ToQt(message);
        QMetaObject::invokeMethod(
            this, [this, text] { ShowEngineMessage(text); }, Qt::QueuedConnection);
    });
    m_nListenerId = m_engine.AddRefreshListener([this] { QueueRefresh(); });
    // Every change that is a step of its own goes on the undo stack in the order it was
    // applied, the window's own and `zeltennis-cfg apply` alike.
    m_nChangeListenerId = m_engine.GetChanges().AddListener([this](const ChangeNotice& n) {
        if (n.applied.strUndoText.empty()) return;
        auto applied = std::make_shared<const AppliedChange>(n.applied);
        if (QThread::currentThread() == thread())
            m_corrections->Record(std::move(applied));
        else
            QMetaObject::invokeMethod(
                this, [this, applied] { m_corrections->Record(applied); }, Qt::QueuedConnection);
    });
    // Load, reset the run state, save (creating a missing file), open outputs then inputs.
    m_engine.Start();
    m_lineReader = std::make_shared<CLineStatusReader>(m_config);
    m_strip->SetLinesSource([reader = m_lineReader] { return reader->Read(); });
    UpdateData(false);
    InitDsplyPositionList();
    RefreshDsplyPositionList();
    m_spinHomeTeamScore->SetRange(0, 99);
    m_spinVisitorTeamScore->SetRange(0, 99);
    // The operator starts on the list, on its first row: Enter opens that court's editor.
    m_listDsplyPositions->setFocus();
    return true;
}

void CZelTennisDlg::ShowEngineMessage(const QString& text) {
    // Port messages stay on standard error; what concerns the file is shown to the operator.
    if (text.contains("configuration file", Qt::CaseInsensitive))
        ShowMessage(this, text, QMessageBox::Warning);
}

namespace {
constexpr int kCourtRefreshDelay = 20;  // ms
}  // namespace

void CZelTennisDlg::QueueRefresh() {
    // Runs on the thread that changed the configuration. One refresh waits in the window's
    // queue at most: it reads the newest state when it runs, and the flag is cleared before it
    // reads, so a change that comes after that queues the next one.
    if (QThread::currentThread() != thread()) {
        // Court messages, committed on the engine's own thread. The list reads the live
        // configuration under its lock, which the scoreboards' picture of the same messages needs
        // right then: the list follows them kCourtRefreshDelay later, and reads every message of
        // those milliseconds in one refresh.
        if (m_bCourtRefreshPending.exchange(true)) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                QTimer::singleShot(kCourtRefreshDelay, this, [this] {
                    m_bCourtRefreshPending.store(false);
                    OnRefresh();
                });
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_bRefreshPending.exchange(true)) return;
    QMetaObject::invokeMethod(this, "OnRefresh", Qt::QueuedConnection);
}

void CZelTennisDlg::OnRefresh() {
    m_bRefreshPending.store(false);
    RefreshDsplyPositionList();
    UpdateData(false);
    if (m_pDsplyPositionDlg != nullptr) m_pDsplyPositionDlg->NoteLiveChange();
}

void CZelTennisDlg::InitDsplyPositionList() {
    CZelTenListCtrl& list = *m_listDsplyPositions;
    list.AddColumn("", LVCFMT_LEFT, 1);
    list.AddColumn("Pos", LVCFMT_CENTER, 0);
    list.AddColumn("Control", LVCFMT_CENTER, 0);
    list.AddColumn("Enable", LVCFMT_CENTER, 0);
    list.AddColumn("Serve", LVCFMT_CENTER, 0);
    list.AddColumn("Home Plr A", LVCFMT_LEFT, 75);
    list.AddColumn("Home Plr B", LVCFMT_LEFT, 75);
    list.AddColumn("Visitor Plr A", LVCFMT_LEFT, 75);
    list.AddColumn("Visitor Plr B", LVCFMT_LEFT, 75);
    list.AddColumn("Game", LVCFMT_LEFT, 40);
    list.AddColumn("S1", LVCFMT_CENTER, 0);
    list.AddColumn("S2", LVCFMT_CENTER, 0);
    list.AddColumn("S3", LVCFMT_CENTER, 0);
    list.AddColumn("Win", LVCFMT_CENTER, 0);
    list.CreateColumns();
    // Whole in the window's font from the start: the longest game and set texts, and the names
    // as long as the list has room (then they end in "...").
    list.SetColumnSamples(kColPos, {"40"});
    list.SetColumnSamples(kColControl, {"99"});
    list.SetColumnSamples(kColGame, {"40-30", "AD-40", "99-99"});
    for (int s : {kColS1, kColS2, kColS3}) list.SetColumnSamples(s, {"7-6", " - "});
    for (int p : {kColHomeA, kColHomeB, kColVisitorA, kColVisitorB}) list.SetColumnElastic(p, true);
}

void CZelTennisDlg::RefreshDsplyPositionList() {
    ++m_nRefreshRuns;
    CZelTenListCtrl& list = *m_listDsplyPositions;
    const int n = m_config.GetNumDsplyPositions();
    // Rows come and go only at the end.
    while (list.GetItemCount() < n) {
        const int row = list.GetItemCount();
        list.SetItemTextEx(row, 0, "");
        for (int s = 1; s < kNumDsplyPositionColumns; ++s) list.SetItemTextEx(row, s, "");
    }
    while (list.GetItemCount() > n) list.DeleteItem(list.GetItemCount() - 1);
    // A list that has rows has a current one: the first, until the operator moves.
    if (list.GetItemCount() > 0 && list.currentItem() == nullptr) list.SelectItem(0);

    // One look at the player list and the indicators per refresh.
    std::unordered_map<int, QString> names;
    for (int p = 0; p < m_config.GetNumPlayers(); ++p) {
        const CZelTenPlayer player = m_config.GetPlayer(p);
        names.emplace(player.GetNumber(), ToQt(player.GetName()));
    }
    const QString home = ToQt(m_config.GetHomeIndicator());
    const QString visitor = ToQt(m_config.GetVisitorIndicator());
    auto name = [&](int number) {
        if (number == 0) return QString();
        const auto it = names.find(number);
        return it == names.end() ? QString() : it->second;
    };

    VenueChange drop;
    drop.strSource = "main window";
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const CZelTenDsplyPosition dp = m_config.GetDsplyPosition(i);
        const QString cells[kNumDsplyPositionColumns] = {
            QString(),
            QString::number(i + 1),
            dp.GetController() == 0 ? QString() : QString::number(dp.GetController()),
            dp.GetEnabled() ? QStringLiteral("x") : QString(),
            dp.GetHomeServe()      ? home
            : dp.GetVisitorServe() ? visitor
                                   : QString(),
            name(dp.GetHomePlayer(0)),
            name(dp.GetHomePlayer(1)),
            name(dp.GetVisitorPlayer(0)),
            name(dp.GetVisitorPlayer(1)),
            QString("%1-%2").arg(dp.GetHomeGame()).arg(dp.GetVisitorGame()),
            SetCell(dp, 0),
            SetCell(dp, 1),
            SetCell(dp, 2),
            dp.GetHomeWinner()      ? home
            : dp.GetVisitorWinner() ? visitor
                                    : QString(),
        };
        for (int s = 0; s < kNumDsplyPositionColumns; ++s) {
            // Letter case alone does not rewrite a cell (an empty text rewrites only a cell
            // that is not empty).
            if (list.GetItemText(i, s).compare(cells[s], Qt::CaseInsensitive) == 0) continue;
            list.SetItemTextEx(i, s, cells[s]);
            ++m_nCellWrites;
        }
        // A visitor player whom the player list does not hold (a file's number) is dropped
        // from the court. Only that number changes, and only while it still is the number this
        // copy saw: a court message that came in after the copy is kept. 0 and -1 both mean no
        // player already.
        for (int v = 0; v < 2; ++v) {
            const int number = dp.GetVisitorPlayer(v);
            if (number == 0 || number == -1 || names.count(number) != 0) continue;
            drop.courts.push_back(
                {i, v == 0 ? ECourtField::kVisitorPlayer1 : ECourtField::kVisitorPlayer2, 0,
                 number});
        }
    }
    if (!drop.courts.empty()) m_engine.GetChanges().Submit(drop);
}

bool CZelTennisDlg::UpdateData(bool bSaveAndValidate) {
    if (!bSaveAndValidate) {
        m_strHomeTeamName = ToQt(m_config.GetHomeTeamName());
        m_strVisitorTeamName = ToQt(m_config.GetVisitorTeamName());
        m_nHomeTeamScore = m_config.GetHomeTeamScore();
        m_nVisitorTeamScore = m_config.GetVisitorTeamScore();
        m_bLoading = true;
        if (m_editHomeTeamName->text() != m_strHomeTeamName)
            m_editHomeTeamName->setText(m_strHomeTeamName);
        if (m_editVisitorTeamName->text() != m_strVisitorTeamName)
            m_editVisitorTeamName->setText(m_strVisitorTeamName);
        // A box the operator is typing in keeps the typing.
        m_spinHomeTeamScore->ShowValue(m_nHomeTeamScore);
        m_spinVisitorTeamScore->ShowValue(m_nVisitorTeamScore);
        m_bLoading = false;
        return true;
    }
    // Home first, then visitor; the first bad value is reported and nothing is stored.
    int scores[2] = {0, 0};
    SpinEdit* edits[2] = {m_spinHomeTeamScore, m_spinVisitorTeamScore};
    for (int k = 0; k < 2; ++k) {
        QString problem;
        if (!ParseFieldInt(edits[k]->Text(), scores[k]))
            problem = kMsgEnterInteger;
        else if (scores[k] < 0 || scores[k] > 99)
            problem = RangeMessage(0, 99);
        if (!problem.isEmpty()) {
            ShowMessage(this, problem, QMessageBox::Warning);
            // The refused text stays, selected: the next key replaces it.
            edits[k]->Refuse();
            return false;
        }
    }
    // The score the operator changed, and only that one: the other may have been changed by a
    // court since the window showed it.
    VenueChange change;
    change.strSource = "main window";
    change.strUndoText = "Team Score";
    change.nUndoMergeId = CCorrectionCommand::kTeamScoreId;
    if (scores[0] != m_nHomeTeamScore) change.homeTeamScore = scores[0];
    if (scores[1] != m_nVisitorTeamScore) change.visitorTeamScore = scores[1];
    m_nHomeTeamScore = scores[0];
    m_nVisitorTeamScore = scores[1];
    if (!change.IsEmpty()) m_engine.GetChanges().Submit(change);
    return true;
}

void CZelTennisDlg::OnChangeTeamScore(bool bHome) {
    // Changes while the window fills its own fields are not the operator's.
    if (m_bLoading || (bHome ? m_nHomeTeamScore : m_nVisitorTeamScore) == -1) return;
    // A refused value has been named; the edit shows the stored score again.
    if (!UpdateData(true)) QueueRefresh();
}

void CZelTennisDlg::OnOK() {
    const int i = m_listDsplyPositions->GetSelectedItem();
    if (i == -1 || i >= m_config.GetNumDsplyPositions()) return;
    CZelTenDsplyPositionDlg dlg(&m_engine.GetChanges(), i, this);
    m_pDsplyPositionDlg = &dlg;
    // The editor hands its change to the change service, which tells the history and the undo
    // stack.
    if (dlg.exec() == QDialog::Accepted) RefreshDsplyPositionList();
    // Every input's map follows the enabled display positions again, whatever the result.
    for (int k = 0; k < m_config.GetNumInputs(); ++k) {
        std::lock_guard<std::recursive_mutex> lock(m_config.GetLock());
        if (k < m_config.GetNumInputs()) m_config.GetInputPtr(k)->RebuildDsplyPosMap();
    }
    m_pDsplyPositionDlg = nullptr;
}

void CZelTennisDlg::OnClearAll() {
    if (!AskYesNo(this, kMsgClearAll)) return;
    // Every record back to its defaults and both team scores 0, as one change on the state as
    // it is when the service takes it; the ports run on.
    VenueChange change;
    change.strSource = "Clear All";
    change.strUndoText = "Clear All";
    change.courts = WholeCourts(std::vector<CZelTenDsplyPosition>(
        static_cast<std::size_t>(std::max(0, m_config.GetNumDsplyPositions()))));
    change.homeTeamScore = 0;
    change.visitorTeamScore = 0;
    m_engine.GetChanges().Submit(change);
    RefreshDsplyPositionList();
    UpdateData(false);
}

bool CZelTennisDlg::CanExit() {
    if (!AskYesNo(this, kMsgExit, QMessageBox::Warning)) return false;
    if (m_bAutomationHeld) {
        // A client holds the program: the venue keeps running without the window.
        hide();
        return false;
    }
    m_engine.Stop();  // boards off, every port closed, direct outputs closed
    return true;
}

void CZelTennisDlg::OnCancel() {
    if (CanExit()) QDialog::done(QDialog::Rejected);
}

void CZelTennisDlg::EndProgram() {
    m_engine.Stop();
    QDialog::done(QDialog::Rejected);
}

void CZelTennisDlg::reject() { OnCancel(); }

void CZelTennisDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    OnCancel();
}

void CZelTennisDlg::keyPressEvent(QKeyEvent* event) {
    // Enter opens the editor for the selected row, wherever the focus is, except on a button,
    // which Enter presses, and in a team score box, where it has committed the score.
    const bool bEnter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (bEnter && event->modifiers() == Qt::NoModifier) {
        QWidget* focus = focusWidget();
        if (auto* button = qobject_cast<QPushButton*>(focus)) {
            button->click();
        } else if (m_spinHomeTeamScore->isAncestorOf(focus) || focus == m_spinHomeTeamScore ||
                   m_spinVisitorTeamScore->isAncestorOf(focus) || focus == m_spinVisitorTeamScore) {
            // Nothing more: the box took (or refused) its value.
        } else if (m_strip->isAncestorOf(focus)) {
            // The lines are read, not opened.
        } else {
            OnOK();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void CZelTennisDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The logo at (10, 10) of the client area (below the menu bar), white transparent.
    DrawLogo(10, 10 + LogoTop(), &painter);
}

void CZelTennisDlg::OnGeneral() {
    UpdateData(true);
    RunGeneralDlg();
    UpdateData(false);
    RefreshDsplyPositionList();
}

void CZelTennisDlg::OnInputs() { RunInputsDlg(); }

void CZelTennisDlg::OnOutputs() { RunOutputsDlg(); }

void CZelTennisDlg::OnPlayerList() {
    RunPlayerListDlg();
    RefreshDsplyPositionList();
}

void CZelTennisDlg::OnAbout() { RunAboutDlg(); }

// Each dialog works on a copy of the live configuration and hands what the operator changed to
// the change service on OK, which tells the history, the feed and the undo stack.
void CZelTennisDlg::RunGeneralDlg() {
    CZelTenGeneralDlg dlg(&m_engine, this);
    dlg.exec();
}
void CZelTennisDlg::RunInputsDlg() {
    CZelTenInputsDlg dlg(&m_engine, this);
    dlg.exec();
}
void CZelTennisDlg::RunOutputsDlg() {
    CZelTenOutputsDlg dlg(&m_engine, this);
    dlg.exec();
}
void CZelTennisDlg::RunPlayerListDlg() {
    CZelTenPlayersDlg dlg(&m_engine, this);
    dlg.exec();
}
void CZelTennisDlg::RunAboutDlg() {
    CZelTenAboutDlg dlg(this, m_engine.GetDataDirectory());
    dlg.m_strProductTitle = std::string("ZelTennis ") + kVersionText;
    dlg.m_arrProductLines = {"", "ZelTennis", std::string("Version: ") + kVersionText, "", ""};
    dlg.exec();
}

void CZelTennisDlg::SetFeedStatusSource(std::function<std::optional<CFeedStatus>()> source) {
    m_strip->SetFeedSource(std::move(source));
}

void CZelTennisDlg::OnCourtHistory() {
    const int i = m_listDsplyPositions->GetSelectedItem();
    CZelTenHistoryDlg dlg(m_engine, i < 0 ? 1 : i + 1, this);
    dlg.exec();
}

void CZelTennisDlg::OnRestoreBackup() {
    CZelTenRestoreBackupDlg dlg(m_engine, this);
    if (dlg.exec() != QDialog::Accepted) return;
    // The corrections on the stack were made on the state that is gone.
    m_corrections->Clear();
    RefreshDsplyPositionList();
    UpdateData(false);
    QString text = "The backup has been restored; the communications run on.";
    if (!dlg.GetResult().keptName.empty())
        text +=
            "\nThe file in place before is kept as backups/" + ToQt(dlg.GetResult().keptName) + ".";
    ShowMessage(this, text, QMessageBox::Information);
}
