#pragma once
// The Results window (View > Results): the day's matches, newest first, kept up to date while it
// is open: court, start and end (local time), duration, the players of both sides, the sets, the
// winner and how the match ended. Its Export button and File > Export Results... write the day
// as CSV (docs/results.md).
//
// Ownership: made by the results menu, which owns it as a child of the main window; it holds a
// reference to the engine, which outlives the window, and owns its controls. Its listener of the
// results is removed in its destructor; the history's writer thread reaches the window only
// through that listener, which queues the reload on the window's thread.
#include <QDialog>
#include <QString>
#include <vector>

#include "config/player.h"
#include "history/match_results.h"

class Engine;
class CZelTenListCtrl;
class QLabel;
class QPushButton;
class QTimer;

inline constexpr char kResultsCaption[] = "Results";

// One row of the window, as the operator reads it.
struct ResultRow {
    QString strCourt, strStart, strEnd, strDuration, strHome, strSets, strVisitor, strWinner,
        strEnded;
};
// The rows of the matches, newest first.
std::vector<ResultRow> ResultRows(const std::vector<CMatchResult>& matches,
                                  const std::vector<CZelTenPlayer>& players);

// Today's matches of the running venue (local day); none while it is not running.
std::vector<CMatchResult> TodaysMatches(Engine& engine, QString* date = nullptr);
// Writes today's matches as CSV to path, atomically; false with the reason.
bool ExportTodaysResults(Engine& engine, const QString& path, QString* error);
// Asks where to write today's results (a file dialog in the data folder) and writes them; a
// failure is shown in a message box. False when nothing was written.
bool AskAndExportResults(QWidget* parent, Engine& engine);

class CZelTenResultsDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CZelTenResultsDlg(Engine& engine, QWidget* parent = nullptr);
    ~CZelTenResultsDlg() override;

    CZelTenListCtrl* List() const { return m_list; }
    QLabel* CountLabel() const { return m_labelCount; }
    QPushButton* ExportButton() const { return m_btnExport; }
    // Reloads run since the window was made (each change of the results queues one).
    int GetReloads() const { return m_nReloads; }

  public Q_SLOTS:
    void Reload();

  private:
    Engine& m_engine;
    CZelTenListCtrl* m_list = nullptr;
    QLabel* m_labelCount = nullptr;
    QPushButton* m_btnExport = nullptr;
    QPushButton* m_btnClose = nullptr;
    QTimer* m_dayTimer = nullptr;
    int m_nListener = 0;
    int m_nReloads = 0;
};
