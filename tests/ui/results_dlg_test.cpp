// View > Results follows a match played on a court line while it is open, newest first, and
// File > Export Results... writes the day as CSV with a header row and the names in UTF-8.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <fstream>
#include <sstream>

#include "accessible_check.h"
#include "support/pty_pair.h"
#include "support/venue_support.h"
#include "ui/list_ctrl.h"
#include "ui/results_dlg.h"
#include "ui/results_menu.h"
#include "window_fixture.h"

namespace {
// Orvale controller 1: switch 1 moves the item (set 1, 2, 3, winner), 3 gives the home side a
// game or its winner mark, 4 the visitor a game.
bool Press(PtyPair& line, int button, int times = 1) {
    for (int i = 0; i < times; ++i)
        if (!line.Send(venue::SwitchFrame(button))) return false;
    return true;
}

QStringList Cells(CZelTenListCtrl* list, int row) {
    QStringList cells;
    for (int c = 0; c < list->GetColumnCount(); ++c) cells << list->GetItemText(row, c);
    return cells;
}

TEST_F(WindowTest, ResultsFollowAMatchAndExportWritesTheDay) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    WriteVenue([&](CZelTenConfiguration& c) {
        venue::OneCourtOnALine(c, line.SlavePath());
        c.InsertPlayer(-1, CZelTenPlayer(1, "Ann Lee"));
        c.InsertPlayer(-1, CZelTenPlayer(2, "Zo\xEB"));
        CZelTenDsplyPosition* dp = c.GetDsplyPositionPtr(0);
        dp->SetHomePlayer(0, 1);
        dp->SetVisitorPlayer(0, 2);
    });
    CZelTennisDlg& w = Open();
    ASSERT_EQ(m_engine->GetStartReport().nOpenInputs, 1);
    // Both items are in their menus.
    QStringList menus;
    for (QAction* menu : w.MenuBar()->actions())
        for (QAction* item : menu->menu()->actions()) menus << menu->text() + " " + item->text();
    EXPECT_TRUE(menus.contains(QString("&File ") + kExportResultsMenuText))
        << menus.join(", ").toStdString();
    EXPECT_TRUE(menus.contains(QString("&View ") + kResultsMenuText));

    w.Results()->ViewAction()->trigger();
    CZelTenResultsDlg* results = w.Results()->Window();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->isVisible());
    EXPECT_TRUE(UnnamedControls(results).empty());
    EXPECT_EQ(results->CountLabel()->text(), "No matches today.");

    // Set 1 at 6-2, set 2 at 6-1 (a blank set becomes 0 at its first game: one press more).
    ASSERT_TRUE(Press(line, 3, 7) && Press(line, 4, 3) && Press(line, 1) && Press(line, 3, 7) &&
                Press(line, 4, 2));
    CZelTenListCtrl* list = results->List();
    ASSERT_TRUE(WaitUntil([&] {
        return list->GetItemCount() == 1 && list->GetItemText(0, 5) == "6-2  6-1";
    })) << Cells(list, 0).join("|").toStdString();
    EXPECT_EQ(list->GetItemText(0, 8), "Playing");
    // The winner mark: item 4, then the home button.
    ASSERT_TRUE(Press(line, 1, 2) && Press(line, 3));
    ASSERT_TRUE(WaitUntil([&] { return list->GetItemText(0, 8) == "Winner set"; }));
    const QStringList row = Cells(list, 0);
    EXPECT_EQ(row[0], "1");
    EXPECT_EQ(row[4], "Ann Lee");
    EXPECT_EQ(row[6], QString::fromUtf8("Zoë"));
    EXPECT_EQ(row[7], "Home");
    EXPECT_FALSE(row[1].isEmpty() || row[2].isEmpty() || row[3].isEmpty());
    EXPECT_EQ(results->CountLabel()->text(), "1 match today, newest first.");

    const std::string path = (Dir() / "exported.csv").string();
    OnNextDialog<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_TRUE(dialog.selectedFiles().value(0).endsWith(".csv"));
        dialog.selectFile(QString::fromStdString(path));
        static_cast<QDialog&>(dialog).accept();  // protected in QFileDialog
    });
    w.Results()->ExportAction()->trigger();
    std::ifstream in(path, std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    std::istringstream lines(csv.substr(3));
    std::vector<std::string> rows;
    for (std::string l; std::getline(lines, l);) rows.push_back(l);
    ASSERT_EQ(rows.size(), 2u) << csv;
    EXPECT_EQ(rows[0].substr(0, 26), "date,court,controller,matc");
    EXPECT_NE(rows[1].find(",1,\"Ann Lee\",,,2,\"Zo\xC3\xAB\",,,6,2,6,1,,,\"home\",\"winner\","),
              std::string::npos)
        << rows[1];
}
}  // namespace
