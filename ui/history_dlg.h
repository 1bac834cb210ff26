#pragma once
// The History window: the changes of one court (or of the team scores) on one day, newest
// first, read from the day's history file in the data folder: when, who (an input and its
// controller, or the operator's window) and each field from its value before to its value after.
//
// Ownership: made by the main window for one modal run; it holds a reference to the engine,
// which outlives it, and owns its controls.
#include <QDialog>
#include <QString>
#include <vector>

#include "history/history_record.h"

class Engine;
class CZelTenListCtrl;
class QComboBox;
class QLabel;
class QPushButton;

inline constexpr char kHistoryCaption[] = "Court History";

// One row of the window: time (local), source and changes, as the operator reads them.
struct HistoryRow {
    QString strTime, strSource, strChanges;
};
// The rows of court nCourt (1 and up; 0 for the team scores), newest first.
std::vector<HistoryRow> HistoryRows(const std::vector<CHistoryRecord>& records, int nCourt);

class CZelTenHistoryDlg : public QDialog {
    Q_OBJECT
  public:
    // nCourt: display position + 1 to show first, 0 for the team scores.
    CZelTenHistoryDlg(Engine& engine, int nCourt, QWidget* parent = nullptr);

    CZelTenListCtrl* List() const { return m_list; }
    QComboBox* CourtBox() const { return m_cbCourt; }
    QComboBox* DayBox() const { return m_cbDay; }
    QPushButton* RefreshButton() const { return m_btnRefresh; }

  public Q_SLOTS:
    // Reads the chosen day's file again (what the program has noted is written first).
    void Reload();

  private:
    void Show();

    Engine& m_engine;
    QComboBox* m_cbCourt = nullptr;
    QComboBox* m_cbDay = nullptr;
    CZelTenListCtrl* m_list = nullptr;
    QLabel* m_labelCount = nullptr;
    QPushButton* m_btnRefresh = nullptr;
    QPushButton* m_btnClose = nullptr;
    std::vector<CHistoryRecord> m_records;
    int m_nBroken = 0;
};
