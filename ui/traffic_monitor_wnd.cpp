/*
 * Shows the traffic recorded for a port in a live table. InstallMonitorWindows hooks the ports'
 * viewer callback; a request ends on the interface thread in ShowMonitorWindow, which finds or
 * creates the window for that monitor. From then on a timer calls Poll, which fetches the entries
 * after m_nLastSequence and hands them to AddEntry to be cut into rows. That number is the
 * window's sole place mark, so pausing and clearing leave it alone. Saving writes the rows in the
 * table, not the monitor's own store.
 */
#include "ui/traffic_monitor_wnd.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>

#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

#include "devices/comm_port.h"
#include "ui/accessibility.h"
#include "ui/message_box.h"

namespace {

// The values are the tree's column numbers, so their order must match the header labels set in the
// constructor.
enum { kColTime, kColDirection, kColHex, kColText, kColumns };

QString DirectionText(TrafficDirection d) {
    switch (d) {
        case TrafficDirection::kReceived:
            return QStringLiteral("Received");
        case TrafficDirection::kSent:
            return QStringLiteral("Sent");
        case TrafficDirection::kStatus:
            break;
    }
    return QStringLiteral("Status");
}

// Gives local time of day, cut to whole milliseconds.
QString TimeText(std::chrono::system_clock::time_point t) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// One entry per monitor, without a lock, so it must be used on the interface thread alone. The key
// is only compared; an open window shares its monitor, which keeps that address from being reused
// while the entry is live.
std::map<const TrafficMonitor*, QPointer<TrafficMonitorWindow>>& Windows() {
    static std::map<const TrafficMonitor*, QPointer<TrafficMonitorWindow>> windows;
    return windows;
}

void ShowMonitorWindow(std::shared_ptr<TrafficMonitor> pMonitor, const QString& name) {
    auto& windows = Windows();
    // Closing a window nulls its QPointer but leaves the entry, so stale ones are swept out here.
    std::erase_if(windows, [](const auto& e) { return e.second.isNull(); });
    QPointer<TrafficMonitorWindow>& wnd = windows[pMonitor.get()];
    if (wnd.isNull()) {
        // The key above is taken from pMonitor before this moves it away. The name counts only on
        // creation; a window already open keeps its title.
        wnd = new TrafficMonitorWindow(std::move(pMonitor), name);
        wnd->setAttribute(Qt::WA_DeleteOnClose);
    }
    wnd->show();
    wnd->raise();
    wnd->activateWindow();
}

}  // namespace

TrafficMonitorWindow::TrafficMonitorWindow(std::shared_ptr<TrafficMonitor> pMonitor,
                                           const QString& portName, QWidget* pParent)
    : QWidget(pParent, Qt::Window), m_pMonitor(std::move(pMonitor)) {
    setObjectName(QStringLiteral("TrafficMonitorWindow"));
    setWindowTitle(QStringLiteral("Traffic Monitor - %1").arg(portName));
    auto* top = new QVBoxLayout(this);

    m_listRows = new QTreeWidget;
    m_listRows->setAccessibleName(QStringLiteral("Traffic"));
    m_listRows->setRootIsDecorated(false);
    // Lets the view measure one row instead of each, which matters with thousands of them.
    m_listRows->setUniformRowHeights(true);
    m_listRows->setAllColumnsShowFocus(true);
    m_listRows->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Direction"),
                                 QStringLiteral("Hex"), QStringLiteral("Text")});
    m_listRows->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Must follow setFont, since the column widths are measured in the fixed-width font.
    const QFontMetrics fm(m_listRows->font());
    m_listRows->setColumnWidth(kColTime,
                               fm.horizontalAdvance(QStringLiteral("00:00:00.000 ")) + 12);
    m_listRows->setColumnWidth(kColDirection,
                               fm.horizontalAdvance(QStringLiteral("Received ")) + 12);
    // Each byte takes two digits and a space, so a full row needs 16 * 3 = 48 characters.
    m_listRows->setColumnWidth(kColHex, fm.horizontalAdvance(QString(kBytesPerRow * 3, 'x')) + 12);
    top->addWidget(m_listRows);

    auto* row = new QHBoxLayout;
    m_labelTotals = new QLabel;
    m_labelTotals->setAccessibleName(QStringLiteral("Totals"));
    MarkValueLabel(m_labelTotals);
    row->addWidget(m_labelTotals, 1);
    m_btnPause = new QPushButton(QStringLiteral("&Pause"));
    m_btnPause->setCheckable(true);
    m_btnPause->setAccessibleName(QStringLiteral("Pause"));
    auto* btnClear = new QPushButton(QStringLiteral("&Clear"));
    btnClear->setAccessibleName(QStringLiteral("Clear"));
    auto* btnSave = new QPushButton(QStringLiteral("&Save..."));
    btnSave->setAccessibleName(QStringLiteral("Save..."));
    auto* btnClose = new QPushButton(QStringLiteral("Close"));
    btnClose->setAccessibleName(QStringLiteral("Close"));
    for (QPushButton* b : {m_btnPause, btnClear, btnSave, btnClose}) row->addWidget(b);
    top->addLayout(row);

    connect(m_btnPause, &QPushButton::toggled, this, [this](bool on) { SetPaused(on); });
    connect(btnClear, &QPushButton::clicked, this, &TrafficMonitorWindow::ClearRows);
    connect(btnSave, &QPushButton::clicked, this, &TrafficMonitorWindow::OnSave);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(250);
    connect(m_pollTimer, &QTimer::timeout, this, &TrafficMonitorWindow::Poll);
    m_pollTimer->start();
    resize(fm.horizontalAdvance(QString(100, 'x')), 420);
    // Fills the window at once instead of leaving it empty until the first tick.
    Poll();
}

void TrafficMonitorWindow::SetPollInterval(int nMilliseconds) {
    m_pollTimer->setInterval(nMilliseconds);
}

void TrafficMonitorWindow::SetPaused(bool bPaused) {
    // setChecked emits toggled, which calls this method again; by then the states agree, so the
    // nesting stops after one level.
    if (m_btnPause->isChecked() != bPaused) m_btnPause->setChecked(bPaused);
    m_btnPause->setText(bPaused ? QStringLiteral("&Resume") : QStringLiteral("&Pause"));
    m_btnPause->setAccessibleName(bPaused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    // Catches up straight away on what was recorded during the pause.
    if (!bPaused) Poll();
}

bool TrafficMonitorWindow::IsPaused() const { return m_btnPause->isChecked(); }

void TrafficMonitorWindow::Poll() {
    // Comes before the pause test, so the totals keep counting while the rows stand still.
    UpdateTotals();
    if (IsPaused() || !m_pMonitor) return;
    const std::vector<TrafficEntry> entries = m_pMonitor->Since(m_nLastSequence);
    if (entries.empty()) return;
    // Follow the newest rows unless the operator has scrolled up to read.
    QScrollBar* bar = m_listRows->verticalScrollBar();
    // Read before rows are added, because they raise the maximum and the view would no longer seem
    // to be at its end.
    const bool atEnd = bar == nullptr || bar->value() == bar->maximum();
    m_listRows->setUpdatesEnabled(false);
    // A jump in the numbers means the monitor has dropped entries: with 10 seen last and 15 first
    // now, 15 - 10 - 1 = 4 are gone. The first poll has nothing to compare with and reports no
    // gap.
    if (m_nLastSequence != 0 && entries.front().nSequence > m_nLastSequence + 1)
        AddRow(TimeText(entries.front().time), QStringLiteral("Status"), QString(),
               QStringLiteral("(%1 earlier entries no longer held)")
                   .arg(entries.front().nSequence - m_nLastSequence - 1));
    for (const TrafficEntry& e : entries) AddEntry(e);
    m_nLastSequence = entries.back().nSequence;
    // The limit counts rows, not entries, so the oldest entry left may have lost its first rows.
    // At 5030 rows 30 go; a negative excess skips the loop. takeTopLevelItem gives up ownership,
    // hence the delete.
    const int excess = m_listRows->topLevelItemCount() - kMaxRows;
    for (int i = 0; i < excess; ++i) delete m_listRows->takeTopLevelItem(0);
    m_listRows->setUpdatesEnabled(true);
    if (atEnd) m_listRows->scrollToBottom();
}

void TrafficMonitorWindow::AddEntry(const TrafficEntry& e) {
    const QString time = TimeText(e.time);
    const QString direction = DirectionText(e.direction);
    // The bytes of a status entry are a message in the local encoding, so they become one row
    // without hex.
    if (e.direction == TrafficDirection::kStatus) {
        AddRow(time, direction, QString(),
               QString::fromLocal8Bit(reinterpret_cast<const char*>(e.bytes.data()),
                                      static_cast<qsizetype>(e.bytes.size())));
        return;
    }
    if (e.bTruncated)
        AddRow(time, direction, QString(), QStringLiteral("(only the last bytes of a long chunk)"));
    // 40 bytes make rows of 16, 16 and 8; an entry without bytes adds none here.
    for (std::size_t start = 0; start < e.bytes.size(); start += kBytesPerRow) {
        const std::size_t end = std::min(e.bytes.size(), start + kBytesPerRow);
        QString hex;
        QString text;
        for (std::size_t i = start; i < end; ++i) {
            const std::uint8_t b = e.bytes[i];
            hex += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper();
            // Anything but printable ASCII becomes a dot, so each byte keeps one character and
            // control bytes such as tab or newline cannot upset the row or the saved line.
            text += (b >= 0x20 && b < 0x7F) ? QChar(b) : QChar('.');
        }
        AddRow(time, direction, hex.trimmed(), text);
    }
}

void TrafficMonitorWindow::AddRow(const QString& time, const QString& direction, const QString& hex,
                                  const QString& text) {
    // Giving the tree as parent both appends the row and makes the tree its owner.
    auto* item = new QTreeWidgetItem(m_listRows);
    item->setText(kColTime, time);
    item->setText(kColDirection, direction);
    item->setText(kColHex, hex);
    item->setText(kColText, text);
}

// m_nLastSequence stays, so cleared entries do not come back at the next poll. The totals are the
// monitor's and stay too.
void TrafficMonitorWindow::ClearRows() { m_listRows->clear(); }

void TrafficMonitorWindow::UpdateTotals() {
    if (!m_pMonitor) return;
    m_labelTotals->setText(QStringLiteral("Received %1 bytes, sent %2 bytes")
                               .arg(m_pMonitor->TotalBytes(TrafficDirection::kReceived))
                               .arg(m_pMonitor->TotalBytes(TrafficDirection::kSent)));
}

// pError is written without a null test on failure, so callers must pass a valid pointer; on
// success it is left untouched.
bool TrafficMonitorWindow::SaveToFile(const QString& path, QString* pError) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        *pError = file.errorString();
        return false;
    }
    QTextStream out(&file);
    out << windowTitle() << "\n";
    for (int i = 0; i < m_listRows->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_listRows->topLevelItem(i);
        // A full row's hex is 16 * 3 - 1 = 47 characters, its last space having been trimmed.
        // Padding shorter ones to that width keeps the text column aligned.
        out << item->text(kColTime) << '\t' << item->text(kColDirection) << '\t'
            << item->text(kColHex).leftJustified(kBytesPerRow * 3 - 1) << '\t'
            << item->text(kColText) << "\n";
    }
    // Rows may still sit in the buffers of the stream and the file, so a write error such as a
    // full disk can show up as late as here. The error is therefore tested after both steps.
    out.flush();
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *pError = file.errorString();
        return false;
    }
    return true;
}

void TrafficMonitorWindow::OnSave() {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save Traffic"), QStringLiteral("traffic.txt"),
        QStringLiteral("Text files (*.txt);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    QString error;
    // Success is silent. Passing both values to one arg call fills them in a single pass, so a
    // "%2" within the path is not replaced.
    if (!SaveToFile(path, &error))
        ShowPlainMessage(
            this, QStringLiteral("The traffic could not be saved to %1: %2.").arg(path, error));
}

TrafficMonitorWindow* FindMonitorWindow(const TrafficMonitor* pMonitor) {
    // Uses find rather than [] so that asking does not add an entry; a closed window's entry
    // yields null.
    const auto it = Windows().find(pMonitor);
    return it == Windows().end() ? nullptr : it->second.data();
}

void InstallMonitorWindows() {
    CQxCommPort::SetMonitorViewer([](CQxCommPort& port, int nShow) {
        // Zero does nothing here; in particular it does not close an open window.
        if (nShow == 0) return;
        std::shared_ptr<TrafficMonitor> monitor = port.GetMonitor();
        if (!monitor) return;
        // Read now, while the port is certain to exist. On the interface thread the window is up
        // before the callback returns; from another thread the call is queued and the caller does
        // not wait.
        const QString name = QString::fromLocal8Bit(port.GetDescription().c_str());
        // The port may be gone by the time the interface thread runs this: only the shared
        // monitor and the name travel.
        QMetaObject::invokeMethod(
            qApp, [monitor, name] { ShowMonitorWindow(monitor, name); },
            QThread::currentThread() == qApp->thread() ? Qt::DirectConnection
                                                       : Qt::QueuedConnection);
    });
}
