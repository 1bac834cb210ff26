#pragma once
// The operator's main window: one list row per display position, the team scores of a dual
// match, and the buttons that open the configuration dialogs. It starts the venue when it opens
// and stops it when the operator confirms the exit.
//
// Ownership: the window holds a reference to the engine, which owns the live configuration and
// outlives the window. The window registers one refresh listener with the engine and removes it
// in its destructor; input threads reach the window only through that listener, which queues the
// refresh on the window's thread. The Display Position editor lives on the stack of OnOK while it
// runs; m_pDsplyPositionDlg points to it only then.
#include <QDialog>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ui/line_status_strip.h"

class Engine;
class CZelTenConfiguration;
class CZelTenListCtrl;
class SpinEdit;
class CZelTenDsplyPositionDlg;
class CCorrectionMenu;
class CResultsMenu;
class CLineStatusReader;
class CLineStatusStrip;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

inline constexpr char kMainCaption[] = "ZelTennis v2.49.3 -- The Korvane Tennis Display Program";
inline constexpr char kAboutMenuText[] = "&About ZelTennis...";
inline constexpr char kLiveFeedMenuText[] = "&Live Feed...";
inline constexpr char kExitMenuText[] = "E&xit";
inline constexpr char kMsgClearAll[] =
    "You are about to clear all display positions.\n\n\tAre you sure?";
inline constexpr char kMsgExit[] =
    "Exiting the program will stop all communications.\n\n         Do you wish to EXIT the "
    "program?";

// Columns of the display position list.
enum DsplyPositionColumn {
    kColBlank = 0,
    kColPos,
    kColControl,
    kColEnable,
    kColServe,
    kColHomeA,
    kColHomeB,
    kColVisitorA,
    kColVisitorB,
    kColGame,
    kColS1,
    kColS2,
    kColS3,
    kColWin,
    kNumDsplyPositionColumns
};

class CZelTennisDlg : public QDialog {
    Q_OBJECT
  public:
    using CFeedStatus = CLineStatusStrip::CFeedStatus;
    explicit CZelTennisDlg(Engine& engine, QWidget* parent = nullptr);
    ~CZelTennisDlg() override;

    // Starts the venue (load, reset, save, open every port) and fills the window. Call once,
    // before the window is shown.
    bool OnInitDialog();

    // While an automation client holds the program, the exit question only hides the window.
    void SetAutomationHeld(bool bHeld) { m_bAutomationHeld = bHeld; }
    bool IsAutomationHeld() const { return m_bAutomationHeld; }
    // Ends the program the way a confirmed exit does (boards off, ports closed), without the
    // question: for the last automation client leaving a hidden window.
    void EndProgram();

    // The window's parts, for its tests and the accessibility bridge.
    CZelTenListCtrl* List() const { return m_listDsplyPositions; }
    SpinEdit* HomeTeamScoreEdit() const { return m_spinHomeTeamScore; }
    SpinEdit* VisitorTeamScoreEdit() const { return m_spinVisitorTeamScore; }
    QLineEdit* HomeTeamNameEdit() const { return m_editHomeTeamName; }
    QLineEdit* VisitorTeamNameEdit() const { return m_editVisitorTeamName; }
    QPushButton* ClearAllButton() const { return m_btnClearAll; }
    QMenuBar* MenuBar() const { return m_menuBar; }
    // The state of every input, output and the live feed, below the buttons.
    CLineStatusStrip* LineStatus() const { return m_strip; }
    CZelTenDsplyPositionDlg* OpenEditor() const { return m_pDsplyPositionDlg; }
    // What Tools > Live Feed... runs (the program sets it: the feed belongs to the program, not
    // to the window); without it the menu item says that the feed is not part of this build.
    void SetLiveFeedHandler(std::function<void()> handler) {
        m_liveFeedHandler = std::move(handler);
    }
    // Where the line status strip reads the live feed's state (the program's feed; without it
    // the strip shows no feed).
    void SetFeedStatusSource(std::function<std::optional<CFeedStatus>()> source);

    // Undo and Redo of the operator's corrections (the Edit menu).
    CCorrectionMenu* Corrections() const { return m_corrections; }
    // View > Results and File > Export Results...
    CResultsMenu* Results() const { return m_results; }
    // Refreshes run, and list cells written by them, since the window was made.
    std::uint64_t GetRefreshRuns() const { return m_nRefreshRuns; }
    std::uint64_t GetCellWrites() const { return m_nCellWrites; }

    // The list from the live configuration; only cells whose text changed are written.
    void RefreshDsplyPositionList();
    // Loading (FALSE) shows the team names and scores; saving (TRUE) validates the score edits
    // and hands the one the operator changed to the change service, FALSE with the message
    // shown when one is not a whole number 0 to 99.
    bool UpdateData(bool bSaveAndValidate);

  public Q_SLOTS:
    void OnOK();
    void OnCancel();
    void OnClearAll();
    void OnGeneral();
    void OnInputs();
    void OnOutputs();
    void OnPlayerList();
    void OnAbout();
    // The History window of the selected row's court (View > Court History..., or the row's
    // context menu).
    void OnCourtHistory();
    // File > Restore Backup...: a backup chosen, a question, the venue restarted from it.
    void OnRestoreBackup();

  protected:
    // The configuration dialogs and the About window, each run modally on the live
    // configuration. The four configuration dialogs come from their own part of the program;
    // until they are wired here, each says that it is not part of this build.
    virtual void RunGeneralDlg();
    virtual void RunInputsDlg();
    virtual void RunOutputsDlg();
    virtual void RunPlayerListDlg();
    virtual void RunAboutDlg();

    void reject() override;  // Escape
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private Q_SLOTS:
    void OnRefresh();

  private:
    void BuildControls();
    void LayOut();
    void InitDsplyPositionList();
    bool CanExit();
    void OnChangeTeamScore(bool bHome);
    void QueueRefresh();
    void ShowEngineMessage(const QString& text);
    int LogoTop() const;

    Engine& m_engine;
    CZelTenConfiguration& m_config;

    SpinEdit* m_spinVisitorTeamScore = nullptr;
    SpinEdit* m_spinHomeTeamScore = nullptr;
    QString m_strHomeTeamName;
    QString m_strVisitorTeamName;
    int m_nHomeTeamScore = -1;  // -1 until the fields are first loaded
    int m_nVisitorTeamScore = -1;
    CZelTenListCtrl* m_listDsplyPositions = nullptr;
    bool m_bAutomationHeld = false;
    CCorrectionMenu* m_corrections = nullptr;
    CResultsMenu* m_results = nullptr;
    CZelTenDsplyPositionDlg* m_pDsplyPositionDlg = nullptr;

    QMenuBar* m_menuBar = nullptr;
    std::function<void()> m_liveFeedHandler;
    QLineEdit* m_editHomeTeamName = nullptr;
    QLineEdit* m_editVisitorTeamName = nullptr;
    QLabel* m_labelTeamScores = nullptr;
    QGroupBox* m_groupConfigure = nullptr;
    QPushButton* m_btnGeneral = nullptr;
    QPushButton* m_btnInputs = nullptr;
    QPushButton* m_btnOutputs = nullptr;
    QPushButton* m_btnPlayerList = nullptr;
    QPushButton* m_btnClearAll = nullptr;
    CLineStatusStrip* m_strip = nullptr;
    std::shared_ptr<CLineStatusReader> m_lineReader;

    int m_nListenerId = 0;
    int m_nChangeListenerId = 0;
    std::atomic<bool> m_bRefreshPending{false};
    // A refresh for court messages, which the window runs a moment after they were committed.
    std::atomic<bool> m_bCourtRefreshPending{false};
    bool m_bLoading = false;  // the window writes its own fields: no change handling
    bool m_bStarted = false;
    std::uint64_t m_nRefreshRuns = 0;
    std::uint64_t m_nCellWrites = 0;
};
