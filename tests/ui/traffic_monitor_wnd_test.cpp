// The traffic monitor window on a real port over a pseudo-terminal: received and sent bytes show
// live with direction, hex and text; pause holds the view, resume catches up; clear and save;
// the rows stay bounded however much the line carries.
#include "ui/traffic_monitor_wnd.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "devices/comm_port.h"
#include "support/pty_pair.h"
#include "ui/accessible_check.h"
#include "ui/modal_answer.h"

namespace {

// Joins direction, hex and text. Column 0 is left out because it holds the time stamp, which a
// test cannot predict.
QString RowText(QTreeWidget* rows, int i) {
    const QTreeWidgetItem* item = rows->topLevelItem(i);
    return item->text(1) + "|" + item->text(2) + "|" + item->text(3);
}

bool HasRow(QTreeWidget* rows, const QString& text) {
    for (int i = 0; i < rows->topLevelItemCount(); ++i)
        if (RowText(rows, i) == text) return true;
    return false;
}

// Serves as the failure message, so that a missing row can be compared with those that did arrive.
std::string AllRows(QTreeWidget* rows) {
    std::string out;
    for (int i = 0; i < rows->topLevelItemCount(); ++i)
        out += RowText(rows, i).toStdString() + "\n";
    return out;
}

class MonitorWnd : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests can rely on an open
        // port.
        ASSERT_TRUE(m_line.Ok());
        PortSettings s;
        s.nKind = kPortSerial;
        s.nPort = 1;
        s.strName = m_line.SlavePath();
        m_port.SetSettings(s);
        ASSERT_TRUE(m_port.Open()) << m_port.GetLastOpenError();
    }
    // GoogleTest calls this even after SetUp has failed, so it may meet a port that was never
    // opened.
    void TearDown() override { m_port.Close(); }
    // Declared before the port so that it is destroyed after it: the line outlives the port that
    // uses it.
    PtyPair m_line;
    CQxCommPort m_port;
};

}  // namespace

TEST_F(MonitorWnd, ShowsTrafficLiveWithPauseClearAndSave) {
    TrafficMonitorWindow wnd(m_port.GetMonitor(), "test line");
    wnd.SetPollInterval(10);
    wnd.show();
    QTreeWidget* rows = wnd.Rows();
    EXPECT_EQ(UnnamedControls(&wnd), std::vector<std::string>{});

    // The bytes mix letters with values that have no printable form: 0x55 is "U", while 0xAA, 0x00
    // and 0x7F each show as a dot, which gives "U.SW..".
    ASSERT_TRUE(m_line.Send({0x55, 0xAA, 'S', 'W', 0x00, 0x7F}));
    EXPECT_TRUE(WaitUntil([&] { return HasRow(rows, "Received|55 AA 53 57 00 7F|U.SW.."); }))
        << AllRows(rows);
    // The length -1 sends the whole text: seven characters plus CR and LF make 9.
    ASSERT_EQ(m_port.Write("Court 1\r\n", -1), 9);
    EXPECT_TRUE(
        WaitUntil([&] { return HasRow(rows, "Sent|43 6F 75 72 74 20 31 0D 0A|Court 1.."); }));
    EXPECT_FALSE(rows->topLevelItem(0)->text(0).isEmpty()) << "time stamp";

    // 20 bytes in one chunk: two rows of 16 and 4.
    wnd.SetPaused(true);
    const int before = rows->topLevelItemCount();
    std::vector<std::uint8_t> twenty(20, 'x');
    ASSERT_TRUE(m_line.Send(twenty));
    // Waits until the monitor itself has counted the 6 earlier bytes and these 20. Without this,
    // an unchanged row count could just mean that the bytes had not arrived yet.
    ASSERT_TRUE(WaitUntil(
        [&] { return m_port.GetMonitor()->TotalBytes(TrafficDirection::kReceived) >= 26; }));
    wnd.Poll();
    EXPECT_EQ(rows->topLevelItemCount(), before) << "paused";
    wnd.SetPaused(false);
    // Waits for the second row of the chunk, the one with 4 bytes. The row of 16 comes before it,
    // so the next check needs no wait.
    EXPECT_TRUE(WaitUntil([&] { return HasRow(rows, "Received|78 78 78 78|xxxx"); }));
    EXPECT_TRUE(
        HasRow(rows, "Received|" + QString("78 ").repeated(16).trimmed() + "|" + QString(16, 'x')));

    QTemporaryDir dir;
    const QString path = dir.filePath("traffic.txt");
    QString error;
    // Saving has to come before ClearRows below, as the checks look for the first rows of the test
    // in the file.
    ASSERT_TRUE(wnd.SaveToFile(path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(saved.contains("\tReceived\t55 AA 53 57 00 7F"));
    EXPECT_TRUE(saved.contains("\tSent\t43 6F 75 72 74 20 31 0D 0A"));
    EXPECT_FALSE(wnd.SaveToFile(dir.filePath("no/such/folder/t.txt"), &error));
    EXPECT_FALSE(error.isEmpty());

    wnd.ClearRows();
    EXPECT_EQ(rows->topLevelItemCount(), 0);
    // The new byte makes the window read from the monitor again. If clearing had also reset its
    // reading position, the earlier entries would return and the count would be above 1.
    ASSERT_TRUE(m_line.Send({'z'}));
    EXPECT_TRUE(WaitUntil([&] { return rows->topLevelItemCount() > 0; }));
    EXPECT_EQ(rows->topLevelItemCount(), 1) << "cleared rows do not come back";
}

TEST(MonitorWndBound, RowsStayBoundedAndForgottenEntriesAreSaid) {
    auto monitor = std::make_shared<TrafficMonitor>();
    TrafficMonitorWindow wnd(monitor, "busy line");
    const std::uint8_t chunk[16] = {};
    // Each 16-byte chunk fills exactly one row, so this offers 100 rows more than the window may
    // keep. The polls along the way let it take them in portions, as on a live line.
    for (int i = 0; i < TrafficMonitorWindow::kMaxRows + 100; ++i) {
        monitor->Record(TrafficDirection::kReceived, chunk, sizeof chunk);
        if (i % 500 == 0) wnd.Poll();
    }
    wnd.Poll();
    EXPECT_EQ(wnd.Rows()->topLevelItemCount(), TrafficMonitorWindow::kMaxRows);

    // Entries the monitor forgot while the window was paused are named, not silently skipped.
    wnd.SetPaused(true);
    // The Poll above has read everything so far, so all of these entries are unread. The monitor
    // keeps kDefaultMaxEntries of them and drops 10, the number the notice must give.
    for (std::size_t i = 0; i < TrafficMonitor::kDefaultMaxEntries + 10; ++i)
        monitor->Record(TrafficDirection::kSent, chunk, 1);
    // Resuming reads the backlog at once, so the rows are checked without waiting.
    wnd.SetPaused(false);
    bool said = false;
    for (int i = 0; i < wnd.Rows()->topLevelItemCount(); ++i)
        said |= wnd.Rows()->topLevelItem(i)->text(3) == "(10 earlier entries no longer held)";
    EXPECT_TRUE(said);
}

TEST_F(MonitorWnd, ViewMonitorOpensOneWindowPerPort) {
    InstallMonitorWindows();
    m_port.ViewMonitor(1);
    // Windows are found by the monitor they show, so the same port leads to the same window.
    TrafficMonitorWindow* wnd = FindMonitorWindow(m_port.GetMonitor().get());
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_TRUE(wnd->windowTitle().contains(QString::fromStdString(m_line.SlavePath())));
    m_port.ViewMonitor(1);
    EXPECT_EQ(FindMonitorWindow(m_port.GetMonitor().get()), wnd) << "raised, not a second one";
    wnd->close();
    // The closed window may be gone only after events have been processed, hence the wait.
    EXPECT_TRUE(WaitUntil([&] { return FindMonitorWindow(m_port.GetMonitor().get()) == nullptr; }));
    // The viewer is static and shared by all ports, so it would otherwise stay set for later tests
    // in the same process.
    CQxCommPort::SetMonitorViewer(nullptr);
}
