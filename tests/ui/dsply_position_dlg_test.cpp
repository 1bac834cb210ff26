// The Display Position editor on the live configuration of a running engine: its fields and
// validation, the exclusive marks, Clear, and OK applied under the lock without undoing what
// the courts sent meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "support/pty_pair.h"
#include "support/venue_support.h"
#include "ui/dsply_position_dlg.h"
#include "ui/list_ctrl.h"
#include "ui/spin_edit.h"
#include "window_fixture.h"

namespace {
// An input for controllers first..first+7 that no line serves (it stays closed).
CZelTenPortInput ClosedInput(int first) {
    CZelTenPortInput in;
    in.SetSettings(venue::Serial(9, "/dev/ttyZT-none"));
    in.SetFirstController(first);
    // The range spans eight controllers, as many as the map below has entries. Entry k belongs to
    // controller first + k, so with first = 1, controller 3 is entry 2. An entry of -1 means that
    // no display position is mapped.
    in.SetLastController(first + 7);
    in.SetDsplyPosMap({-1, -1, -1, -1, -1, -1, -1, -1});
    return in;
}

class EditorTest : public WindowTest {
  protected:
    // Runs the editor for row `index` modally; `act` works the open editor.
    int RunEditor(int index, const std::function<void(CZelTenDsplyPositionDlg&)>& act) {
        CZelTenDsplyPositionDlg dlg(&m_engine->GetChanges(), index, m_window.get());
        OnNextDialog<CZelTenDsplyPositionDlg>(act);
        return dlg.exec();
    }
};
}  // namespace

TEST_F(EditorTest, ShowsTheRecordWithSortedPlayerListsAndTheEmptyEntryFirst) {
    WriteVenue([](CZelTenConfiguration& c) {
        c.InsertPlayer(-1, CZelTenPlayer(1, "Zoe Park"));
        c.InsertPlayer(-1, CZelTenPlayer(2, "Al Moss"));
        c.SetHomeTeamName("North");
        c.SetMaxSetScore(6);
        AddPositions(c, {{4, true}});
        CZelTenDsplyPosition dp = c.GetDsplyPosition(0);
        dp.SetVisitorPlayer(0, 1);
        dp.SetHomeSetScore(0, 3);
        dp.SetMatchType(1);
        dp.SetHomeGame(30);
        c.SetDsplyPosition(0, dp);
    });
    Open();
    CZelTenDsplyPositionDlg dlg(&m_engine->GetChanges(), 0);
    EXPECT_EQ(dlg.windowTitle(), kDsplyPositionCaption);
    QComboBox* cb = dlg.PlayerCombo(false, 0);
    ASSERT_EQ(cb->count(), 3);
    EXPECT_EQ(cb->itemText(0), "");
    EXPECT_EQ(cb->itemText(1), "Al Moss");
    EXPECT_EQ(cb->itemText(2), "Zoe Park");
    EXPECT_EQ(cb->currentText(), "Zoe Park");
    EXPECT_EQ(dlg.PlayerCombo(true, 0)->currentText(), "");
    EXPECT_EQ(dlg.ControllerEdit()->text(), "4");
    EXPECT_TRUE(dlg.EnabledBox()->isChecked());
    EXPECT_EQ(dlg.SetEdit(true, 0)->Text(), "3");
    // A set not played shows as an empty field; its value stays -1 (for screen readers too).
    EXPECT_EQ(dlg.SetEdit(false, 2)->Text(), "");
    int unplayed = 0;
    EXPECT_TRUE(dlg.SetEdit(false, 2)->ReadValue(unplayed));
    EXPECT_EQ(unplayed, -1);
    EXPECT_EQ(dlg.SetEdit(false, 2)->property("value").toInt(), -1);
    EXPECT_EQ(dlg.GameEdit(true)->text(), "30");
    EXPECT_TRUE(dlg.MatchTypeButton(1)->isChecked());
    // The set arrows run from -1 to the maximum set score and wrap.
    EXPECT_EQ(dlg.SetEdit(true, 1)->Lower(), -1);
    EXPECT_EQ(dlg.SetEdit(true, 1)->Upper(), 6);
    dlg.SetEdit(true, 1)->stepBy(-1);
    EXPECT_EQ(dlg.SetEdit(true, 1)->Text(), "6");
    dlg.SetEdit(true, 1)->stepBy(1);
    EXPECT_EQ(dlg.SetEdit(true, 1)->Text(), "");
    dlg.SetEdit(true, 1)->stepBy(1);
    EXPECT_EQ(dlg.SetEdit(true, 1)->Text(), "0");
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue;  // the edit inside a spin edit
        if (w->focusPolicy() != Qt::NoFocus && !w->inherits("QComboBoxPrivateContainer") &&
            w->parentWidget() == &dlg) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        }
    }
}

TEST_F(EditorTest, ASetScoreAboveTheMaximumIsRefusedAndTheEditorStaysOpen) {
    WriteVenue([](CZelTenConfiguration& c) { AddPositions(c, {{1, true}}); });
    Open();
    const CZelTenDsplyPosition before = Live().GetDsplyPosition(0);
    std::shared_ptr<SeenBox> box;
    bool bStillOpen = false;
    const int result = RunEditor(0, [&](CZelTenDsplyPositionDlg& dlg) {
        // The venue sets no maximum set score, so the one in force is the default 7 that the
        // message names, and 10 is over it.
        dlg.SetEdit(false, 0)->SetText("10");
        box = AnswerNextBox(QMessageBox::Ok);
        dlg.OkButton()->click();
        // Noted inside the handler, because after exec returns the editor is closed in either
        // case. The reject that follows is needed to end exec, since the refused OK did not.
        bStillOpen = dlg.isVisible();
        dlg.reject();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_TRUE(box && box->bSeen);
    EXPECT_EQ(box->strText, "Please enter an integer between -1 and 7.");
    EXPECT_TRUE(bStillOpen);
    // The whole record is compared, so a refused OK may not have stored any of the other fields
    // either.
    EXPECT_EQ(Live().GetDsplyPosition(0), before);
}

TEST_F(EditorTest, MarksAreExclusiveAndOkOnAClearedRecordStoresNoPlayers) {
    WriteVenue([](CZelTenConfiguration& c) {
        c.InsertPlayer(-1, CZelTenPlayer(1, "Zoe Park"));
        AddPositions(c, {{1, false}});
        CZelTenDsplyPosition dp = c.GetDsplyPosition(0);
        dp.SetHomeWinner(1);
        dp.SetHomeServe(1);
        dp.SetHomePlayer(0, 1);
        c.SetDsplyPosition(0, dp);
    });
    Open();
    bool bHomeWinnerAfter = true, bHomeServeAfter = true;
    const int result = RunEditor(0, [&](CZelTenDsplyPositionDlg& dlg) {
        dlg.WinnerBox(false)->click();
        bHomeWinnerAfter = dlg.WinnerBox(true)->isChecked();
        dlg.ServeBox(false)->click();
        bHomeServeAfter = dlg.ServeBox(true)->isChecked();
        dlg.OkButton()->click();
    });
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(bHomeWinnerAfter);
    EXPECT_FALSE(bHomeServeAfter);
    CZelTenDsplyPosition dp = Live().GetDsplyPosition(0);
    EXPECT_TRUE(dp.GetVisitorWinner() && !dp.GetHomeWinner());
    EXPECT_TRUE(dp.GetVisitorServe() && !dp.GetHomeServe());
    EXPECT_EQ(dp.GetHomePlayer(0), 1);
    EXPECT_EQ(dp.GetHomePlayer(1), 0);  // the empty entry is the record's "no player": no edit
    EXPECT_EQ(ReadVenue().GetDsplyPosition(0), dp);

    // Clear (Yes), then OK: the cleared record without players (-1 where the operator emptied
    // an entry, 0 where there was none).
    std::shared_ptr<SeenBox> box;
    RunEditor(0, [&](CZelTenDsplyPositionDlg& dlg) {
        box = AnswerNextBox(QMessageBox::Yes);
        dlg.ClearButton()->click();
        dlg.OkButton()->click();
    });
    ASSERT_TRUE(box && box->bSeen);
    EXPECT_EQ(box->strText, kMsgClearDsplyPosition);
    EXPECT_EQ(box->defaultButton, QMessageBox::No);
    dp = Live().GetDsplyPosition(0);
    EXPECT_EQ(dp.GetHomePlayer(0), -1);
    EXPECT_EQ(dp.GetHomePlayer(1), 0);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(dp.GetVisitorPlayer(k), 0);
    EXPECT_EQ(dp.GetHomeSetScore(0), -1);
    EXPECT_FALSE(dp.GetVisitorWinner());
}

TEST_F(EditorTest, ClearThenCancelLeavesTheLiveRecordUntouched) {
    WriteVenue([](CZelTenConfiguration& c) {
        AddPositions(c, {{2, true}});
        CZelTenDsplyPosition dp = c.GetDsplyPosition(0);
        dp.SetHomeGame(40);
        c.SetDsplyPosition(0, dp);
    });
    Open();
    const CZelTenDsplyPosition before = Live().GetDsplyPosition(0);
    const int result = RunEditor(0, [&](CZelTenDsplyPositionDlg& dlg) {
        AnswerNextBox(QMessageBox::Yes);
        dlg.ClearButton()->click();
        // Clear empties the editor's fields at once, here from 40 to 0. The live record keeps its
        // 40 until OK, so Cancel can still discard the clearing.
        EXPECT_EQ(dlg.GameEdit(true)->text(), "0");
        dlg.CancelButton()->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(Live().GetDsplyPosition(0), before);
}

TEST_F(EditorTest, EnablingTakesTheControllerFromOthersAndMapsItDisablingUnmaps) {
    WriteVenue([](CZelTenConfiguration& c) {
        // Three records share controller 3 and the second one holds it. Enabling the first must
        // disable that one, while the record on controller 4 stays enabled.
        AddPositions(c, {{3, false}, {3, true}, {3, false}, {4, true}});
        c.SetInput(-1, ClosedInput(1));
        c.SetInput(-1, ClosedInput(2));  // covers 3 too, but the first input wins
    });
    Open();
    // Enable record 0 (controller 3).
    RunEditor(0, [](CZelTenDsplyPositionDlg& dlg) {
        dlg.EnabledBox()->click();
        dlg.OkButton()->click();
    });
    EXPECT_TRUE(Live().GetDsplyPosition(0).GetEnabled());
    EXPECT_FALSE(Live().GetDsplyPosition(1).GetEnabled());
    EXPECT_FALSE(Live().GetDsplyPosition(2).GetEnabled());
    EXPECT_TRUE(Live().GetDsplyPosition(3).GetEnabled());
    // The argument is an offset from the input's first controller. Controller 3 is 3 - 1 = 2 in
    // the first input and 3 - 2 = 1 in the second, whose entry stays -1 because the first input
    // already took the controller.
    EXPECT_EQ(Live().GetInput(0).GetDsplyPosForController(2), 0);
    EXPECT_EQ(Live().GetInput(1).GetDsplyPosForController(1), -1);
    EXPECT_EQ(ReadVenue().GetInput(0).GetDsplyPosForController(2), 0);

    // Disable it again: the entry goes.
    RunEditor(0, [](CZelTenDsplyPositionDlg& dlg) {
        dlg.EnabledBox()->click();
        dlg.OkButton()->click();
    });
    EXPECT_FALSE(Live().GetDsplyPosition(0).GetEnabled());
    // Disabling clears the map entry but does not hand the controller back: the record that lost
    // it earlier stays disabled.
    EXPECT_EQ(Live().GetInput(0).GetDsplyPosForController(2), -1);

    // A controller 8 or more above the input's first: the records change, no map does.
    const std::vector<std::int32_t> map0 = Live().GetInput(0).GetDsplyPosMap();
    // Controller 40 lies 39 above the first input's start, and a map has eight entries, 0 to 7.
    // The record is still stored and enabled, only without a place in the map.
    RunEditor(2, [](CZelTenDsplyPositionDlg& dlg) {
        dlg.ControllerEdit()->setText("40");
        dlg.EnabledBox()->click();
        dlg.OkButton()->click();
    });
    EXPECT_EQ(Live().GetDsplyPosition(2).GetController(), 40);
    EXPECT_TRUE(Live().GetDsplyPosition(2).GetEnabled());
    EXPECT_EQ(Live().GetInput(0).GetDsplyPosMap(), map0);
}

TEST_F(EditorTest, ACourtMessageWhileTheEditorIsOpenSurvivesOkForEveryOtherRecord) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    WriteVenue([&](CZelTenConfiguration& c) {
        AddPositions(c, {{1, true}, {2, true}});
        CZelTenPortInput input;
        input.SetSettings(venue::Serial(1, line.SlavePath()));
        input.SetFirstController(1);
        input.SetLastController(2);
        input.SetDsplyPosMap({0, 1, -1, -1, -1, -1, -1, -1});
        c.SetInput(-1, input);
    });
    CZelTennisDlg& w = Open();
    ASSERT_TRUE(m_engine->GetStartReport().nOpenInputs == 1);
    w.List()->SelectItem(0);
    bool bNoteBefore = true, bNoteOwnCourt = false;
    OnNextDialog<CZelTenDsplyPositionDlg>([&](CZelTenDsplyPositionDlg& dlg) {
        // Closed whatever happens, so that a failed step does not leave the test waiting.
        struct Closer {
            CZelTenDsplyPositionDlg& d;
            ~Closer() {
                if (d.isVisible()) d.reject();
            }
        } closer{dlg};
        dlg.GameEdit(true)->setText("15");
        // Controller 2 (switch 7: its third button, a home game in the selected set 1, which
        // makes the unplayed set 0) scores on court 2.
        ASSERT_TRUE(line.Send(venue::SwitchFrame(7)));
        ASSERT_TRUE(WaitUntil([&] { return Cell(1, kColS1) == "0- "; }));
        bNoteBefore = dlg.IsLiveChangeNoted();
        // Then controller 1 scores on the court being edited: the note appears.
        ASSERT_TRUE(line.Send(venue::SwitchFrame(3)));
        ASSERT_TRUE(WaitUntil([&] { return dlg.IsLiveChangeNoted(); }));
        bNoteOwnCourt = dlg.LiveChangeNote()->text() == kNoteCourtScored;
        dlg.OkButton()->click();
    });
    QTest::keyClick(w.List(), Qt::Key_Return);
    EXPECT_FALSE(bNoteBefore);
    EXPECT_TRUE(bNoteOwnCourt);
    // The edited court holds what the operator edited and what its controller scored in the
    // other fields; the other court keeps its game.
    EXPECT_EQ(Live().GetDsplyPosition(0).GetHomeGame(), 15);
    EXPECT_EQ(Live().GetDsplyPosition(0).GetHomeSetScore(0), 0);
    EXPECT_EQ(Live().GetDsplyPosition(1).GetHomeSetScore(0), 0);
    EXPECT_EQ(ReadVenue().GetDsplyPosition(1).GetHomeSetScore(0), 0);
    EXPECT_EQ(ReadVenue().GetDsplyPosition(0).GetHomeGame(), 15);
    EXPECT_EQ(Cell(0, kColGame), "15-0");
    m_engine->Stop();  // before the line goes
}

TEST_F(EditorTest, MnemonicsLeadToTheirFieldsAndEnterIsOk) {
    WriteVenue([](CZelTenConfiguration& c) { AddPositions(c, {{1, false}}); });
    Open();
    QString afterW, afterS, afterE;
    const int result = RunEditor(0, [&](CZelTenDsplyPositionDlg& dlg) {
        dlg.activateWindow();
        // If the window never becomes active the shortcuts cannot work. Rejecting ends exec, and
        // the empty names and the result then fail the checks instead of the test hanging.
        if (!QTest::qWaitForWindowActive(&dlg)) return dlg.reject();
        // Sent to the window and not to a field, so that Qt resolves the mnemonic as it would for
        // a real key press. The accessible name of the focused widget then tells where it led.
        QTest::keyClick(dlg.windowHandle(), Qt::Key_W, Qt::AltModifier);
        afterW = QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : "";
        QTest::keyClick(dlg.windowHandle(), Qt::Key_S, Qt::AltModifier);
        afterS = QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : "";
        QTest::keyClick(dlg.windowHandle(), Qt::Key_E, Qt::AltModifier);  // checks the box
        afterE = QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : "";
        WaitUntil([&] { return dlg.EnabledBox()->isChecked(); });  // a mnemonic's click is animated
        // The focus moves to a text field first, so that Return has to reach the default button
        // from there, not from the check box just used.
        dlg.GameEdit(true)->setFocus();
        QTest::keyClick(dlg.GameEdit(true), Qt::Key_Return);  // the default button: OK
    });
    EXPECT_EQ(afterW, "Home winner");
    EXPECT_EQ(afterS, "Home serve");
    EXPECT_EQ(afterE, "Enabled");
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(Live().GetDsplyPosition(0).GetEnabled());
}

TEST_F(EditorTest, AfterOkTheWindowRebuildsEveryInputsMapFromTheEnabledPositions) {
    WriteVenue([](CZelTenConfiguration& c) {
        AddPositions(c, {{3, true}});
        CZelTenPortInput in = ClosedInput(1);
        // Entry 2 stands for controller 3, as the input starts at 1, and points to the only
        // record. This is the entry that becomes stale when the record moves.
        in.SetDsplyPosMap({-1, -1, 0, -1, -1, -1, -1, -1});
        c.SetInput(-1, in);
    });
    CZelTennisDlg& w = Open();
    w.List()->SelectItem(0);
    // The record moves from controller 3 to controller 5: OK maps 5, and the window's rebuild
    // takes the old entry of 3 away, which OK itself does not touch.
    OnNextDialog<CZelTenDsplyPositionDlg>([](CZelTenDsplyPositionDlg& dlg) {
        dlg.ControllerEdit()->setText("5");
        dlg.OkButton()->click();
    });
    w.List()->setFocus();
    // Goes through the operator window, unlike RunEditor, because the rebuild of the maps belongs
    // to the window and happens after the editor's OK.
    QTest::keyClick(w.List(), Qt::Key_Return);
    EXPECT_EQ(Live().GetDsplyPosition(0).GetController(), 5);
    // With the input starting at 1, controller 5 is offset 4 and controller 3 is offset 2. The
    // first now leads to the record and the second to nothing.
    EXPECT_EQ(Live().GetInput(0).GetDsplyPosForController(4), 0);
    EXPECT_EQ(Live().GetInput(0).GetDsplyPosForController(2), -1);
    EXPECT_EQ(Cell(0, kColControl), "5");
}

// Every text of the editor is shown whole in the window's font: each label, check box and
// radio button is as wide as its text needs, and none covers another control.
TEST_F(EditorTest, NoTextIsCutAndNoControlCoversAnother) {
    WriteVenue([](CZelTenConfiguration& c) { AddPositions(c, {{1, true}}); });
    Open();
    for (int pointSize : {0, 12}) {
        CZelTenDsplyPositionDlg dlg(&m_engine->GetChanges(), 0);
        if (pointSize != 0) {
            QFont big = dlg.font();
            big.setPointSize(pointSize);
            dlg.setFont(big);
        }
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        std::vector<QWidget*> shown;
        for (QWidget* w : dlg.findChildren<QWidget*>()) {
            if (w->parentWidget() != &dlg || !w->isVisible()) continue;
            shown.push_back(w);
            const bool text = qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) ||
                              qobject_cast<QRadioButton*>(w);
            // A button's size hint has a minimum width of the style's; its text is what counts.
            if (auto* b = qobject_cast<QPushButton*>(w)) {
                const QString plain = QString(b->text()).remove('&');
                EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(plain) + 8)
                    << "cut at " << pointSize << " pt: " << plain.toStdString();
            }
            if (text) {
                EXPECT_GE(w->width(), w->sizeHint().width())
                    << "cut at " << pointSize << " pt: " << w->accessibleName().toStdString() << " "
                    << w->property("text").toString().toStdString();
            }
            EXPECT_TRUE(dlg.rect().contains(w->geometry()))
                << w->accessibleName().toStdString() << " outside the window";
        }
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t k = i + 1; k < shown.size(); ++k)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[k]->geometry()))
                    << pointSize << " pt: " << shown[i]->property("text").toString().toStdString()
                    << "|" << shown[i]->accessibleName().toStdString() << " covers "
                    << shown[k]->property("text").toString().toStdString() << "|"
                    << shown[k]->accessibleName().toStdString();
    }
}
