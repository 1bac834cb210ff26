// Undo and redo of the operator's corrections, the History window and Restore Backup, driven
// through the operator window as the operator drives it.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "config/config_backups.h"
#include "history/history_record.h"
#include "ui/correction_menu.h"
#include "ui/dsply_position_dlg.h"
#include "ui/general_dlg.h"
#include "ui/history_dlg.h"
#include "ui/list_ctrl.h"
#include "ui/restore_backup_dlg.h"
#include "ui/spin_edit.h"
#include "window_fixture.h"

namespace {
// A court in play: players, a game and a set score, a serve mark.
CZelTenDsplyPosition Playing(int controller, int game) {
    // Fields not set here, such as the second player of each side and the third set, keep the
    // defaults of a new record.
    CZelTenDsplyPosition dp;
    dp.SetController(controller);
    dp.SetEnabled(TRUE);
    dp.SetHomePlayer(0, 1);
    dp.SetVisitorPlayer(0, 2);
    dp.SetHomeGame(game);
    // The visitor game is fixed at 15, so a court made with game 30 shows as "30-15" in the
    // window's game column, the text the tests wait for.
    dp.SetVisitorGame(15);
    dp.SetHomeSetScore(0, 6);
    dp.SetVisitorSetScore(0, 4);
    dp.SetHomeSetScore(1, 2);
    dp.SetVisitorSetScore(1, 3);
    dp.SetHomeServe(TRUE);
    return dp;
}

// Builds the common start: team score 3 to 1, courts 1 and 2 in play with home games 30 and 40,
// and a third, disabled position without a score. Indexes start at 0 while the texts count from 1,
// so index 0 is "Display Position 1". The controllers passed to Playing repeat those given to
// AddPositions, because SetDsplyPosition replaces the whole record.
void ThreeCourts(CZelTenConfiguration& c) {
    c.InsertPlayer(-1, CZelTenPlayer(1, "Ann Lee"));
    c.InsertPlayer(-1, CZelTenPlayer(2, "Bea Roe"));
    AddPositions(c, {{1, true}, {2, true}, {3, false}});
    c.SetDsplyPosition(0, Playing(1, 30));
    c.SetDsplyPosition(1, Playing(2, 40));
    c.SetHomeTeamScore(3);
    c.SetVisitorTeamScore(1);
}

// What a court message does to the live configuration: a change under the lock, then the save.
void CourtScores(CZelTenConfiguration& live, int index, int homeGame) {
    {
        // The pointer from GetDsplyPositionPtr leads into the live record, so it is used only
        // while the lock is held. The inner block releases the lock before the save.
        std::lock_guard<std::recursive_mutex> lock(live.GetLock());
        live.GetDsplyPositionPtr(index)->SetHomeGame(homeGame);
    }
    live.SaveToFile();
}

// Corrects display position `row` + 1 in the editor: its home game becomes `game`.
void EditHomeGame(CZelTennisDlg& w, int row, int game) {
    // The selected row decides which record the editor opens. The handler has to be set before
    // OnOK, which opens the editor and comes back once the handler has clicked OK.
    w.List()->SelectItem(row);
    OnNextDialog<CZelTenDsplyPositionDlg>([game](CZelTenDsplyPositionDlg& dlg) {
        dlg.GameEdit(true)->setText(QString::number(game));
        dlg.OkButton()->click();
    });
    w.OnOK();
}

// Binary mode keeps the bytes as they are on disk, so two reads can be compared exactly. A file
// that cannot be opened gives an empty vector.
std::vector<char> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An empty result means that the two courts agree in all that DiffCourt compares; a failure prints
// the fields that differ.
std::vector<CHistoryChange> Fields(const CZelTenDsplyPosition& a, const CZelTenDsplyPosition& b) {
    return DiffCourt(a, b);
}
}  // namespace

// Undo compares the field with the value the correction left there. The correction takes court 1
// from 30 to 0 and the court then sends 15; since 15 is not 0, undo must ask before it puts 30
// back.
TEST_F(WindowTest, UndoAfterACourtMessageChangedTheSameFieldAsksAndOnNoChangesNothing) {
    WriteVenue(ThreeCourts);
    CZelTennisDlg& w = Open();
    CCorrectionMenu& menu = *w.Corrections();
    EXPECT_FALSE(menu.UndoAction()->isEnabled());
    EditHomeGame(w, 0, 0);
    ASSERT_EQ(Live().GetDsplyPosition(0).GetHomeGame(), 0);
    EXPECT_EQ(menu.UndoAction()->text(), "&Undo Display Position 1");

    // Court 1 scores a point after the correction; court 2's message touches nothing of it.
    CourtScores(Live(), 0, 15);
    // Court 2 goes from 40 to 0. The question must not mention it, and undo must leave it at 0.
    CourtScores(Live(), 1, 0);
    // Taken after both courts have saved, so a write made by the refused undo would show up as a
    // difference.
    const std::vector<char> file = ReadBytes(File());

    // The answer is arranged first, since Undo does not return until its message box is closed.
    // The returned object records what the box showed.
    auto no = AnswerNextBox(QMessageBox::No);
    EXPECT_FALSE(menu.Undo());
    ASSERT_TRUE(no->bSeen);
    EXPECT_EQ(no->strText.toStdString(),
              "Since this correction, a court message has changed home game score of display "
              "position 1.\n\nUndo puts back what the correction changed, and the court's newer "
              "score is lost.\n\n\tAre you sure?");
    EXPECT_EQ(no->defaultButton, QMessageBox::No);
    EXPECT_EQ(Live().GetDsplyPosition(0).GetHomeGame(), 15);
    EXPECT_EQ(Live().GetDsplyPosition(1).GetHomeGame(), 0);
    EXPECT_EQ(ReadBytes(File()), file);
    // The index of a QUndoStack counts the commands in effect. A refused undo must leave it at 1,
    // or the correction could no longer be undone.
    EXPECT_EQ(menu.Stack()->index(), 1);  // still there to undo
    EXPECT_TRUE(menu.UndoAction()->isEnabled());

    // Answered Yes: only the corrected field goes back; court 2 keeps its message.
    auto yes = AnswerNextBox(QMessageBox::Yes);
    // The home game returns to 30, its value before the correction, and not to the 0 it was
    // corrected to. The visitor game of 15 was not part of the correction and stays.
    EXPECT_TRUE(menu.Undo());
    ASSERT_TRUE(yes->bSeen);
    EXPECT_EQ(Live().GetDsplyPosition(0).GetHomeGame(), 30);
    EXPECT_EQ(Live().GetDsplyPosition(0).GetVisitorGame(), 15);
    EXPECT_EQ(Live().GetDsplyPosition(1).GetHomeGame(), 0);
    EXPECT_EQ(ReadVenue().GetDsplyPosition(0).GetHomeGame(), 30);
    EXPECT_EQ(menu.RedoAction()->text(), "&Redo Display Position 1");
    // The live record and the file are right as soon as Undo returns, but the list may catch up
    // later, so the cell is polled.
    ASSERT_TRUE(WaitUntil([&] { return Cell(0, kColGame) == "30-15"; }));

    // Redo over a field the court changed since undo asks too.
    CourtScores(Live(), 0, 40);
    // Redo expects the 30 that undo put back and finds 40. Refused, it keeps the 40 and the stack
    // index stays at 0, so the redo is still available.
    auto redoNo = AnswerNextBox(QMessageBox::No);
    EXPECT_FALSE(menu.Redo());
    ASSERT_TRUE(redoNo->bSeen);
    EXPECT_EQ(Live().GetDsplyPosition(0).GetHomeGame(), 40);
    EXPECT_EQ(menu.Stack()->index(), 0);
}

TEST_F(WindowTest, UndoAndRedoOfClearAllRestoreEveryRecordWithTheKeys) {
    WriteVenue(ThreeCourts);
    CZelTennisDlg& w = Open();
    // Read before Clear All, this copy is what the undone state is compared with.
    const CZelTenConfiguration original = ReadVenue();
    auto yes = AnswerNextBox(QMessageBox::Yes);
    w.ClearAllButton()->click();
    ASSERT_TRUE(yes->bSeen);
    ASSERT_EQ(Live().GetHomeTeamScore(), 0);
    EXPECT_EQ(w.Corrections()->UndoAction()->text(), "&Undo Clear All");

    // Ctrl+Z: every record and both team scores as they were, without a question (no court has
    // changed since), saved.
    DropWatchers();
    // Qt runs a window's shortcut only while the window is active; without the wait the key press
    // could be lost.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // A Qt line edit takes Ctrl+Z for undoing its own text, so the focus is moved to the list.
    w.List()->setFocus();
    QTest::keyClick(w.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Fields(original.GetDsplyPosition(i), Live().GetDsplyPosition(i)),
                  std::vector<CHistoryChange>{})
            << "display position " << i + 1;
    EXPECT_EQ(Live().GetHomeTeamScore(), 3);
    EXPECT_EQ(Live().GetVisitorTeamScore(), 1);
    const CZelTenConfiguration saved = ReadVenue();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(saved.GetDsplyPosition(i), Live().GetDsplyPosition(i)) << i + 1;
    ASSERT_TRUE(WaitUntil([&] { return w.HomeTeamScoreEdit()->Text() == "3"; }));
    EXPECT_EQ(Cell(0, kColHomeA), "Ann Lee");

    // Ctrl+Shift+Z: cleared again.
    QTest::keyClick(w.windowHandle(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // A cleared court must show no difference from a newly made record.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Fields(CZelTenDsplyPosition(), Live().GetDsplyPosition(i)),
                  std::vector<CHistoryChange>{})
            << "display position " << i + 1;
    EXPECT_EQ(Live().GetHomeTeamScore(), 0);
    EXPECT_EQ(ReadVenue().GetDsplyPosition(0).GetHomeGame(), 0);

    // The history tells the corrections, the undo and the redo apart.
    m_engine->GetHistory()->Flush();
    using namespace std::chrono;
    // The name of the history file is derived from the current time in milliseconds. The records
    // are read from disk, hence the flush before this.
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    std::vector<std::string> windows;
    // Clear All touches several courts, so the records are narrowed down to one court. Each of the
    // three steps must then leave exactly one record, however many fields it changed.
    for (const CHistoryRecord& r : ReadHistoryFile((Dir() / HistoryFileName(now)).string()))
        if (r.nCourt == 1) windows.push_back(r.source.window);
    EXPECT_EQ(windows,
              (std::vector<std::string>{"Clear All", "Undo: Clear All", "Redo: Clear All"}));
}

// Two steps up take the score from 3 through 4 to 5. They must merge into a single command, so
// that one undo goes back to 3 and not to 4.
TEST_F(WindowTest, TeamScoreEditsInARowAreOneCorrection) {
    WriteVenue(ThreeCourts);
    CZelTennisDlg& w = Open();
    w.HomeTeamScoreEdit()->setFocus();
    QTest::keyClick(w.HomeTeamScoreEdit(), Qt::Key_Up);
    QTest::keyClick(w.HomeTeamScoreEdit(), Qt::Key_Up);
    ASSERT_EQ(Live().GetHomeTeamScore(), 5);
    QUndoStack& stack = *w.Corrections()->Stack();
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.undoText(), "Team Score");
    EXPECT_TRUE(w.Corrections()->Undo());
    EXPECT_EQ(Live().GetHomeTeamScore(), 3);
    EXPECT_EQ(ReadVenue().GetHomeTeamScore(), 3);
    ASSERT_TRUE(WaitUntil([&] { return w.HomeTeamScoreEdit()->Text() == "3"; }));
}

// Court 2 goes from 40 to 15 by the operator and from 15 to 30 by its controller. The window must
// list these two changes with the newer one first, each with its source.
TEST_F(WindowTest, TheHistoryWindowShowsOneCourtNewestFirst) {
    WriteVenue(ThreeCourts);
    CZelTennisDlg& w = Open();
    EditHomeGame(w, 1, 15);
    CourtScores(Live(), 1, 30);
    // CourtScores changes the record directly and not through an input, so the test has to tell
    // the history about the change itself.
    m_engine->GetHistory()->NoteCourtChange();  // as the input's refresh does
    m_engine->GetHistory()->Flush();
    // A change on court 1, which must not appear in the window opened for court 2.
    EditHomeGame(w, 0, 0);

    QStringList rows, sources;
    QString courtName;
    // The selected row chooses the court that the history window opens with.
    w.List()->SelectItem(1);
    OnNextDialog<CZelTenHistoryDlg>([&](CZelTenHistoryDlg& dlg) {
        courtName = dlg.CourtBox()->currentText();
        for (int r = 0; r < dlg.List()->GetItemCount(); ++r) {
            // Column 2 holds the text of the change, column 1 its source.
            rows << dlg.List()->GetItemText(r, 2);
            sources << dlg.List()->GetItemText(r, 1);
        }
        EXPECT_EQ(dlg.List()->accessibleName(), "Changes");
        EXPECT_EQ(dlg.CourtBox()->accessibleName(), "Court:");
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    w.OnCourtHistory();
    EXPECT_EQ(courtName, "Display position 2");
    // Only what the operator edited: the editor's empty player entry is the record's "no
    // player", no change.
    EXPECT_EQ(rows.join("\n").toStdString(),
              "home game score 15 \u2192 30\n"
              "home game score 40 \u2192 15");
    EXPECT_EQ(sources.join("\n").toStdString(), "Controller 2\nOperator: Display Position editor");
}

// The backup dates from the start, before the correction from 30 to 0, so a restore must bring the
// 30 back.
TEST_F(WindowTest, RestoreBackupAsksThenRestartsFromTheBackupAndForgetsTheCorrections) {
    WriteVenue(ThreeCourts);
    CZelTennisDlg& w = Open();
    EditHomeGame(w, 0, 0);
    ASSERT_EQ(w.Corrections()->Stack()->count(), 1);

    // Declared outside the handler because both boxes are checked after the dialog has gone.
    std::shared_ptr<SeenBox> question, done;
    OnNextDialog<CZelTenRestoreBackupDlg>([&](CZelTenRestoreBackupDlg& dlg) {
        EXPECT_EQ(dlg.List()->GetItemCount(), 1);  // the start's backup
        EXPECT_EQ(dlg.List()->GetItemText(0, 1), "Backup");
        // Answered No, the dialog must stay open, so that the same button can be pressed again.
        auto no = AnswerNextBox(QMessageBox::No);
        dlg.RestoreButton()->click();
        EXPECT_TRUE(no->bSeen);
        EXPECT_TRUE(dlg.isVisible());
        question = AnswerNextBox(QMessageBox::Yes);
        dlg.RestoreButton()->click();
        // Arranged after the click because the closing message comes later than the click, once
        // the restore has run; the test waits for it below.
        done = AnswerNextBox(QMessageBox::Ok);
    });
    w.OnRestoreBackup();
    // Also fails if the handler never ran, in which case both pointers would still be null.
    ASSERT_TRUE(question && question->bSeen);
    EXPECT_TRUE(question->strText.startsWith("You are about to replace the configuration"));
    ASSERT_TRUE(WaitUntil([&] { return done->bSeen; }));
    EXPECT_TRUE(done->strText.contains(".before-restore.dat"));
    EXPECT_EQ(Live().GetDsplyPosition(0).GetHomeGame(), 30);
    EXPECT_TRUE(m_engine->IsStarted());
    EXPECT_EQ(w.Corrections()->Stack()->count(), 0);
    ASSERT_TRUE(WaitUntil([&] { return Cell(0, kColGame) == "30-15"; }));
    // The configuration that was replaced must itself be kept as a backup, so the restore can be
    // reversed.
    const std::vector<BackupEntry> list = ListBackups(Dir());
    EXPECT_TRUE(std::any_of(list.begin(), list.end(),
                            [](const BackupEntry& e) { return e.bKeptBeforeRestore; }));
}

// The third court gets a score here, since ThreeCourts leaves it empty and its loss would not
// show.
TEST_F(WindowTest, UndoOfGeneralOptionsBringsBackTheSettingsAndARemovedCourtsScore) {
    WriteVenue([](CZelTenConfiguration& c) {
        ThreeCourts(c);
        c.SetDsplyPosition(2, Playing(3, 15));
    });
    CZelTennisDlg& w = Open();
    OnNextDialog<CZelTenGeneralDlg>([](CZelTenGeneralDlg& dlg) {
        dlg.HomeTeamNameEdit()->setText("Lakeside");
        // Going from 3 positions to 2 removes the last one together with its score.
        dlg.NumDsplyPositionsEdit()->SetText("2");
        dlg.accept();
    });
    w.OnGeneral();
    ASSERT_EQ(Live().GetNumDsplyPositions(), 2);
    ASSERT_EQ(Live().GetHomeTeamName(), "Lakeside");
    EXPECT_EQ(w.Corrections()->UndoAction()->text(), "&Undo General Options");
    CourtScores(Live(), 0, 40);  // play goes on: undo keeps it

    // No answer is arranged: the new score of court 1 is not part of this correction, so no
    // question is expected.
    EXPECT_TRUE(w.Corrections()->Undo());
    EXPECT_EQ(Live().GetHomeTeamName(), "Home");
    ASSERT_EQ(Live().GetNumDsplyPositions(), 3);
    EXPECT_EQ(Fields(Playing(3, 15), Live().GetDsplyPosition(2)), std::vector<CHistoryChange>{});
    EXPECT_EQ(Live().GetDsplyPosition(0).GetHomeGame(), 40);
    EXPECT_TRUE(m_engine->IsStarted());
    const CZelTenConfiguration saved = ReadVenue();
    EXPECT_EQ(saved.GetNumDsplyPositions(), 3);
    EXPECT_EQ(saved.GetDsplyPosition(2).GetHomeGame(), 15);
    ASSERT_TRUE(WaitUntil([&] { return w.List()->GetItemCount() == 3; }));

    // Redo removes the third court again and sets the name, but keeps the 40 that court 1 scored
    // in between.
    EXPECT_TRUE(w.Corrections()->Redo());
    EXPECT_EQ(Live().GetNumDsplyPositions(), 2);
    EXPECT_EQ(Live().GetHomeTeamName(), "Lakeside");
    EXPECT_EQ(Live().GetDsplyPosition(0).GetHomeGame(), 40);
}
