// Every window and dialog as a screen reader meets it: the whole tree of accessibility
// interfaces of each, walked from the window down (accessible_tree.h says what counts as a
// problem). A venue with players, inputs and outputs, so that every list and the line status
// have rows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTemporaryDir>

#include "accessible_tree.h"
#include "devices/traffic_monitor.h"
#include "support/venue_support.h"
#include "ui/about_dlg.h"
#include "ui/dsply_position_dlg.h"
#include "ui/general_dlg.h"
#include "ui/history_dlg.h"
#include "ui/inputs_dlg.h"
#include "ui/live_feed_dlg.h"
#include "ui/outputs_dlg.h"
#include "ui/players_dlg.h"
#include "ui/port_config_dlg.h"
#include "ui/restore_backup_dlg.h"
#include "ui/sys_info_dlg.h"
#include "ui/traffic_monitor_wnd.h"
#include "window_fixture.h"

namespace {
// Puts each problem on an indented line of its own under the heading Check prints, so one failure
// lists everything wrong with a window.
std::string Lines(const std::vector<std::string>& problems) {
    std::string out;
    for (const std::string& p : problems) out += "\n  " + p;
    return out;
}

// Writes the same venue before each test and walks one window at a time through Check. The tests
// call Open() before they use m_engine or Live().
class AccessibilityTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteVenue([](CZelTenConfiguration& c) {
            c.SetHomeTeamName("Lakeside");
            c.SetVisitorTeamName("Hillcrest");
            c.InsertPlayer(-1, CZelTenPlayer(1, "Ann Archer"));
            c.InsertPlayer(-1, CZelTenPlayer(2, "Bea Baker"));
            AddPositions(c, {{1, true}, {2, true}});
            CZelTenDsplyPosition dp = c.GetDsplyPosition(0);
            // The first argument is the slot counted from 0, the second the player's number: slot
            // 0 gets player 1, which the editor test reads back as "Ann Archer" in "Home player
            // 1".
            dp.SetHomePlayer(0, 1);
            dp.SetVisitorPlayer(0, 2);
            c.SetDsplyPosition(0, dp);
            CZelTenPortInput in;
            in.SetSettings(venue::Serial(9, "/dev/ttyZT-none"));
            in.SetFirstController(1);
            in.SetLastController(2);
            // The index -1 adds an entry; the tests read this input, and the output below, back at
            // index 0.
            c.SetInput(-1, in);
            CZelTenPortOutput out;
            out.SetSettings(venue::Serial(8, "/dev/ttyZT-none-out"));
            c.SetOutput(-1, out);
        });
    }

    // Shows `w`, walks it, and fails with every problem found.
    void Check(QWidget& w, const char* what, bool bMainWindow = false) {
        w.show();
        // A window that does not appear ends only this Check; the test goes on with its next
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w)) << what;
        QApplication::processEvents();
        // The walk skips whatever is invisible, so a window that is not shown yet would report no
        // problems. That is why showing and waiting come first.
        const std::vector<std::string> problems = accessible_tree::Problems(&w, bMainWindow);
        EXPECT_TRUE(problems.empty()) << what << ":" << Lines(problems);
        // The walk reached the controls (a tree cut short would pass).
        EXPECT_GE(accessible_tree::CountControls(QAccessible::queryAccessibleInterface(&w)), 2)
            << what;
        w.hide();
    }
};

TEST_F(AccessibilityTest, TheMainWindowAndTheEditorReadRight) {
    CZelTennisDlg& w = Open();
    Check(w, "main window", true);
    // Check has hidden the main window, so it is shown again to serve as the editor's parent.
    w.show();
    CZelTenDsplyPositionDlg editor(&m_engine->GetChanges(), 0, &w);
    Check(editor, "Display Position editor");
    // The position number has its own name and text, the player boxes their role.
    QComboBox* home1 = editor.PlayerCombo(true, 0);
    // Name and value must stay apart: a box named by its current entry would give "Ann Archer"
    // here.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(home1)->text(QAccessible::Name),
              "Home player 1");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(home1)->text(QAccessible::Value), "Ann Archer");
}

TEST_F(AccessibilityTest, EveryConfigurationDialogReadsRight) {
    Open();
    {
        // Each dialog lives in a block of its own and is destroyed before the next one is built.
        CZelTenGeneralDlg dlg(m_engine.get());
        Check(dlg, "General Options");
    }
    {
        CZelTenInputsDlg dlg(m_engine.get());
        Check(dlg, "Inputs");
    }
    {
        // The dialog receives a pointer to this local, so the local is declared first and thereby
        // outlives it.
        CZelTenPortInput in = Live().GetInput(0);
        CZelTenInputDlg dlg(&in);
        Check(dlg, "Configure Input");
    }
    {
        CZelTenOutputsDlg dlg(m_engine.get());
        Check(dlg, "Outputs");
    }
    {
        CZelTenPortOutput out = Live().GetOutput(0);
        CZelTenOutputDlg dlg(&out);
        Check(dlg, "Configure Output");
    }
    {
        CZelTenPlayersDlg dlg(m_engine.get());
        Check(dlg, "Players");
    }
    {
        CZelTenPlayer p = Live().GetPlayer(0);
        CZelTenPlayerDlg dlg(&p);
        Check(dlg, "Add/Edit Player");
    }
    for (int kind : {kPortSerial, kPortNetwork}) {
        CZelTenPortInput in = Live().GetInput(0);
        CQxCommDlgPortCfg dlg(&in, kind);
        // Both offers are switched on before the dialog is shown, so that the controls they bring
        // are part of the walk.
        dlg.m_bOfferNetwork = true;
        dlg.m_bOfferClear = true;
        // A fixed list with one port keeps the result independent of the devices on the machine.
        dlg.SetPortLister([] {
            SerialPortEntry e;
            e.strName = "/dev/ttyUSB0";
            e.strDescription = "USB-Serial Converter";
            return std::vector<SerialPortEntry>{e};
        });
        Check(dlg, kind == kPortSerial ? "Configure Port (serial)" : "Configure Port (network)");
    }
}

TEST_F(AccessibilityTest, TheOtherWindowsReadRight) {
    Open();
    {
        CZelTenAboutDlg dlg(nullptr, Dir());
        Check(dlg, "About");
    }
    {
        CZelTenSysInfoDlg dlg(nullptr, Dir());
        Check(dlg, "System Information");
    }
    {
        CLiveFeedSettings settings;
        settings.strPassword = "kept";
        CZelTenLiveFeedDlg dlg(settings, [] { return CLiveFeedState(); });
        Check(dlg, "Live Feed");
    }
    {
        CZelTenHistoryDlg dlg(*m_engine, 1);
        Check(dlg, "History");
    }
    {
        CZelTenRestoreBackupDlg dlg(*m_engine);
        Check(dlg, "Restore Backup");
    }
    {
        auto monitor = std::make_shared<TrafficMonitor>();
        // Recorded before the window is built, so that the monitor already holds an entry when the
        // window is walked.
        monitor->RecordStatus("opened");
        TrafficMonitorWindow wnd(monitor, "/dev/ttyS0 9600 8N1");
        Check(wnd, "traffic monitor");
    }
}
}  // namespace
