// The Outputs list and Configure Output: the conflict check, the size radios that only the
// standard direct type enables, the Monitor paths (traffic monitor of an RTD output, the driver
// log for the direct ones), its own OK with the port-handling messages, and court frames sent
// while Configure Output is open surviving that OK.
#include "ui/outputs_dlg.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>

#include "inputs/input_line.h"
#include "outputs/recording_mdp.h"
#include "ui/accessible_check.h"
#include "ui/list_ctrl.h"
#include "ui/modal_answer.h"
#include "ui/port_config_dlg.h"

namespace {

// Sets only kind, number and name; the rest keeps the PortSettings defaults.
// ListAndNoSelectionMessages relies on that when it expects "/dev/ttyS2 9600 8N1" for an output
// made here.
PortSettings Serial(const std::string& name, int number) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = number;
    s.strName = name;
    return s;
}

// Number, name and type are chosen independently, so a case can clash in one of them and differ in
// the others.
CZelTenPortOutput Output(const std::string& name, int number, int type) {
    CZelTenPortOutput out;
    out.SetSettings(Serial(name, number));
    out.SetOutputType(type);
    return out;
}

// The start of the conflict message. ValidateOutput is handed this text and appends one "\n\t"
// line for each reason, so the expected message is this heading plus the lines of the case.
const char kHead[] = "The output conflicts for the following reason(s):\n";
const char kPortHandling[] =
    "ZelTennis is about to perform some port handling tasks.\nThis could take several seconds.  "
    "You will be notified when this is complete.\n(The program will be unresponsive until port "
    "handling is complete.)\n\n\t\t          Continue?";

class OutputsDlg : public InputLineFixture {
  protected:
    void SetUp() override {
        InputLineFixture::SetUp();
        // Comes after the base SetUp and before any test opens a port, so that the driver calls of
        // the tests end up in m_mdp.Calls().
        m_config.SetDriverLibrary(&m_mdp);
    }
    RecordingMdp m_mdp;
    // Built on the fixture's live configuration and ports. The dialogs get this service, edit a
    // working copy and change m_config through it on OK.
    ChangeService m_changes{m_config, m_ports};
};

}  // namespace

// nSkip is the index of the output that is left out of the comparison, -1 for none; nCount is the
// number of reasons. Output 2 checked against itself with nSkip 1 has no conflict, but the same
// name and number with -1 give two reasons, although the type differs. Against an input there is
// one reason, and the "/dev/other" case shows that the number alone is enough for it.
TEST_F(OutputsDlg, ValidateOutputAgainstOtherOutputsAndEveryInput) {
    m_config.SetOutput(-1, Output("/dev/ttyS1", 1, kOutputRtd));
    m_config.SetOutput(-1, Output("/dev/ttyS2", 2, kOutputMdpStandard));
    CZelTenPortInput in;
    in.SetSettings(Serial("/dev/ttyS5", 5));
    m_config.SetInput(-1, in);
    CZelTenOutputsDlg dlg(&m_changes);
    struct Case {
        CZelTenPortOutput output;
        int nSkip;
        int nCount;
        const char* lines;
    };
    const Case cases[] = {
        {Output("/dev/ttyS2", 2, kOutputMdpStandard), 1, 0, ""},  // output 2 unchanged
        {Output("/dev/ttyS2", 2, kOutputRtd), -1, 2, "\n\tPort name\n\tPort number"},
        {Output("/dev/ttyS5", 5, kOutputRtd), -1, 1, "\n\t Same port as an input."},
        {Output("/dev/other", 5, kOutputRtd), 0, 1, "\n\t Same port as an input."},
    };
    for (const Case& c : cases) {
        // Starts afresh for each case, because ValidateOutput appends to the text it is given.
        QString msg = kHead;
        EXPECT_EQ(dlg.ValidateOutput(c.output, msg, c.nSkip), c.nCount) << c.lines;
        EXPECT_EQ(msg.toStdString(), std::string(kHead) + c.lines);
    }
}

TEST_F(OutputsDlg, SizeRadiosFollowTheDirectStandardType) {
    struct Case {
        int startType;
        bool enabledAtStart;
    };
    // Only the standard direct type starts with the size radios enabled; the other three types
    // start with them disabled.
    for (const Case c : {Case{kOutputRtd, false}, Case{kOutputMdpStandard, true},
                         Case{kOutputMdpBrenmoor, false}, Case{kOutputMdpZorrin, false}}) {
        CZelTenPortOutput out = Output("/dev/ttyS1", 1, c.startType);
        // Size 1 stands for the 32 radio. The check on Team32 below holds for each start type, so
        // the stored size is shown even where the radios are disabled.
        out.SetTeamTNMCSize(1);
        CZelTenOutputDlg dlg(&out);
        dlg.show();
        EXPECT_EQ(dlg.Team48()->isEnabled(), c.enabledAtStart) << c.startType;
        EXPECT_EQ(dlg.Player32()->isEnabled(), c.enabledAtStart) << c.startType;
        EXPECT_TRUE(dlg.Team32()->isChecked());
        // The ids in the button group are the output types, so a type constant finds its radio
        // directly.
        dlg.TypeGroup()->button(kOutputMdpStandard)->click();
        EXPECT_TRUE(dlg.Team48()->isEnabled() && dlg.Team32()->isEnabled() &&
                    dlg.Player48()->isEnabled() && dlg.Player32()->isEnabled());
        // Has to come while the standard type is selected: click() does nothing on a disabled
        // button, and the loop below disables the radios. The choice must survive those type
        // changes and is read back as player size 1 after OK.
        dlg.Player32()->click();
        // Zorrin comes last, so it is the type expected after accept(), whatever type the case
        // started with.
        for (int other : {kOutputRtd, kOutputMdpBrenmoor, kOutputMdpZorrin}) {
            dlg.TypeGroup()->button(other)->click();
            // The negated "or" fails as soon as one of the four radios is still enabled, while the
            // check above needs all four enabled.
            EXPECT_FALSE(dlg.Team48()->isEnabled() || dlg.Team32()->isEnabled() ||
                         dlg.Player48()->isEnabled() || dlg.Player32()->isEnabled())
                << other;
        }
        EXPECT_EQ(UnnamedControls(&dlg), std::vector<std::string>{});
        EXPECT_EQ(ShortcutLabelsWithoutField(&dlg), std::vector<std::string>{});
        dlg.accept();
        // The sizes are stored whatever the type.
        EXPECT_EQ(out.GetOutputType(), kOutputMdpZorrin);
        EXPECT_EQ(out.GetPlayerTNMCSize(), 1);
        EXPECT_EQ(out.GetTeamTNMCSize(), 1);
    }
}

TEST_F(OutputsDlg, ListAndNoSelectionMessages) {
    m_config.SetOutput(-1, Output("/dev/ttyS1", 1, kOutputRtd));
    m_config.SetOutput(-1, Output("/dev/ttyS2", 2, kOutputMdpBrenmoor));
    // A raw type number instead of one of the constants; its row is expected to read "MDP-Zorrin".
    m_config.SetOutput(-1, Output("/dev/ttyS3", 3, 7));
    CZelTenOutputsDlg dlg(&m_changes);
    dlg.show();
    // Column 3 holds the type as text and column 2 the port description with its line settings.
    EXPECT_EQ(dlg.List()->GetItemText(0, 3), "RTD");
    EXPECT_EQ(dlg.List()->GetItemText(1, 3), "MDP-Brenmoor (Outdoor)");
    EXPECT_EQ(dlg.List()->GetItemText(2, 3), "MDP-Zorrin");
    EXPECT_EQ(dlg.List()->GetItemText(1, 2), "/dev/ttyS2 9600 8N1");
    // Pointers to members let the three handlers share one check. No row has been selected since
    // the dialog was shown, which is what makes each of them answer with its message.
    const std::pair<void (CZelTenOutputsDlg::*)(), const char*> cases[] = {
        {&CZelTenOutputsDlg::OnEdit, "Please select an output to edit."},
        {&CZelTenOutputsDlg::OnRemove, "Please select an output to remove."},
        {&CZelTenOutputsDlg::OnMonitor, "Please select an output to monitor."}};
    for (const auto& [handler, text] : cases) {
        CBoxSeen seen;
        // Armed before the handler runs, because the handler does not return until its message box
        // is closed.
        AnswerBox(QMessageBox::Ok, &seen);
        (dlg.*handler)();
        EXPECT_EQ(seen.strText.toStdString(), text);
    }
    EXPECT_EQ(UnnamedControls(&dlg), std::vector<std::string>{});
    EXPECT_EQ(ShortcutLabelsWithoutField(&dlg), std::vector<std::string>{});
}

TEST_F(OutputsDlg, ClearingThePortOffersTheRemovalOfThatRow) {
    for (int i = 1; i <= 3; ++i)
        m_config.SetOutput(-1, Output("/dev/ttyS" + std::to_string(i), i, kOutputRtd));
    CZelTenOutputsDlg dlg(&m_changes);
    dlg.show();
    // Rows count from 0 and the question counts from 1: row 2 is "output #3", which is /dev/ttyS3.
    dlg.List()->SelectItem(2);
    CBoxSeen question;
    // Three windows in a chain. OnEdit() opens Configure Output, whose watch arms another one for
    // the port dialog and then calls OnEditPort(), which blocks until Clear Port has ended that
    // dialog. The watch for the question is armed before accept(), so it is already running when
    // the removal question opens.
    WhenShown<CZelTenOutputDlg>([&](CZelTenOutputDlg* d) {
        WhenShown<CQxCommDlgPortCfg>([](CQxCommDlgPortCfg* p) {
            for (QPushButton* b : p->findChildren<QPushButton*>())
                if (b->accessibleName() == "Clear Port") b->click();
        });
        d->OnEditPort();
        AnswerBox(QMessageBox::Yes, &question);
        d->accept();
    });
    dlg.OnEdit();
    EXPECT_EQ(question.strText.toStdString(),
              "You are about to remove output #3:  /dev/ttyS3\n\n\tAre you sure?");
    // The row is gone from the working copy only; this test never accepts the list dialog itself.
    EXPECT_EQ(dlg.WorkingCopy().GetNumOutputs(), 2);
}

TEST_F(OutputsDlg, MonitorOfADirectOutputStartsTheDriverLogForEveryDirectOutput) {
    // The numbers 11 to 14 differ from the rows and the device names, so the recorded calls tell
    // exactly which output each one was for.
    m_config.SetOutput(-1, Output("/dev/ttyS1", 11, kOutputRtd));
    m_config.SetOutput(-1, Output("/dev/ttyS2", 12, kOutputMdpZorrin));
    m_config.SetOutput(-1, Output("/dev/ttyS3", 13, kOutputMdpStandard));
    m_config.SetOutput(-1, Output("/dev/ttyS4", 14, kOutputMdpBrenmoor));
    CZelTenOutputsDlg dlg(&m_changes);
    dlg.show();
    dlg.List()->SelectItem(1);
    CBoxSeen no;
    // No goes first, while the recorder is still empty, to show that a refusal makes no driver
    // call at all.
    AnswerBox(QMessageBox::No, &no);
    dlg.OnMonitor();
    EXPECT_EQ(no.strText.toStdString(),
              "MDP outputs cannot be monitored except through a log file.\n\nWould you like to "
              "enable the MDP logging?  (This should only be done for diagnostic purposes.)");
    EXPECT_EQ(no.icon, QMessageBox::Information);
    EXPECT_EQ(no.defaultButton, QMessageBox::Yes);
    EXPECT_TRUE(m_mdp.Calls().empty());

    CBoxSeen yes;
    // Only row 1 (port 12) is selected, yet Yes turns on the buffer dump for ports 12, 13 and 14
    // in list order. The log is created once, ahead of them, and the RTD output on port 11 gets no
    // call.
    AnswerBox(QMessageBox::Yes, &yes);
    dlg.OnMonitor();
    std::vector<std::string> calls;
    for (const MdpCall& c : m_mdp.Calls()) calls.push_back(c.Head() + "@" + std::to_string(c.port));
    EXPECT_EQ(calls, (std::vector<std::string>{"CreateLog 1@0", "DumpBuffer@12", "DumpBuffer@13",
                                               "DumpBuffer@14"}));

    // An RTD output shows its traffic monitor and is not opened for it.
    std::vector<const CQxCommPort*> shown;
    // The viewer is shared by all ports and refers to the local vector `shown`, so it has to be
    // reset before the test ends.
    CQxCommPort::SetMonitorViewer([&](CQxCommPort& port, int) { shown.push_back(&port); });
    dlg.List()->SelectItem(0);
    dlg.OnMonitor();
    CQxCommPort::SetMonitorViewer(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    // Compares addresses: the monitor gets the live port object of m_config, not the one in the
    // dialog's working copy.
    EXPECT_EQ(shown[0], m_config.GetOutputPtr(0));
    EXPECT_FALSE(m_config.GetOutputPtr(0)->IsOpen());
}

TEST_F(OutputsDlg, OkAsksFirstAndEndsWithPortHandlingComplete) {
    m_config.SetOutput(-1, Output("/dev/zelten-board", 12, kOutputMdpZorrin));
    OpenAll();
    // Kept to compare the address after OK: the same pointer, still running, means the output was
    // neither replaced nor stopped.
    CZelTenPortOutput* running = m_config.GetOutputPtr(0);
    ASSERT_TRUE(running->IsRunning());
    CZelTenOutputsDlg dlg(&m_changes);
    dlg.show();
    CBoxSeen no;
    AnswerBox(QMessageBox::No, &no);
    dlg.accept();
    EXPECT_EQ(no.strText.toStdString(), kPortHandling);
    EXPECT_EQ(no.icon, QMessageBox::Information);
    EXPECT_EQ(no.defaultButton, QMessageBox::Yes);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(m_config.GetSaveCount(), 0u);

    // OK without a change: nothing is saved, and the running output is not touched.
    CBoxSeen complete;
    // The second watch is armed while the question is still up. Its timer cannot fire before this
    // action returns, and by then the click on Yes has closed the question, so it can only catch
    // the completion message.
    AnswerBox(QMessageBox::Yes, &no, [&] { AnswerBox(QMessageBox::Ok, &complete); });
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The completion message may come after accept() has returned, so the event loop has to run
    // until it has been answered.
    ASSERT_TRUE(WaitUntil([&] { return complete.bShown; }));
    EXPECT_EQ(complete.strText, "Port-handling complete!");
    EXPECT_EQ(complete.icon, QMessageBox::Warning);
    EXPECT_EQ(complete.buttons, QMessageBox::Ok);
    // Waits for the commit thread first, so that a save still under way would be counted by the
    // next check.
    m_config.WaitForCommits();
    EXPECT_EQ(m_config.GetSaveCount(), 0u);
    EXPECT_EQ(m_config.GetOutputPtr(0), running);
    EXPECT_TRUE(running->IsRunning());
    int opens = 0;
    // Adds 1 for each OpenComm on port 12. OpenAll() accounts for one; a needless restart on OK
    // would make it two.
    for (const MdpCall& c : m_mdp.Calls()) opens += c.fn == "OpenComm" && c.port == 12;
    EXPECT_EQ(opens, 1) << "opened at the start only";
}

TEST_F(OutputsDlg, CourtFramesSentWhileConfigureOutputIsOpenSurviveOk) {
    m_config.SetControllerType(kControllerBrenmoor);
    AddDsplyPositions({{1, true}, {2, true}});
    PtyPair& line = AddInput(kInputSwitch, 1, 2);
    m_config.SetOutput(-1, Output("/dev/zelten-board", 40, kOutputMdpStandard));
    OpenAll();
    ASSERT_TRUE(m_config.GetOutputPtr(0)->IsRunning());

    CZelTenOutputsDlg dlg(&m_changes);
    dlg.show();
    dlg.List()->SelectItem(0);
    // The frames arrive while the nested loop of Configure Output runs. The scores are awaited
    // before the type is changed, so they are live before its OK.
    WhenShown<CZelTenOutputDlg>([&](CZelTenOutputDlg* d) {
        // Controller 1: home 15, 30; controller 2: visitor 15.
        for (int sw : {3, 3, 8}) ASSERT_TRUE(line.Send(SwitchFrame(sw)));
        EXPECT_TRUE(
            WaitUntil([&] { return Dp(0).GetHomeGame() == 30 && Dp(1).GetVisitorGame() == 15; }));
        d->TypeGroup()->button(kOutputMdpZorrin)->click();
        d->accept();
    });
    dlg.OnEdit();
    ASSERT_EQ(dlg.WorkingCopy().GetOutput(0).GetOutputType(), kOutputMdpZorrin);
    // Arrives between the OK of Configure Output and the OK of the list. The commit must bring in
    // the new output type without putting an older score back over the 40.
    ASSERT_TRUE(line.Send(SwitchFrame(3)));  // controller 1: home 40, still in the dialog
    ASSERT_TRUE(WaitUntil([&] { return Dp(0).GetHomeGame() == 40; }));

    CBoxSeen ask, complete;
    AnswerBox(QMessageBox::Yes, &ask, [&] { AnswerBox(QMessageBox::Ok, &complete); });
    dlg.accept();
    // Said once the ports of the change have been carried out (and its file saved).
    ASSERT_TRUE(WaitUntil([&] { return complete.bShown; }));
    EXPECT_EQ(Dp(0).GetHomeGame(), 40);
    EXPECT_EQ(Dp(1).GetVisitorGame(), 15);
    EXPECT_EQ(m_config.GetOutput(0).GetOutputType(), kOutputMdpZorrin);
    // A second configuration read from the same directory checks what was written to disk, not
    // what m_config holds in memory.
    CZelTenConfiguration file;
    file.SetDataDirectory(m_dir);
    ASSERT_TRUE(file.LoadFromFile());
    EXPECT_EQ(file.GetDsplyPosition(0).GetHomeGame(), 40);
    EXPECT_EQ(file.GetOutput(0).GetOutputType(), kOutputMdpZorrin);
    // Stopped and started again as a Zorrin output: its drivers were declared anew.
    int opens = 0;
    // One OpenComm on port 40 comes from OpenAll() and one from the restart with the new type.
    for (const MdpCall& c : m_mdp.Calls()) opens += c.fn == "OpenComm" && c.port == 40;
    EXPECT_EQ(opens, 2);
}
