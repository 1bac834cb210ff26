// The operator window, driven as the operator drives it: start-up, the list's cells, the team
// scores, Clear All, the exit question, and the editor opened from the list.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <thread>

#include "ui/about_dlg.h"
#include "ui/config_dlg.h"
#include "ui/dsply_position_dlg.h"
#include "ui/list_ctrl.h"
#include "ui/spin_edit.h"
#include "window_fixture.h"

namespace {
// The numbers 1, 2 and 5 leave a gap, so a player's number and index cannot be mixed up unnoticed:
// Cy Dunn has number 5 but index 2. Position -1 appends, and later tests rely on Ann Lee being at
// index 0.
void SetPlayers(CZelTenConfiguration& c) {
    c.InsertPlayer(-1, CZelTenPlayer(1, "Ann Lee"));
    c.InsertPlayer(-1, CZelTenPlayer(2, "Bea Roe"));
    c.InsertPlayer(-1, CZelTenPlayer(5, "Cy Dunn"));
}
}  // namespace

TEST_F(WindowTest, StartsWithoutAFileEmptyWithScoresZeroAndWritesTheFile) {
    ASSERT_FALSE(std::filesystem::exists(File()));
    CZelTennisDlg& w = Open();
    EXPECT_EQ(w.windowTitle(), kMainCaption);
    EXPECT_EQ(w.List()->GetItemCount(), 0);
    EXPECT_EQ(w.HomeTeamScoreEdit()->Text(), "0");
    EXPECT_EQ(w.VisitorTeamScoreEdit()->Text(), "0");
    EXPECT_TRUE(std::filesystem::exists(File()));
    EXPECT_TRUE(m_engine->IsStarted());

    // The 14 columns with their titles; full-row select with several rows.
    const QStringList titles = {"",
                                "Pos",
                                "Control",
                                "Enable",
                                "Serve",
                                "Home Plr A",
                                "Home Plr B",
                                "Visitor Plr A",
                                "Visitor Plr B",
                                "Game",
                                "S1",
                                "S2",
                                "S3",
                                "Win"};
    ASSERT_EQ(w.List()->columnCount(), 14);
    for (int c = 0; c < 14; ++c) EXPECT_EQ(w.List()->headerItem()->text(c), titles[c]) << c;
    EXPECT_EQ(w.List()->columnWidth(0), 1);
    EXPECT_GE(w.List()->columnWidth(kColHomeA), 75);
    EXPECT_GE(w.List()->columnWidth(kColGame), 40);
    EXPECT_EQ(w.List()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(w.List()->selectionBehavior(), QAbstractItemView::SelectRows);

    // Every control has its accessible name: the label text without '&'.
    for (auto* b : w.findChildren<QPushButton*>()) EXPECT_FALSE(b->accessibleName().contains('&'));
    QStringList buttons;
    for (auto* b : w.findChildren<QPushButton*>()) buttons << b->accessibleName();
    for (const char* name : {"General", "Inputs", "Outputs", "Player List", "Clear All"})
        EXPECT_TRUE(buttons.contains(name)) << name;
    EXPECT_EQ(w.HomeTeamScoreEdit()->accessibleName(), "Home team score");
    EXPECT_EQ(w.List()->accessibleName(), "Display positions");
    // The About entry sits in the Help menu.
    QStringList menuTexts;
    for (QAction* menu : w.MenuBar()->actions())
        for (QAction* a : menu->menu()->actions()) menuTexts << a->text();
    EXPECT_TRUE(menuTexts.contains(kAboutMenuText));
}

TEST_F(WindowTest, RowsShowTheRecordsAndTheIndicatorRules) {
    WriteVenue([](CZelTenConfiguration& c) {
        SetPlayers(c);
        c.SetHomeIndicator("H");
        c.SetVisitorIndicator("V");
        // Each pair is the controller number and the enable flag. Controller 0 shows as an empty
        // Control cell, and {5, false} shows "5" with an empty Enable cell.
        AddPositions(c, {{0, false}, {3, true}, {4, true}, {5, false}});
        // This is a local copy. Its changes count only once SetDsplyPosition puts it back.
        CZelTenDsplyPosition both = c.GetDsplyPosition(1);
        both.SetHomeServe(1);
        both.SetVisitorServe(1);
        both.SetHomeWinner(1);
        both.SetVisitorWinner(1);
        both.SetHomePlayer(0, 1);
        both.SetHomePlayer(1, 9);  // no such player: empty cell
        both.SetVisitorPlayer(0, 2);
        both.SetVisitorPlayer(1, 5);
        both.SetHomeGame(40);
        both.SetVisitorGame(99);
        // Only the first set gets a score, so S1 reads "6-4" while the untouched S2 and S3 read "
        // - ". An untouched game score, by contrast, reads "0-0".
        both.SetHomeSetScore(0, 6);
        both.SetVisitorSetScore(0, 4);
        c.SetDsplyPosition(1, both);
        CZelTenDsplyPosition visitor = c.GetDsplyPosition(2);
        // Only the visitor marks are set on this record, so both cells have to show "V". Record 1,
        // with both sides marked, shows that the home side takes precedence.
        visitor.SetVisitorServe(1);
        visitor.SetVisitorWinner(1);
        c.SetDsplyPosition(2, visitor);
    });
    Open();
    ASSERT_EQ(m_window->List()->GetItemCount(), 4);
    // A cleared record.
    EXPECT_EQ(Row(0),
              QStringList({"", "1", "", "", "", "", "", "", "", "0-0", " - ", " - ", " - ", ""}));
    // Both marks set: the home indicator.
    EXPECT_EQ(Row(1), QStringList({"", "2", "3", "x", "H", "Ann Lee", "", "Bea Roe", "Cy Dunn",
                                   "40-99", "6-4", " - ", " - ", "H"}));
    EXPECT_EQ(Cell(2, kColServe), "V");
    EXPECT_EQ(Cell(2, kColWin), "V");
    EXPECT_EQ(Cell(3, kColControl), "5");
    EXPECT_EQ(Cell(3, kColEnable), "");

    // The cells are what a screen reader reads.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_window->List());
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->tableInterface(), nullptr);
    EXPECT_EQ(iface->tableInterface()->cellAt(1, kColHomeA)->text(QAccessible::Name), "Ann Lee");
}

// Every column of the list is at least its table width and shows its longest text whole in the
// window's font: the titles, "40-30" and "AD-40" in Game, the set scores, and the names while the
// list has room for them.
TEST_F(WindowTest, ColumnsHoldTheirLongestTextsWhole) {
    WriteVenue([](CZelTenConfiguration& c) {
        c.InsertPlayer(-1, CZelTenPlayer(1, "Ann Whitcombe"));
        c.InsertPlayer(-1, CZelTenPlayer(2, "Bea Roe"));
        c.SetHomeIndicator("H");
        AddPositions(c, {{1, true}, {2, true}, {40, true}});
        CZelTenDsplyPosition dp = c.GetDsplyPosition(0);
        dp.SetHomePlayer(0, 1);
        dp.SetVisitorPlayer(1, 2);
        dp.SetHomeGame(99);
        dp.SetVisitorGame(40);
        dp.SetHomeSetScore(0, 7);
        dp.SetVisitorSetScore(0, 6);
        dp.SetHomeServe(1);
        c.SetDsplyPosition(0, dp);
        dp = c.GetDsplyPosition(1);
        dp.SetHomeGame(40);
        dp.SetVisitorGame(30);
        c.SetDsplyPosition(1, dp);
    });
    CZelTennisDlg& w = Open();
    CZelTenListCtrl& list = *w.List();
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    auto whole = [&](int column, const QString& text) {
        return text.isEmpty() ||
               list.fontMetrics().horizontalAdvance(text) <= list.columnWidth(column) - 2 * margin;
    };
    for (int c = 0; c < kNumDsplyPositionColumns; ++c) {
        EXPECT_GE(list.columnWidth(c), list.ColumnWidthFor(c)) << c;
        const QString title = list.headerItem()->text(c);
        if (!title.isEmpty()) {
            EXPECT_LE(list.header()->fontMetrics().horizontalAdvance(title) + 15,
                      list.columnWidth(c))
                << title.toStdString();
        }
        for (int r = 0; r < list.GetItemCount(); ++r)
            EXPECT_TRUE(whole(c, list.GetItemText(r, c)))
                << "row " << r + 1 << " column " << c << ": "
                << list.GetItemText(r, c).toStdString() << " in " << list.columnWidth(c);
    }
    EXPECT_EQ(Cell(0, kColHomeA), "Ann Whitcombe");
    EXPECT_EQ(Cell(1, kColGame), "40-30");
    for (const char* text : {"40-30", "AD-40", "99-99"}) EXPECT_TRUE(whole(kColGame, text)) << text;
    EXPECT_TRUE(whole(kColS1, "7-6"));
    // Nothing hides behind a scroll bar while the names fit.
    int sum = 0;
    for (int c = 0; c < kNumDsplyPositionColumns; ++c) sum += list.columnWidth(c);
    EXPECT_LE(sum, list.viewport()->width());
}

TEST_F(WindowTest, RefreshWritesOnlyChangedCellsAndGrowsAndShrinksAtTheEnd) {
    WriteVenue([](CZelTenConfiguration& c) {
        SetPlayers(c);
        AddPositions(c, {{1, true}, {2, true}});
        CZelTenDsplyPosition dp = c.GetDsplyPosition(0);
        dp.SetHomePlayer(0, 1);
        c.SetDsplyPosition(0, dp);
    });
    CZelTennisDlg& w = Open();
    // The pointer is kept only to compare addresses at the end, which shows whether the first
    // row's item survived all the refreshes.
    QTreeWidgetItem* first = w.List()->topLevelItem(0);

    // The first fill of the list has written cells too, so each step compares the counter with a
    // value taken just before its refresh.
    std::uint64_t before = w.GetCellWrites();
    w.RefreshDsplyPositionList();
    EXPECT_EQ(w.GetCellWrites(), before);  // nothing changed, nothing written

    CZelTenDsplyPosition dp = Live().GetDsplyPosition(1);
    dp.SetHomeGame(15);
    Live().SetDsplyPosition(1, dp);
    before = w.GetCellWrites();
    w.RefreshDsplyPositionList();
    // Both halves of the game score share one cell, so going from "0-0" to "15-0" costs exactly
    // one write.
    EXPECT_EQ(w.GetCellWrites(), before + 1);
    EXPECT_EQ(Cell(1, kColGame), "15-0");

    // A change of letter case alone does not rewrite the cell.
    {
        // The rename is done as a remove and an insert at the same index. Holding the lock across
        // both keeps other threads that take it from finding the list without the player, and the
        // mutex is recursive, so calls inside the block may lock it again.
        std::lock_guard<std::recursive_mutex> lock(Live().GetLock());
        CZelTenPlayer p = Live().GetPlayer(0);
        p.SetName("ANN LEE");
        Live().RemovePlayer(0);
        Live().InsertPlayer(0, p);
    }
    before = w.GetCellWrites();
    w.RefreshDsplyPositionList();
    EXPECT_EQ(w.GetCellWrites(), before);
    EXPECT_EQ(Cell(0, kColHomeA), "Ann Lee");

    // More display positions: rows appended and filled; fewer: removed from the end. The first
    // row is the same row throughout (the list is never rebuilt).
    Live().AddDsplyPosition();
    Live().SetNumDsplyPositions(3);
    w.RefreshDsplyPositionList();
    ASSERT_EQ(w.List()->GetItemCount(), 3);
    // The appended row has to be filled by the same refresh that adds it, with its position
    // counted from 1.
    EXPECT_EQ(Cell(2, kColPos), "3");
    EXPECT_EQ(Cell(2, kColGame), "0-0");
    // Going from three positions to one makes a single refresh remove two rows.
    Live().SetNumDsplyPositions(1);
    w.RefreshDsplyPositionList();
    EXPECT_EQ(w.List()->GetItemCount(), 1);
    EXPECT_EQ(w.List()->topLevelItem(0), first);
}

TEST_F(WindowTest, AVisitorPlayerWhoLeftTheListIsDroppedTheHomeNumberKept) {
    WriteVenue([](CZelTenConfiguration& c) {
        SetPlayers(c);
        AddPositions(c, {{1, true}});
        CZelTenDsplyPosition dp = c.GetDsplyPosition(0);
        // Player 2 stands on both sides, so after the removal any difference between home and
        // visitor comes from the side alone. Visitor player 5 stays in the list and has to be left
        // as it is.
        dp.SetHomePlayer(0, 2);
        dp.SetVisitorPlayer(0, 2);
        dp.SetVisitorPlayer(1, 5);
        dp.SetHomeGame(30);
        c.SetDsplyPosition(0, dp);
    });
    CZelTennisDlg& w = Open();
    EXPECT_EQ(Cell(0, kColVisitorA), "Bea Roe");
    // RemovePlayer takes an index, so the number 2 is first looked up; here it is found at index
    // 1.
    Live().RemovePlayer(Live().FindPlayerByNumber(2));
    w.RefreshDsplyPositionList();
    // The record is read again after the refresh because the refresh itself changes the live
    // configuration: it sets the missing visitor's number to 0.
    const CZelTenDsplyPosition dp = Live().GetDsplyPosition(0);
    EXPECT_EQ(dp.GetHomePlayer(0), 2);
    EXPECT_EQ(dp.GetVisitorPlayer(0), 0);
    EXPECT_EQ(dp.GetVisitorPlayer(1), 5);
    EXPECT_EQ(dp.GetHomeGame(), 30);
    // The home number 2 is kept in the record, but with no such player its cell is empty all the
    // same.
    EXPECT_EQ(Cell(0, kColHomeA), "");
    EXPECT_EQ(Cell(0, kColVisitorA), "");
    EXPECT_EQ(Cell(0, kColVisitorB), "Cy Dunn");
}

TEST_F(WindowTest, RefreshesFromAnotherThreadAreQueuedMergedAndEndOnTheNewestState) {
    WriteVenue([](CZelTenConfiguration& c) { AddPositions(c, {{1, true}}); });
    CZelTennisDlg& w = Open();
    const std::uint64_t runsBefore = w.GetRefreshRuns();
    constexpr int kChanges = 2000;
    std::thread court([this] {
        for (int n = 1; n <= kChanges; ++n) {
            {
                // Both halves change under one lock, so a refresh that takes it cannot catch half
                // a change. At n = 100 the score goes from "99-0" to "0-1", and without the lock
                // "0-0" could show in between.
                std::lock_guard<std::recursive_mutex> lock(Live().GetLock());
                Live().GetDsplyPositionPtr(0)->SetHomeGame(n % 100);
                Live().GetDsplyPositionPtr(0)->SetVisitorGame(n / 100);
            }
            // The lock is already released here, so the window's thread can take it as soon as it
            // handles the refresh.
            Live().PostRefresh();  // what an input thread does after a court message
        }
    });
    // The window's thread is blocked here and handles no events, so PostRefresh must not wait for
    // it or neither thread would go on. The queued work runs in the WaitUntil below.
    court.join();
    // With 2000 changes the last score is 2000 % 100 and 2000 / 100, which gives "0-20".
    const QString last = QString("%1-%2").arg(kChanges % 100).arg(kChanges / 100);
    EXPECT_TRUE(WaitUntil([&] { return Cell(0, kColGame) == last; }))
        << Cell(0, kColGame).toStdString();
    // Never more refreshes than changes; while one waits, further changes join it.
    EXPECT_LE(w.GetRefreshRuns() - runsBefore, static_cast<std::uint64_t>(kChanges));
    // The counter is unsigned, and the runs before the thread started are subtracted, so the
    // refresh done at opening does not count.
    EXPECT_GE(w.GetRefreshRuns() - runsBefore, 1u);
}

TEST_F(WindowTest, ClearAllAsksAndOnYesClearsEverythingSavesAndReopensThePorts) {
    WriteVenue([](CZelTenConfiguration& c) {
        AddPositions(c, {{1, true}, {2, true}});
        c.SetHomeTeamScore(4);
        c.SetVisitorTeamScore(3);
        CZelTenDsplyPosition dp = c.GetDsplyPosition(0);
        dp.SetHomeGame(30);
        dp.SetHomeSetScore(0, 5);
        c.SetDsplyPosition(0, dp);
    });
    CZelTennisDlg& w = Open();
    ASSERT_EQ(w.HomeTeamScoreEdit()->Text(), "4");

    // The answer is armed before the click because click() returns only once the box is closed.
    // For the same reason bSeen can be checked directly afterwards.
    auto no = AnswerNextBox(QMessageBox::No);
    w.ClearAllButton()->click();
    ASSERT_TRUE(no->bSeen);
    EXPECT_EQ(no->strText, kMsgClearAll);
    EXPECT_EQ(no->icon, QMessageBox::NoIcon);
    EXPECT_EQ(no->defaultButton, QMessageBox::No);
    EXPECT_EQ(Live().GetDsplyPosition(0).GetHomeGame(), 30);
    EXPECT_EQ(Live().GetHomeTeamScore(), 4);

    auto yes = AnswerNextBox(QMessageBox::Yes);
    w.activateWindow();  // back from the message box
    // A mnemonic works only in the active window, so the key must not be sent before the window is
    // active again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(w.windowHandle(), Qt::Key_C, Qt::AltModifier);  // its mnemonic
    ASSERT_TRUE(WaitUntil([&] { return yes->bSeen; }));
    EXPECT_EQ(Row(0),
              QStringList({"", "1", "", "", "", "", "", "", "", "0-0", " - ", " - ", " - ", ""}));
    // Clearing empties the records but keeps the rows: the second position is still there, now
    // without its controller.
    EXPECT_EQ(Cell(1, kColControl), "");
    EXPECT_EQ(w.HomeTeamScoreEdit()->Text(), "0");
    EXPECT_EQ(w.VisitorTeamScoreEdit()->Text(), "0");
    EXPECT_TRUE(m_engine->IsStarted());
    // The file is read back separately, since a cleared window alone would not show that the
    // change was saved.
    const CZelTenConfiguration saved = ReadVenue();
    EXPECT_EQ(saved.GetHomeTeamScore(), 0);
    EXPECT_EQ(saved.GetDsplyPosition(0), CZelTenDsplyPosition());
}

// The sequence an operator types: the box is cleared and the new score typed. Nothing is taken
// (and nothing asked) until the score is committed, with Enter, by leaving the box or by an
// arrow; a refused score stays selected, so the next key replaces it.
TEST_F(WindowTest, ATeamScoreIsTakenWhenCommittedNeverFromHalfTypedText) {
    WriteVenue([](CZelTenConfiguration& c) {
        c.SetHomeTeamScore(5);
        c.SetVisitorTeamScore(0);
        AddPositions(c, {{1, true}});
    });
    CZelTennisDlg& w = Open();
    SpinEdit* home = w.HomeTeamScoreEdit();
    // Enter in the box must not open the editor of the selected row.
    bool bEditorOpened = false;
    OnNextDialog<CZelTenDsplyPositionDlg>([&](CZelTenDsplyPositionDlg& dlg) {
        bEditorOpened = true;
        dlg.reject();
    });
    auto noBox = AnswerNextBox(QMessageBox::Ok);

    // Tab from the list into the box selects its text; BackSpace, 3, Enter.
    w.List()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(home->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == home);
    QTest::keyClick(home, Qt::Key_Backspace);
    EXPECT_EQ(home->Text(), "");
    QTest::keyClick(home, Qt::Key_3);
    EXPECT_EQ(Live().GetHomeTeamScore(), 5);  // not committed yet
    // A court message meanwhile refreshes the window: the typing stays.
    Live().PostRefresh();
    QTest::qWait(60);
    EXPECT_EQ(home->Text(), "3");
    QTest::keyClick(home, Qt::Key_Return);
    EXPECT_EQ(home->Text(), "3");
    EXPECT_EQ(Live().GetHomeTeamScore(), 3);
    EXPECT_EQ(ReadVenue().GetHomeTeamScore(), 3);
    QApplication::processEvents();
    EXPECT_FALSE(noBox->bSeen) << noBox->strText.toStdString();
    EXPECT_FALSE(bEditorOpened);
    DropWatchers();

    // 100, then Tab out: refused with the range message; the configuration and the file keep
    // 3, the box keeps 100 with the focus, selected, so that the 7 typed next replaces it.
    auto range = AnswerNextBox(QMessageBox::Ok);
    home->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(home, "100");
    QTest::keyClick(home, Qt::Key_Tab);
    ASSERT_TRUE(WaitUntil([&] { return range->bSeen; }));
    EXPECT_EQ(range->strText, "Please enter an integer between 0 and 99.");
    EXPECT_EQ(range->icon, QMessageBox::Warning);
    EXPECT_EQ(Live().GetHomeTeamScore(), 3);
    EXPECT_EQ(ReadVenue().GetHomeTeamScore(), 3);
    w.activateWindow();  // back from the message box
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(home->Text(), "100");
    EXPECT_EQ(home->findChild<QLineEdit*>()->selectedText(), "100");
    EXPECT_TRUE(home->hasFocus() || home->findChild<QLineEdit*>()->hasFocus());
    QTest::keyClick(home, Qt::Key_7);
    EXPECT_EQ(home->Text(), "7");
    QTest::keyClick(home, Qt::Key_Tab);
    EXPECT_EQ(Live().GetHomeTeamScore(), 7);
    EXPECT_EQ(ReadVenue().GetHomeTeamScore(), 7);

    // Not a number at all, committed with Enter.
    auto notNumber = AnswerNextBox(QMessageBox::Ok);
    home->setFocus();
    home->findChild<QLineEdit*>()->selectAll();
    QTest::keyClick(home, Qt::Key_A);
    QTest::keyClick(home, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return notNumber->bSeen; }));
    EXPECT_EQ(notNumber->strText, kMsgEnterInteger);
    EXPECT_EQ(Live().GetHomeTeamScore(), 7);
    home->SetValue(7);

    // An arrow commits at once: the visitor arrow down from 0 wraps to 99, stored and saved.
    w.VisitorTeamScoreEdit()->setFocus();
    QTest::keyClick(w.VisitorTeamScoreEdit(), Qt::Key_Down);
    EXPECT_EQ(w.VisitorTeamScoreEdit()->Text(), "99");
    EXPECT_EQ(Live().GetVisitorTeamScore(), 99);
    QTest::keyClick(w.VisitorTeamScoreEdit(), Qt::Key_Up);
    EXPECT_EQ(Live().GetVisitorTeamScore(), 0);
    EXPECT_EQ(ReadVenue().GetVisitorTeamScore(), 0);
}

TEST_F(WindowTest, TheExitQuestionKeepsRunningOnNoHidesWhenHeldAndStopsOnYes) {
    CZelTennisDlg& w = Open();
    // The spy tells a hidden window from a finished dialog, since both are invisible: the count
    // stays 0 after the held Yes and becomes 1 after the real one.
    QSignalSpy finished(&w, &QDialog::finished);

    auto no = AnswerNextBox(QMessageBox::No);
    QTest::keyClick(&w, Qt::Key_Escape);
    ASSERT_TRUE(no->bSeen);
    EXPECT_EQ(no->strText, kMsgExit);
    EXPECT_EQ(no->icon, QMessageBox::Warning);
    EXPECT_EQ(no->defaultButton, QMessageBox::No);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(m_engine->IsStarted());

    // An automation client holds the program: Yes only hides the window.
    w.SetAutomationHeld(true);
    auto held = AnswerNextBox(QMessageBox::Yes);
    // The close button has to lead to the same question as Escape, and here the Yes leaves the
    // engine running.
    w.close();  // the window's close button
    ASSERT_TRUE(held->bSeen);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(m_engine->IsStarted());
    EXPECT_EQ(finished.count(), 0);

    // The hold is dropped and the hidden window shown again, so that the next Yes takes the path
    // that stops the engine and finishes the dialog.
    w.SetAutomationHeld(false);
    w.show();
    auto yes = AnswerNextBox(QMessageBox::Yes);
    QTest::keyClick(&w, Qt::Key_Escape);
    ASSERT_TRUE(yes->bSeen);
    EXPECT_FALSE(m_engine->IsStarted());
    EXPECT_EQ(finished.count(), 1);
}

// File > Exit (and its shortcut) asks the exit question as the close button does.
TEST_F(WindowTest, FileExitAsksTheExitQuestion) {
    CZelTennisDlg& w = Open();
    QSignalSpy finished(&w, &QDialog::finished);
    QAction* exit = nullptr;
    QMenu* fileMenu = nullptr;
    for (QAction* menu : w.MenuBar()->actions())
        if (menu->text() == "&File") fileMenu = menu->menu();
    ASSERT_NE(fileMenu, nullptr);
    exit = fileMenu->actions().back();  // the last entry
    EXPECT_EQ(exit->text(), kExitMenuText);
    EXPECT_EQ(exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    auto no = AnswerNextBox(QMessageBox::No);
    exit->trigger();
    ASSERT_TRUE(no->bSeen);
    EXPECT_EQ(no->strText, kMsgExit);
    EXPECT_EQ(no->icon, QMessageBox::Warning);
    EXPECT_TRUE(m_engine->IsStarted());
    EXPECT_EQ(finished.count(), 0);

    auto yes = AnswerNextBox(QMessageBox::Yes);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(w.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return yes->bSeen; }));
    EXPECT_FALSE(m_engine->IsStarted());
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(WindowTest, EnterAndDoubleClickOpenTheEditorForTheOneSelectedRow) {
    WriteVenue([](CZelTenConfiguration& c) { AddPositions(c, {{1, true}, {2, true}, {3, true}}); });
    CZelTennisDlg& w = Open();
    QString opened;
    bool bNoted = true;
    auto openAndCancel = [&] {
        opened.clear();
        OnNextDialog<CZelTenDsplyPositionDlg>([&](CZelTenDsplyPositionDlg& dlg) {
            opened = dlg.findChildren<QLabel*>().isEmpty() ? "" : dlg.windowTitle();
            opened += ":" + QString::number(dlg.GetRecord().GetController());
            bNoted = dlg.IsLiveChangeNoted();
            EXPECT_EQ(w.OpenEditor(), &dlg);
            dlg.reject();
        });
    };

    // At the start the list has the focus and its first row is selected: Enter opens it.
    EXPECT_TRUE(w.List()->hasFocus());
    EXPECT_EQ(w.List()->GetSelectedItem(), 0);
    openAndCancel();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(opened, "Display Position:1");

    // Nothing selected, or two rows: Enter does nothing.
    w.List()->clearSelection();
    w.List()->setFocus();
    QTest::keyClick(w.List(), Qt::Key_Return);
    w.List()->SelectItem(0);
    w.List()->topLevelItem(2)->setSelected(true);
    QTest::keyClick(w.List(), Qt::Key_Return);
    EXPECT_EQ(w.OpenEditor(), nullptr);

    w.List()->SelectItem(1);
    openAndCancel();
    QTest::keyClick(w.List(), Qt::Key_Return);
    EXPECT_EQ(opened, "Display Position:2");
    EXPECT_FALSE(bNoted);
    EXPECT_EQ(w.OpenEditor(), nullptr);

    openAndCancel();
    const QRect r = w.List()->visualItemRect(w.List()->topLevelItem(2));
    // A double click is a click and a second press that comes as a double click.
    QTest::mouseClick(w.List()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w.List()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(opened, "Display Position:3");
}

TEST_F(WindowTest, TheHelpMenuOpensTheAboutWindowWithTheProductAndVersion) {
    CZelTennisDlg& w = Open();
    QString caption;
    // The action is armed before the trigger, because the menu entry does not return until the
    // modal About window is closed.
    OnNextDialog<CZelTenAboutDlg>([&](CZelTenAboutDlg& dlg) {
        caption = dlg.windowTitle();
        dlg.reject();
    });
    QAction* about = nullptr;
    for (QAction* menu : w.MenuBar()->actions())
        for (QAction* a : menu->menu()->actions())
            if (a->text() == kAboutMenuText) about = a;
    ASSERT_NE(about, nullptr);
    about->trigger();
    EXPECT_EQ(caption, "About ZelTennis 2.49.3");
}

// The Configure buttons open the dialogs on the live configuration.
TEST_F(WindowTest, TheConfigureButtonsOpenTheirDialogs) {
    // The team name is a marker: finding it in a dialog's working copy shows that the copy was
    // filled from the live configuration.
    WriteVenue([](CZelTenConfiguration& c) { c.SetHomeTeamName("Lakeside"); });
    Open();
    struct Case {
        QString button;
        QString title;
    };
    const Case cases[] = {{"&General", "General Options"},
                          {"&Inputs", "Inputs"},
                          {"&Outputs", "Outputs"},
                          {"&Player List", "Players"}};
    for (const Case& c : cases) {
        QString opened;
        bool onLive = false;
        // The action is armed anew on every pass, since it answers one dialog only and click()
        // below returns after that dialog has closed.
        OnNextDialog<CZelTenConfigDlg>([&](CZelTenConfigDlg& dlg) {
            opened = dlg.windowTitle();
            onLive = dlg.WorkingCopy().GetHomeTeamName() == "Lakeside";
            dlg.done(QDialog::Rejected);  // past the Cancel question
        });
        QPushButton* button = nullptr;
        for (QPushButton* b : m_window->findChildren<QPushButton*>())
            if (b->text() == c.button) button = b;
        ASSERT_NE(button, nullptr) << c.button.toStdString();
        button->click();
        EXPECT_EQ(opened, c.title);
        EXPECT_TRUE(onLive) << c.title.toStdString();
    }
}

TEST_F(WindowTest, TheWholeWindowWorksFromTheKeyboard) {
    WriteVenue([](CZelTenConfiguration& c) { AddPositions(c, {{1, true}}); });
    CZelTennisDlg& w = Open();
    // Tab runs from the list through the score edits to the five buttons, the line status and
    // round again.
    w.List()->setFocus();
    QStringList visited;
    for (int k = 0; k < 9; ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* f = QApplication::focusWidget();
        // The edit inside a spin edit stands for the spin edit.
        if (f && f->parentWidget() && qobject_cast<SpinEdit*>(f->parentWidget()))
            f = f->parentWidget();
        visited << (f ? f->accessibleName() : QString("(none)"));
    }
    EXPECT_EQ(visited,
              QStringList({"Home team score", "Visitor team score", "General", "Inputs", "Outputs",
                           "Player List", "Clear All", "Lines", "Display positions"}));
    // Space on a focused button presses it: Clear All asks.
    auto box = AnswerNextBox(QMessageBox::No);
    w.ClearAllButton()->setFocus();
    QTest::keyClick(w.ClearAllButton(), Qt::Key_Space);
    EXPECT_TRUE(WaitUntil([&] { return box->bSeen; }));
}
