#pragma once
// The line status strip of the main window: every input and output of the running venue with
// its port, whether it is up, trying again or not open, its last error and when it last heard
// or sent bytes, and the live feed's state; above the list one line that says at a glance
// whether anything is down. Lines that are down stand out in the warning colours (red: not open,
// yellow: trying again; green: up) and in words, so that a screen reader reads the same: the
// summary line is read as "Line status" with its text, and becomes an alert when a line goes
// down; the list's cells are read through the accessibility bridge like every list.
//
// Ownership: a child widget of the main window. Its sources are the caller's functions, asked on
// the window's thread (at every Refresh, and about once a second by its own timer).
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/line_status.h"
#include "feed/live_feed.h"

class CZelTenListCtrl;
class QLabel;
class QTimer;

class CLineStatusStrip : public QWidget {
    Q_OBJECT
  public:
    explicit CLineStatusStrip(QWidget* parent = nullptr);

    using LinesSource = std::function<std::vector<CLineStatus>()>;
    // The live feed as the strip shows it.
    struct CFeedStatus {
        bool bEnabled = false;  // the settings turn it on
        std::string strBroker;  // "127.0.0.1:1883"
        CLiveFeedState state;
    };
    // None while the program runs without a feed to set up.
    using FeedSource = std::function<std::optional<CFeedStatus>()>;
    void SetLinesSource(LinesSource source);
    void SetFeedSource(FeedSource source);
    // How often the strip looks by itself (1000 ms by default).
    void SetInterval(int nMilliseconds);

    // Looks at the sources now.
    void Refresh();

    CZelTenListCtrl* List() const { return m_list; }
    QLabel* Summary() const { return m_labelSummary; }
    // Lines (inputs, outputs, and a feed that is on) that are not up.
    int CountDown() const { return m_nDown; }

    // The columns of the list.
    enum Column { kColBlank, kColLine, kColType, kColPort, kColState, kColTraffic, kColError };

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Row;
    void ShowRows(const std::vector<Row>& rows);

    QLabel* m_labelSummary = nullptr;
    CZelTenListCtrl* m_list = nullptr;
    QTimer* m_timer = nullptr;
    LinesSource m_lines;
    FeedSource m_feed;
    int m_nDown = 0;
};
