#pragma once
// The scoreboard monitor's window: the boards of one output line drawn as spectators see them
// (court digits, serve and winner marks, the names on the message centres, the clock and the team
// scores), redrawn live as pictures arrive. For installers checking their wiring, and the demo.
#include <QWidget>
#include <string>

#include "tools/board_picture.h"

struct CBoardMonitorSettings;
class CToolLine;

class CBoardWindow : public QWidget {
    Q_OBJECT
  public:
    explicit CBoardWindow(QWidget* parent = nullptr);

    // Interface thread only; the reader hands views over queued (PostView).
    void ShowView(const CBoardView& view);
    const CBoardView& View() const { return m_view; }
    // A line that went away or came back; shown under the boards.
    void ShowStatus(const QString& status);
    QString Status() const { return m_status; }
    // Safe from any thread: the view reaches the window through its event loop.
    void PostView(const CBoardView& view);
    void PostStatus(const QString& status);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CBoardView m_view;
    QString m_status;
};

// The text a screen reader gets for a view: every court with its score, the clock, the teams.
std::string DescribeBoardView(const CBoardView& view);

// Runs the window over the line until it is closed: a reader thread of its own feeds it.
int RunBoardWindow(CToolLine& line, const CBoardMonitorSettings& settings, EBoardLayout layout,
                   int argc, char** argv);
