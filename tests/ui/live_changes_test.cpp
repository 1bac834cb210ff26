// Changes of a running venue through the operator window while the courts play over a real
// line: dialogs' OK again and again, `zeltennis-cfg apply` while a dialog is open, undo after an
// apply, the editor's OK after the court moved on, a team score, and a port added whose device
// comes later.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QUndoStack>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "app/config_apply.h"
#include "config/config_file.h"
#include "devices/traffic_monitor.h"
#include "history/history_record.h"
#include "support/bounded_wait.h"
#include "support/live_presses.h"
#include "support/pty_pair.h"
#include "support/venue_support.h"
#include "ui/change_question.h"
#include "ui/correction_menu.h"
#include "ui/dsply_position_dlg.h"
#include "ui/general_dlg.h"
#include "ui/inputs_dlg.h"
#include "ui/port_config_dlg.h"
#include "ui/spin_edit.h"
#include "window_fixture.h"

namespace {
using namespace std::chrono_literals;

using venue::CountStatus;
using venue::Presser;

class LiveChanges : public WindowTest {
  protected:
    // The venue: display positions 1 and 2 (controllers 1 and 2), a switch input on the line.
    void CourtsOnTheLine() {
        WriteVenue([&](CZelTenConfiguration& c) {
            AddPositions(c, {{1, true}, {2, true}});
            CZelTenPortInput input;
            input.SetSettings(venue::Serial(1, m_line.SlavePath()));
            input.SetFirstController(1);
            input.SetLastController(2);
            input.SetDsplyPosMap({0, 1, -1, -1, -1, -1, -1, -1});
            c.SetInput(-1, input);
        });
    }
    void TearDown() override {
        if (m_engine) m_engine->Stop();  // before the line goes
        WindowTest::TearDown();
    }
    // General Options with `edit` made in it, then OK.
    void RunGeneral(CZelTennisDlg& w, std::function<void(CZelTenGeneralDlg&)> edit) {
        OnNextDialog<CZelTenGeneralDlg>([edit](CZelTenGeneralDlg& dlg) {
            edit(dlg);
            dlg.accept();
        });
        w.OnGeneral();
    }
    // `zeltennis-cfg apply` of the running venue's file with `change` made to it, as the bus
    // call makes it; waits for its answer while the window goes on.
    ApplyOutcome Apply(const std::function<void(CZelTenConfiguration&)>& change) {
        CZelTenConfiguration file;
        file = Live();
        change(file);
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto outcome = std::make_shared<ApplyOutcome>();
        ApplyConfigurationFile(*m_engine, EncodeConfigurationFile(file),
                               [done, outcome](const ApplyOutcome& o) {
                                   *outcome = o;
                                   done->store(true);
                               });
        EXPECT_TRUE(WaitUntil([&] { return done->load(); }));
        return *outcome;
    }
    std::vector<CHistoryRecord> History() {
        m_engine->GetHistory()->Flush();
        using namespace std::chrono;
        const auto now =
            duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        return ReadHistoryFile((Dir() / HistoryFileName(now)).string());
    }

    PtyPair m_line;
};
}  // namespace

// 50 dialog OKs, General Options changing a team name and Inputs changing nothing, while the
// court presses every 20 ms: every press reaches the file, and the input is never closed.
TEST_F(LiveChanges, FiftyDialogOksWhileACourtPressesLoseNoPressAndNeverCloseTheInput) {
    ASSERT_TRUE(m_line.Ok());
    CourtsOnTheLine();
    CZelTennisDlg& w = Open();
    ASSERT_EQ(m_engine->GetStartReport().nOpenInputs, 1);
    Presser presser(m_line);
    for (int k = 0; k < 25; ++k) {
        RunGeneral(w, [k](CZelTenGeneralDlg& dlg) {
            dlg.HomeTeamNameEdit()->setText(QString("Team %1").arg(k));
        });
        OnNextDialog<CZelTenInputsDlg>([](CZelTenInputsDlg& dlg) { dlg.accept(); });
        w.OnInputs();
    }
    presser.Stop();
    const int sent = presser.Sent();
    ASSERT_GE(sent, 5);  // the dialogs took at least a few presses' time
    CZelTenConfiguration& live = Live();
    EXPECT_TRUE(WaitUntil([&] {
        return live.GetCourtMessagesCommitted() == static_cast<std::uint64_t>(sent);
    })) << live.GetCourtMessagesCommitted()
        << " of " << sent << " presses";
    EXPECT_EQ(live.GetHomeTeamName(), "Team 24");
    const CZelTenConfiguration saved = ReadVenue();
    EXPECT_EQ(saved.GetDsplyPosition(0), live.GetDsplyPosition(0));
    EXPECT_EQ(saved.GetHomeTeamName(), "Team 24");
    const CZelTenPortInput& input = *live.GetInputPtr(0);
    EXPECT_EQ(CountStatus(input, "opened"), 1);
    EXPECT_EQ(CountStatus(input, "closed"), 0);
    // Each General Options OK is a step; the Inputs OKs changed nothing and are none.
    EXPECT_EQ(w.Corrections()->Stack()->count(), 25);
}

// An apply while a dialog is open: a field the dialog did not set keeps the apply's value; one
// both set is asked about, and No keeps the apply's. Undo goes back through the apply first.
TEST_F(LiveChanges, AnApplyWhileADialogIsOpenSurvivesItsOkOrIsAskedAboutAndUndoGoesThroughIt) {
    ASSERT_TRUE(m_line.Ok());
    CourtsOnTheLine();
    CZelTennisDlg& w = Open();

    RunGeneral(w, [&](CZelTenGeneralDlg& dlg) {
        EXPECT_TRUE(Apply([](CZelTenConfiguration& f) { f.SetHomeTeamName("Applied"); }).bApplied);
        dlg.VisitorTeamNameEdit()->setText("Mine");
    });
    EXPECT_EQ(Live().GetHomeTeamName(), "Applied");
    EXPECT_EQ(Live().GetVisitorTeamName(), "Mine");

    std::shared_ptr<SeenBox> asked;
    RunGeneral(w, [&](CZelTenGeneralDlg& dlg) {
        EXPECT_TRUE(
            Apply([](CZelTenConfiguration& f) { f.SetHomeTeamName("Applied again"); }).bApplied);
        dlg.HomeTeamNameEdit()->setText("Dialog");
        asked = AnswerNextBox(QMessageBox::No);
    });
    ASSERT_TRUE(asked && asked->bSeen);
    EXPECT_EQ(asked->strText.toStdString(),
              "The configuration was changed by zeltennis-cfg apply while this dialog was open: "
              "home team name.\n\nKeep what you set here? Yes keeps your setting, No keeps the "
              "newer one.");
    EXPECT_EQ(asked->defaultButton, QMessageBox::No);
    EXPECT_EQ(Live().GetHomeTeamName(), "Applied again");

    // The steps in the order they were applied: apply, General Options, apply.
    CCorrectionMenu& menu = *w.Corrections();
    EXPECT_EQ(menu.UndoAction()->text(), "&Undo zeltennis-cfg apply");
    EXPECT_TRUE(menu.Undo());
    EXPECT_EQ(Live().GetHomeTeamName(), "Applied");
    EXPECT_EQ(Live().GetVisitorTeamName(), "Mine") << "the dialog's change stays";
    EXPECT_EQ(menu.UndoAction()->text(), "&Undo General Options");
    EXPECT_TRUE(menu.Undo());
    EXPECT_EQ(Live().GetVisitorTeamName(), "Visitor");
    EXPECT_EQ(Live().GetHomeTeamName(), "Applied") << "undo of the dialog keeps the apply";
    EXPECT_TRUE(menu.Undo());
    EXPECT_EQ(Live().GetHomeTeamName(), "Home");
    EXPECT_EQ(ReadVenue().GetHomeTeamName(), "Home");
}

// The court's controller moves to set 2 while the operator edits the court: OK sets the game the
// operator typed, and the controller's next press scores set 2.
TEST_F(LiveChanges, TheEditorsOkAfterTheCourtMovedToSet2KeepsItem2) {
    ASSERT_TRUE(m_line.Ok());
    CourtsOnTheLine();
    CZelTennisDlg& w = Open();
    ASSERT_EQ(Live().GetDsplyPosition(0).GetSelectedItem(), 1);
    w.List()->SelectItem(0);
    OnNextDialog<CZelTenDsplyPositionDlg>([&](CZelTenDsplyPositionDlg& dlg) {
        // Orvale controller 1: switch 1 selects the next item, set 2.
        ASSERT_TRUE(m_line.Send(venue::SwitchFrame(1)));
        ASSERT_TRUE(WaitUntil([&] { return Live().GetDsplyPosition(0).GetSelectedItem() == 2; }));
        dlg.GameEdit(true)->setText("30");
        dlg.OkButton()->click();
    });
    w.OnOK();
    EXPECT_EQ(Live().GetDsplyPosition(0).GetHomeGame(), 30);
    EXPECT_EQ(Live().GetDsplyPosition(0).GetSelectedItem(), 2);
    // Switch 3: a home game in the selected set.
    ASSERT_TRUE(m_line.Send(venue::SwitchFrame(3)));
    ASSERT_TRUE(WaitUntil([&] { return Live().GetDsplyPosition(0).GetHomeSetScore(1) == 0; }));
    EXPECT_EQ(Live().GetDsplyPosition(0).GetHomeSetScore(0), -1);
}

// A team score changed with the arrow: one line in the history with that one field, though
// every court stores "no player" as -1 (as the editor leaves it), which the window's refresh
// leaves alone.
TEST_F(LiveChanges, ATeamScoreChangeIsOneFieldInTheHistoryAndNothingElse) {
    WriteVenue([](CZelTenConfiguration& c) {
        c.InsertPlayer(-1, CZelTenPlayer(1, "Ann Lee"));
        AddPositions(c, {{1, true}, {2, true}, {3, true}});
        for (int i = 0; i < 3; ++i) {
            CZelTenDsplyPosition dp = c.GetDsplyPosition(i);
            dp.SetVisitorPlayer(0, 1);
            dp.SetVisitorPlayer(1, -1);
            c.SetDsplyPosition(i, dp);
        }
        c.SetHomeTeamScore(2);
    });
    CZelTennisDlg& w = Open();
    w.HomeTeamScoreEdit()->setFocus();
    QTest::keyClick(w.HomeTeamScoreEdit(), Qt::Key_Up);
    ASSERT_EQ(Live().GetHomeTeamScore(), 3);
    ASSERT_TRUE(WaitUntil([&] { return w.GetRefreshRuns() >= 2; }));
    const std::vector<CHistoryRecord> records = History();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].nCourt, 0);
    EXPECT_EQ(records[0].source.window, "main window");
    EXPECT_EQ(records[0].changes, (std::vector<CHistoryChange>{{"homeTeamScore", 2, 3}}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Live().GetDsplyPosition(i).GetVisitorPlayer(1), -1);
}

// An input added in the Inputs dialog whose adapter is plugged in two seconds later: reported
// as not there yet, then open by itself.
TEST_F(LiveChanges, APortAddedByADialogWhoseDeviceComesLaterOpensByItselfAndIsReported) {
    ASSERT_TRUE(m_line.Ok());
    CourtsOnTheLine();
    CZelTennisDlg& w = Open();
    std::mutex mutex;
    std::vector<std::string> messages;
    m_engine->SetMessageSink([&](const std::string& m) {
        std::lock_guard lock(mutex);
        messages.push_back(m);
    });
    auto told = [&](const std::string& text) {
        std::lock_guard lock(mutex);
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    };
    const std::string link = (Dir() / "ttySWITCH2").string();
    OnNextDialog<CZelTenInputsDlg>([&](CZelTenInputsDlg& dlg) {
        OnNextDialog<CZelTenInputDlg>([&](CZelTenInputDlg& d) {
            OnNextDialog<CQxCommDlgPortCfg>([&](CQxCommDlgPortCfg& p) {
                for (QLineEdit* e : p.findChildren<QLineEdit*>())
                    if (e->accessibleName() == "Device:") e->setText(QString::fromStdString(link));
                p.accept();
            });
            d.OnEditPort();
            d.FirstEdit()->SetValue(3);
            d.LastEdit()->SetValue(3);
            d.accept();
        });
        dlg.OnAdd();
        dlg.accept();
    });
    w.OnInputs();
    ASSERT_EQ(Live().GetNumInputs(), 2);
    const std::string waiting = "Input 2 (Switch, " + link +
                                " 9600 8N1) did not open: the device " + link +
                                " does not exist (No such file or directory); it is tried again "
                                "about once a second.";
    ASSERT_TRUE(WaitUntil([&] { return told(waiting); }));
    EXPECT_TRUE(StaysFalseFor(2s, [&] { return told("Port " + link + ": now open"); }));
    PtyPair box;
    ASSERT_TRUE(box.Ok());
    const std::string tmp = link + ".tmp";
    std::filesystem::create_symlink(box.SlavePath(), tmp);
    std::filesystem::rename(tmp, link);
    EXPECT_TRUE(WaitUntil([&] { return told("Port " + link + ": now open"); }));
    EXPECT_TRUE(Live().GetInputPtr(1)->IsConnected());
    EXPECT_TRUE(Live().GetInputPtr(0)->IsConnected()) << "the first input ran on";
    m_engine->Stop();  // before `box` goes
}
