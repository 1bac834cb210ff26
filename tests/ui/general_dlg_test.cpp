// General Options on a live configuration: values OK refuses (with the field keeping the focus
// and nothing committed), the number of display positions lowered and raised, the Cancel
// question, and court frames arriving over a line while the dialog is open surviving OK.
#include "ui/general_dlg.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QKeyEvent>
#include <QLineEdit>

#include "inputs/input_line.h"
#include "support/port_counts.h"
#include "ui/accessible_check.h"
#include "ui/modal_answer.h"
#include "ui/spin_edit.h"

namespace {

// Puts a ChangeService on the fixture's own m_config and m_ports, so whatever a dialog commits can
// be read straight from m_config and acts on the inputs that are running.
class GeneralDlg : public InputLineFixture {
  protected:
    // Four switch numbers belong to each controller, and offset counts from the input's first one.
    // On an input starting at controller 1, Sw(0, 3) is 3 (controller 1, home), Sw(1, 4) is 8
    // (controller 2, visitor) and Sw(3, 3) is 15 (controller 4, home).
    static int Sw(int offset, int button) { return 4 * offset + button; }
    // The file once the saves asked for so far are done (the commit thread writes them).
    CZelTenConfiguration FromFile() {
        // Without this wait the load below could run before the commit thread has written the
        // file. Loading into a separate object shows what reached the disk, not what m_config
        // holds in memory.
        m_config.WaitForCommits();
        CZelTenConfiguration c;
        c.SetDataDirectory(m_dir);
        c.SetErrorSink([](const std::string&) {});
        EXPECT_TRUE(c.LoadFromFile());
        return c;
    }
    ChangeService m_changes{m_config, m_ports};
};

// The field values are texts, not numbers, so a case can type letters or leave a field empty.
struct RefusedCase {
    const char* what;
    const char* numDsplyPositions;
    const char* maxSetScore;
    const char* message;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusedCase; without it a failing case would be printed as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

// The fixture already derives from testing::Test, so only WithParamInterface is added;
// TestWithParam would bring in a second Test base.
class GeneralDlgRefuses : public GeneralDlg, public ::testing::WithParamInterface<RefusedCase> {};

}  // namespace

TEST_P(GeneralDlgRefuses, TheValueKeepingTheDialogOpenAndCommittingNothing) {
    const RefusedCase& c = GetParam();
    AddDsplyPositions({{1, true}, {2, true}});
    CZelTenGeneralDlg dlg(&m_changes);
    dlg.show();
    dlg.NumDsplyPositionsEdit()->SetText(c.numDsplyPositions);
    dlg.MaxSetScoreEdit()->SetText(c.maxSetScore);
    // A valid edit beside the refused one: the team name must still be "Home" afterwards, which
    // shows that OK commits all fields or none.
    dlg.HomeTeamNameEdit()->setText("Changed");
    CBoxSeen seen;
    // The answer is arranged before accept(), because the message box opens inside that call and
    // has to be closed for it to return.
    AnswerBox(QMessageBox::Ok, &seen);
    dlg.accept();
    EXPECT_EQ(seen.strText.toStdString(), c.message);
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_TRUE(dlg.isVisible());
    // A QDialog's result starts at 0, the same value as Rejected, so it is the visibility check
    // above that tells an open dialog from a cancelled one.
    EXPECT_EQ(dlg.result(), 0);
    // The case name picks the field: it must contain "Positions" when the number of positions is
    // the bad value, and must not when it is the set score.
    const bool numberField = std::string(c.what).find("Positions") != std::string::npos;
    QWidget* field =
        numberField ? static_cast<QWidget*>(dlg.NumDsplyPositionsEdit()) : dlg.MaxSetScoreEdit();
    // The focus may sit on a child widget inside the SpinEdit, so a descendant of the field counts
    // as well.
    QWidget* focus = dlg.focusWidget();
    EXPECT_TRUE(focus == field || field->isAncestorOf(focus)) << "the refused field has the focus";
    EXPECT_EQ(m_config.GetHomeTeamName(), "Home");
    EXPECT_EQ(m_config.GetNumDsplyPositions(), 2);
    EXPECT_EQ(m_config.GetSaveCount(), 0u);
}

// Each case spoils one field and leaves the other valid (4 positions or a score of 7), so the
// message can come from one check only. 41, 0 and 10 lie just outside the limits, and 99 is the
// highest value the spinner reaches. The names become test names, so they must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralDlgRefuses,
    ::testing::Values(
        RefusedCase{"FortyOnePositions", "41", "7", "Please enter an integer between 0 and 40."},
        RefusedCase{"NinetyNinePositions", "99", "7", "Please enter an integer between 0 and 40."},
        RefusedCase{"PositionsNotANumber", "four", "7", "Please enter an integer."},
        RefusedCase{"MaxSetScoreZero", "4", "0", "Please enter an integer between 1 and 9."},
        RefusedCase{"MaxSetScoreTen", "4", "10", "Please enter an integer between 1 and 9."},
        RefusedCase{"MaxSetScoreEmpty", "4", "", "Please enter an integer."}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(GeneralDlg, SpinnersRunToTheirOwnEnds) {
    CZelTenGeneralDlg dlg(&m_changes);
    dlg.show();
    SpinEdit* num = dlg.NumDsplyPositionsEdit();
    num->SetValue(98);
    // 98 + 5 stops at 99 and does not wrap. The arrows can thus reach values above 40, which OK
    // refuses.
    num->stepBy(5);
    EXPECT_EQ(num->Text(), "99") << "the spinner itself goes up to 99";
    SpinEdit* max = dlg.MaxSetScoreEdit();
    max->SetValue(9);
    max->stepBy(1);
    EXPECT_EQ(max->Text(), "9");
    max->SetValue(1);
    max->stepBy(-1);
    EXPECT_EQ(max->Text(), "1");
    EXPECT_EQ(dlg.HomeIndicatorEdit()->maxLength(), 1);
    EXPECT_EQ(UnnamedControls(&dlg), std::vector<std::string>{});
}

TEST_F(GeneralDlg, LoweringAndRaisingTheNumberOfPositions) {
    AddDsplyPositions({{1, true}, {2, true}, {3, true}, {4, true}});
    {
        CZelTenGeneralDlg dlg(&m_changes);
        dlg.show();
        // Going from 4 to 2 drops positions from the end, so controllers 1 and 2 must be the ones
        // left.
        dlg.NumDsplyPositionsEdit()->SetValue(2);
        dlg.HomeTeamNameEdit()->setText("");  // empty names and indicators are accepted
        dlg.HomeIndicatorEdit()->setText("");
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    ASSERT_EQ(m_config.GetNumDsplyPositions(), 2);
    EXPECT_EQ(Dp(0).GetController(), 1);
    EXPECT_EQ(Dp(1).GetController(), 2);
    EXPECT_EQ(m_config.GetHomeTeamName(), "");
    EXPECT_EQ(m_config.GetHomeIndicator(), "");
    EXPECT_EQ(FromFile().GetNumDsplyPositions(), 2);
    {
        // A second dialog, built after the first commit, starts from two positions with empty
        // names.
        CZelTenGeneralDlg dlg(&m_changes);
        dlg.show();
        dlg.NumDsplyPositionsEdit()->SetValue(4);
        // The button ids are the configuration's own constants, so the id clicked is the value
        // expected after OK.
        dlg.ScoringSystemGroup()->button(kScoringCollegiate)->click();
        dlg.ControllerTypeGroup()->button(kControllerBrenmoor)->click();
        dlg.accept();
    }
    ASSERT_EQ(m_config.GetNumDsplyPositions(), 4);
    EXPECT_EQ(Dp(1).GetController(), 2);
    // Positions raised back from 2 to 4 are new ones, with controller 0 and disabled; the dropped
    // controllers 3 and 4 do not return.
    EXPECT_EQ(Dp(2).GetController(), 0);
    EXPECT_FALSE(Dp(3).GetEnabled());
    EXPECT_EQ(m_config.GetScoringSystem(), kScoringCollegiate);
    EXPECT_EQ(m_config.GetControllerType(), kControllerBrenmoor);
    const CZelTenConfiguration file = FromFile();
    EXPECT_EQ(file.GetNumDsplyPositions(), 4);
    EXPECT_EQ(file.GetScoringSystem(), kScoringCollegiate);
}

// A change that changes nothing is no change: no save, no port touched.
TEST_F(GeneralDlg, OkWithoutChangesChangesNothingAndTheInputsRunOn) {
    AddDsplyPositions({{1, true}});
    AddInput(kInputSwitch, 1, 1);
    OpenAll();
    CZelTenPortInput* input = m_config.GetInputPtr(0);
    // The count before the dialog is the reference, so saves made during set-up do not matter.
    const auto saves = m_config.GetSaveCount();
    const PortCounts counts(m_ports);
    CZelTenGeneralDlg dlg(&m_changes);
    dlg.show();
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetCommitResult().outcome, ChangeResult::EOutcome::kNothingChanged);
    // Both waits come before the checks: a close or a save still under way would otherwise be
    // missed and the test would pass too early.
    m_ports.WaitUntilSettled();
    m_config.WaitForCommits();
    EXPECT_EQ(m_config.GetSaveCount(), saves);
    EXPECT_EQ(counts.Closes(), 0u);
    EXPECT_EQ(m_config.GetInputPtr(0), input) << "the record stays where its thread looks";
    EXPECT_TRUE(input->IsOpen());
}

TEST_F(GeneralDlg, CancelAsksAndYesDiscardsEveryChange) {
    AddDsplyPositions({{1, true}, {2, true}});
    CZelTenGeneralDlg dlg(&m_changes);
    dlg.show();
    dlg.HomeTeamNameEdit()->setText("Westfield");
    dlg.NumDsplyPositionsEdit()->SetValue(1);

    // First round: No has to lead back to the open dialog with its edits, which the second round
    // then discards.
    CBoxSeen no;
    AnswerBox(QMessageBox::No, &no);
    dlg.reject();
    EXPECT_EQ(no.strText.toStdString(),
              "Any changes made to the general options will be lost.\n\n\tAre you sure?");
    EXPECT_EQ(no.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(no.defaultButton, QMessageBox::No);
    EXPECT_EQ(no.icon, QMessageBox::NoIcon);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.HomeTeamNameEdit()->text(), "Westfield") << "No keeps the edits";

    CBoxSeen yes;
    AnswerBox(QMessageBox::Yes, &yes);
    dlg.reject();
    EXPECT_TRUE(yes.bShown);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(m_config.GetHomeTeamName(), "Home");
    EXPECT_EQ(m_config.GetNumDsplyPositions(), 2);
    EXPECT_EQ(m_config.GetSaveCount(), 0u);
    // Nothing was saved at any point in this test, so the file must not even have been created.
    EXPECT_FALSE(std::filesystem::exists(m_config.GetFilePath()));
}

TEST_F(GeneralDlg, CourtFramesSentWhileOpenSurviveOkThatLowersThePositions) {
    m_config.SetControllerType(kControllerBrenmoor);
    AddDsplyPositions({{1, true}, {2, true}, {3, true}, {4, true}});
    PtyPair& line = AddInput(kInputSwitch, 1, 4);
    OpenAll();

    // The dialog opens before the frames are sent, so the scores it started from are out of date
    // by the time of OK. Committing must apply the edited options to the current positions and not
    // write the old scores back.
    CZelTenGeneralDlg dlg(&m_changes);
    dlg.show();
    dlg.NumDsplyPositionsEdit()->SetValue(2);
    dlg.HomeTeamNameEdit()->setText("Westfield");

    // Controller 1: home 15, 30; controller 2: visitor 15; controller 4: home 15 (its position
    // goes with the new number).
    for (int sw : {Sw(0, 3), Sw(0, 3), Sw(1, 4), Sw(3, 3)}) ASSERT_TRUE(line.Send(SwitchFrame(sw)));
    // The frames arrive outside this thread, so the test waits for their effect. Home 30 on the
    // first position needs both of its frames, so the three conditions together cover all four
    // frames sent.
    ASSERT_TRUE(WaitUntil([&] {
        return Dp(0).GetHomeGame() == 30 && Dp(1).GetVisitorGame() == 15 &&
               Dp(3).GetHomeGame() == 15;
    }));
    m_config.SetHomeTeamScore(4);  // as a console's team-score frame would

    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(m_config.GetNumDsplyPositions(), 2);
    EXPECT_EQ(Dp(0).GetHomeGame(), 30);
    EXPECT_EQ(Dp(1).GetVisitorGame(), 15);
    EXPECT_EQ(m_config.GetHomeTeamScore(), 4);
    EXPECT_EQ(m_config.GetHomeTeamName(), "Westfield");
    const CZelTenConfiguration file = FromFile();
    EXPECT_EQ(file.GetDsplyPosition(0).GetHomeGame(), 30);
    EXPECT_EQ(file.GetDsplyPosition(1).GetVisitorGame(), 15);

    // The input runs again after OK.
    ASSERT_TRUE(line.Send(SwitchFrame(Sw(0, 3))));
    // 30 goes to 40, so the input is receiving again and counts on from the score kept through OK.
    EXPECT_TRUE(WaitUntil([&] { return Dp(0).GetHomeGame() == 40; }));
}

TEST_F(GeneralDlg, KeyboardEscAsksAndEnterCommits) {
    AddDsplyPositions({{1, true}});
    CZelTenGeneralDlg dlg(&m_changes);
    dlg.show();
    EXPECT_EQ(ShortcutLabelsWithoutField(&dlg), std::vector<std::string>{});
    CBoxSeen esc;
    // Answered with No, so the same dialog stays open for the Enter half of the test.
    AnswerBox(QMessageBox::No, &esc);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &escape);
    EXPECT_TRUE(esc.strText.startsWith("Any changes made to the general options will be lost."));
    EXPECT_TRUE(dlg.isVisible());

    dlg.VisitorTeamNameEdit()->setText("Eastbrook");
    dlg.VisitorTeamNameEdit()->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes to the edit field, as when typing. QLineEdit passes Return on to its parent,
    // and QDialog then presses its default button.
    QApplication::sendEvent(dlg.VisitorTeamNameEdit(), &enter);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_config.GetVisitorTeamName(), "Eastbrook");
}
