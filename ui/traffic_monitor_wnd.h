#pragma once
// The traffic monitor window of one port (what ViewMonitor(1) shows): the port's recent traffic,
// live, one row per 16 bytes with time stamp, direction, hex and text side by side; pause, clear
// and save to a file. The window only reads the port's TrafficMonitor on a timer (a copy of
// what is new under the monitor's short lock), so it never holds up the port's I/O thread, and it
// keeps at most kMaxRows rows, the oldest going first.
//
// Ownership: the window shares the monitor with the port (the monitor outlives a closed port);
// InstallMonitorWindows makes one window per monitor, which deletes itself when closed.
#include <QWidget>
#include <cstdint>
#include <memory>

#include "devices/traffic_monitor.h"

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

class TrafficMonitorWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kMaxRows = 5000;
    static constexpr int kBytesPerRow = 16;

    TrafficMonitorWindow(std::shared_ptr<TrafficMonitor> pMonitor, const QString& portName,
                         QWidget* pParent = nullptr);

    void SetPollInterval(int nMilliseconds);
    // Takes in what the monitor recorded since the last look (nothing while paused).
    void Poll();
    void SetPaused(bool bPaused);
    bool IsPaused() const;
    void ClearRows();
    // The rows as text, one line each: time, direction, hex, text. False with the reason.
    bool SaveToFile(const QString& path, QString* pError) const;

    QTreeWidget* Rows() const { return m_listRows; }
    const std::shared_ptr<TrafficMonitor>& Monitor() const { return m_pMonitor; }

  private:
    void AddEntry(const TrafficEntry& entry);
    void AddRow(const QString& time, const QString& direction, const QString& hex,
                const QString& text);
    void OnSave();
    void UpdateTotals();

    std::shared_ptr<TrafficMonitor> m_pMonitor;
    std::uint64_t m_nLastSequence = 0;
    QTreeWidget* m_listRows = nullptr;
    QPushButton* m_btnPause = nullptr;
    QLabel* m_labelTotals = nullptr;
    QTimer* m_pollTimer = nullptr;
};

// Makes ViewMonitor(1) of every port show (or raise) that port's monitor window. Call once on the
// interface thread after the QApplication exists; a ViewMonitor from another thread is handed
// to the interface thread.
void InstallMonitorWindows();
// The window showing this monitor, or null.
TrafficMonitorWindow* FindMonitorWindow(const TrafficMonitor* pMonitor);
