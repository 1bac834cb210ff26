// The Inputs list and Configure Input: the conflict check in its order (port lines, the one
// overlap line, the Kestrix rule, first above last), the edit, add and removal paths with their
// messages, Cancel, and Monitor on the live input.
#include "ui/inputs_dlg.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLineEdit>

#include "config/configuration.h"
#include "ports/port_supervisor.h"
#include "ui/accessible_check.h"
#include "ui/list_ctrl.h"
#include "ui/modal_answer.h"
#include "ui/port_config_dlg.h"
#include "ui/spin_edit.h"

namespace {

// Name and number are set independently, so a case can pair a known number with a different name.
// The remaining settings keep their defaults.
PortSettings Serial(const std::string& name, int number) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = number;
    s.strName = name;
    return s;
}

// The court range includes both ends: 5 to 8 serves four courts, 9 to 9 one. Nothing is checked
// here, so a case can build a reversed range such as 5 to 4.
CZelTenPortInput Input(const std::string& name, int number, int first, int last,
                       int type = kInputSwitch) {
    CZelTenPortInput in;
    in.SetSettings(Serial(name, number));
    in.SetFirstController(first);
    in.SetLastController(last);
    in.SetInputType(type);
    return in;
}

// Callers start the message with this text, and ValidateInput appends one line for each conflict.
const char kHead[] = "The input conflicts for the following reason(s):\n";

struct ValidateCase {
    const char* what;
    CZelTenPortInput input;
    // Index of the input left out of the comparison, which is the row being edited; -1 compares
    // with every input, as for a new one.
    int nSkip;
    int nConflicts;
    const char* lines;  // after the head
};
void PrintTo(const ValidateCase& c, std::ostream* os) { *os << c.what; }

// No shared fixture is needed, since the test body builds a fresh configuration for each case.
class InputsValidate : public ::testing::TestWithParam<ValidateCase> {};

}  // namespace

TEST_P(InputsValidate, CountsAndListsTheConflictsInOrder) {
    const ValidateCase& c = GetParam();
    CZelTenConfiguration live;
    // Index -1 appends, so these two become inputs 0 and 1, and a case's nSkip refers to that
    // order.
    live.SetInput(-1, Input("/dev/ttyS1", 1, 1, 4));
    live.SetInput(-1, Input("/dev/ttyS2", 2, 5, 8));
    CZelTenPortOutput out;
    out.SetSettings(Serial("/dev/ttyS9", 9));
    live.SetOutput(-1, out);
    // The supervisor, the service and the dialog are built on live, so live is declared first and
    // destroyed last.
    PortSupervisor ports(live);
    ChangeService changes(live, ports);
    CZelTenInputsDlg dlg(&changes);
    QString msg = kHead;
    // The dialog is not shown: ValidateInput compares with the inputs and outputs the dialog took
    // from live and needs no window.
    EXPECT_EQ(dlg.ValidateInput(c.input, msg, c.nSkip), c.nConflicts);
    EXPECT_EQ(msg.toStdString(), std::string(kHead) + c.lines);
}

// The first case would clash with itself in name, number and courts if index 1 were not skipped.
// Courts 3 to 6 meet both 1 to 4 and 5 to 8, yet give one overlap line, after the two port lines.
// The same number under another name still counts as a conflict. In the last case court 4 is
// already taken by 1 to 4, but first above last (4 to 2) leaves the overlap untested, so the count
// is 3: output port, Kestrix rule, reversed range.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputsValidate,
    ::testing::Values(
        ValidateCase{"EditUnchangedSkipsItself", Input("/dev/ttyS2", 2, 5, 8), 1, 0, ""},
        ValidateCase{"SamePortAsAnotherInput", Input("/dev/ttyS1", 1, 20, 20), -1, 2,
                     "\n\tPort name\n\tPort number"},
        ValidateCase{"SameKindAndNumberOtherName", Input("/dev/serial/by-id/x", 1, 20, 20), -1, 1,
                     "\n\tPort number"},
        ValidateCase{"OverlapsTwoCountedOnceAfterPortLines", Input("/dev/ttyS2", 2, 3, 6), -1, 3,
                     "\n\tPort name\n\tPort number\n\tCourt numbers overlap other port's court "
                     "numbers"},
        ValidateCase{"OverlapAlone", Input("/dev/ttyS3", 3, 3, 6), -1, 1,
                     "\n\tCourt numbers overlap other port's court numbers"},
        ValidateCase{"OnAnOutputsPort", Input("/dev/ttyS9", 9, 30, 30), -1, 1,
                     "\n\t Same port as an output."},
        ValidateCase{"KestrixServesOneCourt", Input("/dev/ttyS3", 3, 12, 13, kInputKestrix), -1, 1,
                     "\n\tKestrix inputs only receive from one court"},
        ValidateCase{"Hx700ServesSeveral", Input("/dev/ttyS3", 3, 12, 13, kInputHx700), -1, 0, ""},
        ValidateCase{"FirstAboveLastNoOverlapTested", Input("/dev/ttyS3", 3, 5, 4), -1, 1,
                     "\n\tFirst court larger than last court"},
        ValidateCase{"EverythingAtOnce", Input("/dev/ttyS9", 9, 4, 2, kInputKestrix), -1, 3,
                     "\n\t Same port as an output.\n\tKestrix inputs only receive from one "
                     "court\n\tFirst court larger than last court"}),
    [](const auto& info) { return std::string(info.param.what); });

namespace {

// Three live inputs on courts 1 to 4, 5 to 8 and 9, in rows 0 to 2, with a data folder of their
// own so that a commit can write its file. The dialogs edit a working copy; m_live changes only
// through OK.
class InputsDlg : public ::testing::Test {
  protected:
    void SetUp() override {
        m_live.SetErrorSink([](const std::string&) {});
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        m_dir = std::filesystem::temp_directory_path() /
                ("zelten-inputsdlg-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        m_live.SetDataDirectory(m_dir);
        m_live.SetInput(-1, Input("/dev/ttyS1", 1, 1, 4));
        m_live.SetInput(-1, Input("/dev/ttyS2", 2, 5, 8));
        m_live.SetInput(-1, Input("/dev/ttyS3", 3, 9, 9));
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
    CZelTenConfiguration m_live;
    // Member order matters: m_live has to exist before the supervisor built on it, and both before
    // m_changes.
    PortSupervisor m_ports{m_live};
    ChangeService m_changes{m_live, m_ports};
};

}  // namespace

TEST_F(InputsDlg, ListShowsEveryInput) {
    // Added before the dialog is constructed, because the list is filled from the inputs present
    // at that time.
    m_live.SetInput(-1, Input("/dev/ttyS4", 4, 10, 10, kInputHx700));
    CZelTenInputsDlg dlg(&m_changes);
    CZelTenListCtrl* list = dlg.List();
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItemText(3, 1), "4");
    // 9600 8N1 are the default line settings, which Serial() leaves as they are.
    EXPECT_EQ(list->GetItemText(3, 2), "/dev/ttyS4 9600 8N1");
    EXPECT_EQ(list->GetItemText(3, 3), "10");
    EXPECT_EQ(list->GetItemText(3, 4), "10");
    EXPECT_EQ(list->GetItemText(3, 5), "HX 700");
    EXPECT_EQ(list->GetItemText(0, 5), "Switch");
    dlg.show();
    EXPECT_EQ(UnnamedControls(&dlg), std::vector<std::string>{});
    EXPECT_EQ(ShortcutLabelsWithoutField(&dlg), std::vector<std::string>{});
}

TEST_F(InputsDlg, NoSelectionMessages) {
    CZelTenInputsDlg dlg(&m_changes);
    dlg.show();
    // The three handlers share one rule: with no row selected they show a message and do nothing
    // else. Pairing each with its text lets one loop check them all.
    const std::pair<void (CZelTenInputsDlg::*)(), const char*> cases[] = {
        {&CZelTenInputsDlg::OnEdit, "Please select an input to edit."},
        {&CZelTenInputsDlg::OnRemove, "Please select an input to remove."},
        {&CZelTenInputsDlg::OnMonitor, "Please select an input to monitor."}};
    for (const auto& [handler, text] : cases) {
        CBoxSeen seen;
        // Each arranged answer serves one box, so a new one is set up for every handler.
        AnswerBox(QMessageBox::Ok, &seen);
        (dlg.*handler)();
        EXPECT_EQ(seen.strText.toStdString(), text);
        EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    }
}

TEST_F(InputsDlg, EditThatFailsTheCheckLeavesTheInputAndSays) {
    CZelTenInputsDlg dlg(&m_changes);
    dlg.show();
    dlg.List()->SelectItem(2);
    CBoxSeen seen;
    // The callback is registered before OnEdit(), which opens Configure Input and returns only
    // once that dialog is closed. For the same reason the answer to the conflict box is arranged
    // before d->accept().
    WhenShown<CZelTenInputDlg>([&](CZelTenInputDlg* d) {
        // Courts 3 to 4 lie inside input 0's range of 1 to 4, and being two courts they also break
        // the Kestrix rule, so both lines are expected, the overlap first.
        d->FirstEdit()->SetValue(3);
        d->LastEdit()->SetValue(4);
        d->TypeGroup()->button(kInputKestrix)->click();
        AnswerBox(QMessageBox::Ok, &seen);
        d->accept();
    });
    dlg.OnEdit();
    EXPECT_EQ(seen.strText.toStdString(),
              std::string(kHead) +
                  "\n\tCourt numbers overlap other port's court numbers"
                  "\n\tKestrix inputs only receive from one court\n\n\tInput not changed.");
    // The working copy and the list row still say 9, so the refused edit was not stored even for a
    // moment that a later OK could commit.
    EXPECT_EQ(dlg.WorkingCopy().GetInput(2).GetFirstController(), 9);
    EXPECT_EQ(dlg.List()->GetItemText(2, 3), "9");
}

TEST_F(InputsDlg, RefusedControllerNumberKeepsConfigureInputOpen) {
    // Configure Input is tested by itself here, writing directly to this local input without the
    // list dialog or its conflict check.
    CZelTenPortInput input = Input("/dev/ttyS7", 7, 2, 2);
    CZelTenInputDlg dlg(&input);
    dlg.show();
    // 0 and 100 are the values next to the range 1 to 99, and "x" is no number at all.
    for (const char* text : {"0", "100", "x"}) {
        dlg.LastEdit()->SetText(text);
        CBoxSeen seen;
        AnswerBox(QMessageBox::Ok, &seen);
        dlg.accept();
        EXPECT_TRUE(seen.bShown) << text;
        EXPECT_TRUE(dlg.isVisible()) << text;
    }
    // A refused OK must leave the caller's input as it was.
    EXPECT_EQ(input.GetLastController(), 2);
    // The spinners wrap.
    dlg.LastEdit()->SetValue(99);
    // 99 + 1 goes round to 1, unlike the spinners in General Options, which stop at their ends.
    dlg.LastEdit()->stepBy(1);
    EXPECT_EQ(dlg.LastEdit()->Text(), "1");
}

TEST_F(InputsDlg, AddChecksThenAppendsAndEmptyPortIsRefused) {
    CZelTenInputsDlg dlg(&m_changes);
    dlg.show();
    // No port chosen.
    CBoxSeen noPort;
    // Accepting at once leaves the port empty; the box must appear and no input may be added.
    WhenShown<CZelTenInputDlg>([&](CZelTenInputDlg* d) {
        AnswerBox(QMessageBox::Ok, &noPort);
        d->accept();
    });
    dlg.OnAdd();
    EXPECT_EQ(noPort.strText, "No port entered.");
    EXPECT_EQ(dlg.WorkingCopy().GetNumInputs(), 3);

    // A port through the port dialog; a clash is refused with "Input not added.".
    auto addOn = [&](const char* device, int first, CBoxSeen* seen) {
        // Captured by value, so the nested callbacks carry their own copies of the device, the
        // court and the seen pointer.
        WhenShown<CZelTenInputDlg>([=](CZelTenInputDlg* d) {
            // Registered before OnEditPort(), since the port dialog opens inside that call.
            WhenShown<CQxCommDlgPortCfg>([=](CQxCommDlgPortCfg* p) {
                for (QLineEdit* e : p->findChildren<QLineEdit*>())
                    if (e->accessibleName() == "Device:") e->setText(device);
                p->accept();
            });
            d->OnEditPort();
            // First and last are the same court. 20 lies outside all the fixture's ranges, so only
            // the port can cause a conflict.
            d->FirstEdit()->SetValue(first);
            d->LastEdit()->SetValue(first);
            // A null seen means that no box is expected and no answer is arranged.
            if (seen) AnswerBox(QMessageBox::Ok, seen);
            d->accept();
        });
        dlg.OnAdd();
    };
    CBoxSeen clash;
    addOn("/dev/ttyS1", 20, &clash);
    // Only the name is reported: the settings coming from the port dialog do not match the port
    // number Serial() gave input 0 by hand.
    EXPECT_EQ(clash.strText.toStdString(),
              std::string(kHead) + "\n\tPort name\n\nInput not added.");
    EXPECT_EQ(dlg.WorkingCopy().GetNumInputs(), 3);
    // Court 20 again, on another device: it is accepted because the refused attempt left nothing
    // behind to overlap with.
    addOn("/dev/zelten-test-court-box", 20, nullptr);
    ASSERT_EQ(dlg.WorkingCopy().GetNumInputs(), 4);
    EXPECT_EQ(dlg.WorkingCopy().GetInput(3).GetName(), "/dev/zelten-test-court-box");
    EXPECT_EQ(dlg.List()->GetItemCount(), 4);
    EXPECT_EQ(m_live.GetNumInputs(), 3) << "nothing reaches the live configuration before OK";
}

TEST_F(InputsDlg, ClearingThePortOffersTheRemovalOfThatRow) {
    CZelTenInputsDlg dlg(&m_changes);
    dlg.show();
    dlg.List()->SelectItem(2);
    // No comes first and must keep the row, so that the second round can remove the same one with
    // Yes.
    for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        CBoxSeen question;
        WhenShown<CZelTenInputDlg>([&](CZelTenInputDlg* d) {
            // No accept() follows the click: Clear Port itself ends the port dialog, and
            // OnEditPort() then returns with an empty port.
            WhenShown<CQxCommDlgPortCfg>([](CQxCommDlgPortCfg* p) {
                for (QPushButton* b : p->findChildren<QPushButton*>())
                    if (b->accessibleName() == "Clear Port") b->click();
            });
            d->OnEditPort();
            EXPECT_EQ(d->PortEdit()->text(), "");
            AnswerBox(answer, &question);
            d->accept();
        });
        dlg.OnEdit();
        // The question counts inputs from 1, so row 2 is #3, and it names the port the input had
        // before it was cleared.
        EXPECT_EQ(question.strText.toStdString(),
                  "You are about to remove input #3:  /dev/ttyS3\n\n\tAre you sure?");
        EXPECT_EQ(question.defaultButton, QMessageBox::No);
        if (answer == QMessageBox::No) {
            EXPECT_EQ(dlg.WorkingCopy().GetNumInputs(), 3);
            EXPECT_EQ(dlg.WorkingCopy().GetInput(2).GetName(), "/dev/ttyS3") << "not changed";
            // Selected again so that the second OnEdit() has a row to work on.
            dlg.List()->SelectItem(2);
        }
    }
    EXPECT_EQ(dlg.WorkingCopy().GetNumInputs(), 2);
}

TEST_F(InputsDlg, CancelYesDiscardsAndOkCommits) {
    {
        // The same removal is done twice, first cancelled and then accepted, each in its own
        // dialog. The second one must start from all three inputs again.
        CZelTenInputsDlg dlg(&m_changes);
        dlg.show();
        dlg.List()->SelectItem(0);
        CBoxSeen remove;
        AnswerBox(QMessageBox::Yes, &remove);
        dlg.OnRemove();
        ASSERT_EQ(dlg.WorkingCopy().GetNumInputs(), 2);
        CBoxSeen cancel;
        AnswerBox(QMessageBox::Yes, &cancel);
        dlg.reject();
        EXPECT_EQ(cancel.strText.toStdString(),
                  "Any changes made to the inputs list will be lost.\n\n\tAre you sure?");
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    // The removal existed only in the discarded working copy, and as nothing was committed there
    // is no file either.
    EXPECT_EQ(m_live.GetNumInputs(), 3);
    EXPECT_FALSE(std::filesystem::exists(m_live.GetFilePath()));
    {
        CZelTenInputsDlg dlg(&m_changes);
        dlg.show();
        dlg.List()->SelectItem(0);
        CBoxSeen remove;
        AnswerBox(QMessageBox::Yes, &remove);
        dlg.OnRemove();
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    ASSERT_EQ(m_live.GetNumInputs(), 2);
    // With input 0 gone the others move up, so index 0 is now the former input 1.
    EXPECT_EQ(m_live.GetInput(0).GetName(), "/dev/ttyS2");
    m_live.WaitForCommits();  // the commit thread writes the file
    EXPECT_TRUE(std::filesystem::exists(m_live.GetFilePath()));
}

TEST_F(InputsDlg, MonitorShowsTheLiveInputAtThatIndex) {
    std::vector<const CQxCommPort*> shown;
    // The viewer is shared by all ports. This one records which port it was asked to show, so the
    // test can compare addresses.
    CQxCommPort::SetMonitorViewer([&](CQxCommPort& port, int) { shown.push_back(&port); });
    CZelTenInputsDlg dlg(&m_changes);
    dlg.show();
    // Row 1 removed in the dialog: row 1 now shows the third input, but the monitor is the
    // live input 1 until OK.
    dlg.List()->SelectItem(0);
    CBoxSeen remove;
    AnswerBox(QMessageBox::Yes, &remove);
    dlg.OnRemove();
    dlg.List()->SelectItem(1);
    dlg.OnMonitor();
    ASSERT_EQ(shown.size(), 1u);
    // The row selected shows /dev/ttyS3 by now, but the port shown must be the live input at index
    // 1, still /dev/ttyS2.
    EXPECT_EQ(shown[0], m_live.GetInputPtr(1));
    // The viewer refers to the local vector, so it must be removed before that goes out of scope.
    CQxCommPort::SetMonitorViewer(nullptr);
}
