// The change service on a live configuration: what a change takes over and what it leaves to
// the courts, changes made from an older generation, changes that change nothing, and the undo
// and redo each applied change carries.
#include "changes/change_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "config/config_file.h"
#include "ports/port_supervisor.h"

namespace {

// Both ends of the range are set before CoverControllerRange() works on it. Each input gets nPort
// 1, so two inputs in one test differ only by their name and their controllers.
CZelTenPortInput InputOn(const std::string& name, int first, int last) {
    CZelTenPortInput in;
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = 1;
    s.strName = name;
    in.SetSettings(s);
    in.SetFirstController(first);
    in.SetLastController(last);
    in.CoverControllerRange();
    return in;
}

class ChangeServiceTest : public ::testing::Test {
  protected:
    // The directory name joins the process id and the test name, so tests running side by side do
    // not share a configuration file. It is emptied first in case an earlier run left one under
    // the same name. Both sinks swallow their text.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("zelten-changes-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_live.SetDataDirectory(m_dir);
        m_live.SetErrorSink([](const std::string&) {});
        m_ports.SetMessageSink([](const std::string&) {});
        // The count covers each notice, but the two states are overwritten, so after several
        // changes a test sees only the latest pair.
        m_changes.AddListener([this](const ChangeNotice& n) {
            ++m_nHeard;
            m_lastBefore = n.before;
            m_lastAfter = n.after;
        });
    }
    void TearDown() override {
        // The ports are closed before the directory goes, because inputs may name paths inside it.
        m_ports.CloseAll();
        std::filesystem::remove_all(m_dir);
    }
    // Display positions 1..n, each driven by the controller of its number.
    void Positions(int n) {
        // Indexes start at 0 and controllers at 1, so index 0 gets controller 1. The list must be
        // empty at the start: added records go on its end while SetDsplyPosition() writes from
        // index 0. The count is kept apart from the list and has to be set as well.
        for (int i = 0; i < n; ++i) {
            m_live.AddDsplyPosition();
            CZelTenDsplyPosition dp;
            dp.SetController(i + 1);
            dp.SetEnabled(TRUE);
            m_live.SetDsplyPosition(i, dp);
        }
        m_live.SetNumDsplyPositions(n);
    }
    // What a court message does: a field changed under the lock.
    void CourtScores(int court, int homeGame) {
        // The pointer leads into the live record, so the lock is held until the write is done. The
        // write goes past m_changes and listeners hear nothing of it.
        std::lock_guard lock(m_live.GetLock());
        m_live.GetDsplyPositionPtr(court)->SetHomeGame(homeGame);
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    // Submits, then waits for the ports and the pending saves, so that a test can check the live
    // state, port counts and the file straight afterwards. The keys in allowed are the fields the
    // change may overwrite although they no longer hold what it expects.
    ChangeResult Submit(const VenueChange& c, const std::vector<std::string>& allowed = {}) {
        ChangeResult r = m_changes.Submit(c, allowed);
        m_ports.WaitUntilSettled();
        m_live.WaitForCommits();
        return r;
    }
    static VenueChange Named(const char* source) {
        VenueChange c;
        c.strSource = source;
        return c;
    }

    std::filesystem::path m_dir;
    // Declaration order matters: m_ports is built on m_live, and m_changes on both. Members are
    // destroyed in reverse, so neither outlives what it refers to.
    CZelTenConfiguration m_live;
    PortSupervisor m_ports{m_live};
    ChangeService m_changes{m_live, m_ports};
    int m_nHeard = 0;
    MatchState m_lastBefore, m_lastAfter;
};

using EOutcome = ChangeResult::EOutcome;

}  // namespace

TEST_F(ChangeServiceTest, SettingsAreTakenOverWhileTheLiveScoresStay) {
    struct Case {
        int from, to;
    };
    // Fewer courts, more courts, and none at all. With 4 to 0 the loop over the courts below does
    // not run, and the count, team name and team score carry the check.
    for (const Case c : {Case{4, 2}, Case{2, 4}, Case{4, 0}}) {
        // The rounds share m_live, so each starts from no courts and the old team name. Left at
        // "Westfield" from the round before, the name would equal the dialog's edit and drop out
        // of the expected keys.
        m_live.RemoveDsplyPositions(0, 99);
        m_live.SetNumDsplyPositions(0);
        m_live.SetHomeTeamName("Home");
        Positions(c.from);
        const ChangeService::Snapshot opened = m_changes.TakeSnapshot();  // a dialog opens
        // The courts score meanwhile.
        for (int i = 0; i < c.from; ++i) CourtScores(i, 15 * (i + 1));
        m_live.SetHomeTeamScore(3);
        // The dialog's edits.
        CZelTenConfiguration copy = *opened.config;
        copy.SetHomeTeamName("Westfield");
        copy.SetNumDsplyPositions(c.to);
        // The edit is compared with the copy the dialog opened with, not with m_live. The scores
        // made since then are in neither copy, so they cannot enter the change as differences.
        VenueChange change = SettingsChange(*opened.config, copy);
        change.nBaseGeneration = opened.nGeneration;
        EXPECT_EQ(change.Keys(), (std::vector<std::string>{"numDsplyPositions", "homeTeamName"}));

        ASSERT_EQ(Submit(change).outcome, EOutcome::kApplied);
        ASSERT_EQ(m_live.GetNumDsplyPositions(), c.to) << c.from << "->" << c.to;
        for (int i = 0; i < c.to; ++i) {
            const CZelTenDsplyPosition dp = m_live.GetDsplyPosition(i);
            // Going from 2 to 4, courts 0 and 1 must show 15 and 30 from the court messages, while
            // 2 and 3 are new.
            if (i < c.from) {
                EXPECT_EQ(dp.GetHomeGame(), 15 * (i + 1)) << i;
                EXPECT_EQ(dp.GetController(), i + 1) << i;
            } else {
                EXPECT_EQ(dp, CZelTenDsplyPosition()) << "a new position has the defaults";
            }
        }
        EXPECT_EQ(m_live.GetHomeTeamName(), "Westfield");
        EXPECT_EQ(m_live.GetHomeTeamScore(), 3);
    }
}

TEST_F(ChangeServiceTest, EveryStoredSettingOfAFileIsTakenOverAndTheMatchStateStays) {
    Positions(2);
    // This input is on another port than the file's two and must be gone afterwards, as the file's
    // list replaces the live one.
    m_live.SetInput(-1, InputOn(Path("ttyA"), 1, 1));
    m_live.SetHomeTeamScore(6);
    CZelTenConfiguration file;
    file.SetMaxSetScore(5);
    file.SetHomeTeamName("W");
    file.SetVisitorTeamName("E");
    file.SetHomeIndicator("w");
    file.SetVisitorIndicator("e");
    file.SetControllerType(kControllerBrenmoor);
    file.SetScoringSystem(kScoringNoAd);
    // The file brings team scores of its own, 1 and 2, to show that they are not taken over the
    // live 6 and 0.
    file.SetHomeTeamScore(1);
    file.SetVisitorTeamScore(2);
    file.SetInput(-1, InputOn(Path("ttyB"), 3, 4));
    file.SetInput(-1, InputOn(Path("ttyC"), 5, 5));
    CZelTenPortOutput out;
    out.SetOutputType(kOutputMdpZorrin);
    out.SetTeamTNMCSize(1);
    file.SetOutput(-1, out);
    file.InsertPlayer(0, CZelTenPlayer(9, "Zed"));
    file.InsertPlayer(1, CZelTenPlayer(3, "Ann"));  // the file's order, not name order
    for (int i = 0; i < 3; ++i) file.AddDsplyPosition();
    file.SetNumDsplyPositions(3);

    // What the result must be: the file's settings with the live match state.
    CZelTenConfiguration expected;
    expected = file;
    // The live venue has two courts and the file three: the first two stay as they are live, the
    // third comes from the file.
    expected.SetDsplyPosition(0, m_live.GetDsplyPosition(0));
    expected.SetDsplyPosition(1, m_live.GetDsplyPosition(1));
    expected.SetHomeTeamScore(6);
    expected.SetVisitorTeamScore(0);

    const CZelTenConfiguration now(m_live);
    ASSERT_EQ(Submit(SettingsChange(now, file)).outcome, EOutcome::kApplied);
    // Comparing the encoded files checks the stored settings at once, the order of the players
    // included.
    EXPECT_EQ(EncodeConfigurationFile(m_live), EncodeConfigurationFile(expected));
}

TEST_F(ChangeServiceTest, AChangeFromAnOlderGenerationIsMergedUnlessANewerOneSetTheSameField) {
    const std::uint64_t opened = m_changes.GetGeneration();  // a dialog opens
    VenueChange apply = Named("zeltennis-cfg apply");
    apply.settings.Set("homeTeamName", "Applied");
    ASSERT_EQ(Submit(apply).outcome, EOutcome::kApplied);
    EXPECT_EQ(m_changes.GetGeneration(), opened + 1);

    // The dialog set other fields: merged, the newer change stays.
    VenueChange other = Named("General Options");
    // The base generation says which state the dialog saw. Changes applied after it count as
    // newer, and are compared field by field with this one.
    other.nBaseGeneration = opened;
    other.settings.Set("visitorTeamName", "Mine");
    EXPECT_EQ(Submit(other).outcome, EOutcome::kApplied);
    EXPECT_EQ(m_live.GetHomeTeamName(), "Applied");
    EXPECT_EQ(m_live.GetVisitorTeamName(), "Mine");

    // The dialog set the same field too: nothing happens until the operator says which.
    VenueChange same = Named("General Options");
    same.nBaseGeneration = opened;
    same.settings.Set("homeTeamName", "Dialog");
    same.settings.Set("homeIndicator", "D");
    const ChangeResult r = Submit(same);
    ASSERT_EQ(r.outcome, EOutcome::kChangedMeanwhile);
    EXPECT_EQ(r.newerKeys, std::vector<std::string>{"homeTeamName"});
    EXPECT_EQ(r.newerSources, std::vector<std::string>{"zeltennis-cfg apply"});
    EXPECT_EQ(DescribeChangeKey(r.newerKeys[0]), "home team name");
    EXPECT_EQ(m_live.GetHomeTeamName(), "Applied");
    // Only the team name clashed, yet the indicator is held back too: a change is applied whole or
    // not at all.
    EXPECT_EQ(m_live.GetHomeIndicator(), "H");

    // Keeping the newer one applies the rest; keeping mine applies it all.
    EXPECT_EQ(Submit(ChangeService::KeepingNewer(same, r)).outcome, EOutcome::kApplied);
    EXPECT_EQ(m_live.GetHomeTeamName(), "Applied");
    EXPECT_EQ(m_live.GetHomeIndicator(), "D");
    // The same change with the same old base now clashes on two fields, because the submission
    // just before set homeIndicator after that generation.
    const ChangeResult again = Submit(same);
    ASSERT_EQ(again.outcome, EOutcome::kChangedMeanwhile);
    EXPECT_EQ(again.newerKeys, (std::vector<std::string>{"homeTeamName", "homeIndicator"}));
    EXPECT_EQ(Submit(ChangeService::KeepingMine(same, again)).outcome, EOutcome::kApplied);
    EXPECT_EQ(m_live.GetHomeTeamName(), "Dialog");
}

TEST_F(ChangeServiceTest, AChangeThatChangesNothingIsNoChange) {
    Positions(1);
    {
        std::lock_guard lock(m_live.GetLock());
        m_live.GetDsplyPositionPtr(0)->SetVisitorPlayer(1, -1);  // as the editor stores it
    }
    // Both counters are read after the setup, so that only the submissions below could move them.
    const auto saves = m_live.GetSaveCount();
    const auto generation = m_changes.GetGeneration();
    VenueChange same = Named("General Options");
    same.settings.Set("homeTeamName", m_live.GetHomeTeamName());
    same.courts = {{0, ECourtField::kVisitorPlayer2, 0, {}}};  // 0 and -1: no player either way
    same.homeTeamScore = 0;
    EXPECT_EQ(Submit(same).outcome, EOutcome::kNothingChanged);
    // A change with no fields at all ends the same way as one whose values are already there.
    EXPECT_EQ(Submit(Named("Inputs")).outcome, EOutcome::kNothingChanged);
    EXPECT_EQ(m_live.GetSaveCount(), saves);
    EXPECT_EQ(m_changes.GetGeneration(), generation);
    EXPECT_EQ(m_nHeard, 0);
    // The stored -1 must not be rewritten as 0, even though the two compare as alike.
    EXPECT_EQ(m_live.GetDsplyPosition(0).GetVisitorPlayer(1), -1);
}

TEST_F(ChangeServiceTest, ListenersHearTheCourtsRightBeforeAndAfterAndTheFileIsSaved) {
    Positions(2);
    CourtScores(1, 30);  // a court message not looked at yet
    VenueChange edit = Named("Display Position editor");
    edit.courts = {{0, ECourtField::kHomeSet1, 5, {}}};
    edit.visitorTeamScore = 2;
    ASSERT_EQ(Submit(edit).outcome, EOutcome::kApplied);
    ASSERT_EQ(m_nHeard, 1);
    // The state before is the one at the moment of applying, so it includes the 30 that came in
    // past the service.
    EXPECT_EQ(m_lastBefore.courts[1].GetHomeGame(), 30);
    EXPECT_EQ(m_lastBefore.courts[0].GetHomeSetScore(0), -1);
    EXPECT_EQ(m_lastAfter.courts[0].GetHomeSetScore(0), 5);
    EXPECT_EQ(m_lastAfter.nVisitorTeamScore, 2);
    // A second configuration reads the same directory, which proves the values are on disk and not
    // just in memory. This relies on Submit() having waited for the save.
    CZelTenConfiguration saved;
    saved.SetDataDirectory(m_dir);
    ASSERT_TRUE(saved.LoadFromFile());
    EXPECT_EQ(saved.GetDsplyPosition(0).GetHomeSetScore(0), 5);
    EXPECT_EQ(saved.GetVisitorTeamScore(), 2);
}

TEST_F(ChangeServiceTest, UndoPutsBackWhatTheChangeSetAndAsksBeforeOverwritingACourtMessage) {
    Positions(3);
    CourtScores(2, 40);
    m_live.InsertPlayer(-1, CZelTenPlayer(4, "Dee"));
    {
        std::lock_guard lock(m_live.GetLock());
        // The court refers to the player by number, 4 for Dee, so taking her off the list has to
        // clear this entry as well.
        m_live.GetDsplyPositionPtr(1)->SetVisitorPlayer(0, 4);
    }
    // General Options drops court 3; the Players dialog takes Dee off the list.
    VenueChange options = Named("General Options");
    options.settings.Set("numDsplyPositions", 2);
    options.settings.Set("players", std::vector<CZelTenPlayer>{});
    options.courts = {{0, ECourtField::kHomeGame, 15, {}}};
    const ChangeResult done = Submit(options);
    ASSERT_EQ(done.outcome, EOutcome::kApplied);
    ASSERT_EQ(m_live.GetNumDsplyPositions(), 2);
    EXPECT_EQ(m_live.GetDsplyPosition(1).GetVisitorPlayer(0), 0) << "Dee left the court too";

    // A court message changes a field the change set: undo asks.
    CourtScores(0, 30);
    // The undo carries the values it expects to find as well as those to put back. Here it expects
    // a home game of 15 and finds 30.
    VenueChange undo = done.applied->undo;
    undo.strSource = "Undo: General Options";
    const ChangeResult asked = Submit(undo);
    ASSERT_EQ(asked.outcome, EOutcome::kNotAsExpected);
    ASSERT_EQ(asked.moved.size(), 1u);
    EXPECT_EQ(asked.moved[0].nValue, 30);
    EXPECT_EQ(asked.movedKeys, std::vector<std::string>{"dp0.homeGame"});
    EXPECT_EQ(m_live.GetNumDsplyPositions(), 2) << "nothing was done";

    // Answered yes: every field back, the removed court whole.
    ASSERT_EQ(Submit(undo, asked.movedKeys).outcome, EOutcome::kApplied);
    ASSERT_EQ(m_live.GetNumDsplyPositions(), 3);
    EXPECT_EQ(m_live.GetDsplyPosition(2).GetHomeGame(), 40);
    EXPECT_EQ(m_live.GetDsplyPosition(2).GetController(), 3);
    EXPECT_EQ(m_live.GetDsplyPosition(0).GetHomeGame(), 0);
    EXPECT_EQ(m_live.GetDsplyPosition(1).GetVisitorPlayer(0), 4);
    EXPECT_EQ(m_live.GetNumPlayers(), 1);

    // And redo sets it all again.
    ASSERT_EQ(Submit(done.applied->redo).outcome, EOutcome::kApplied);
    EXPECT_EQ(m_live.GetNumDsplyPositions(), 2);
    EXPECT_EQ(m_live.GetNumPlayers(), 0);
    EXPECT_EQ(m_live.GetDsplyPosition(0).GetHomeGame(), 15);
}

TEST_F(ChangeServiceTest, AnInputWhosePortStaysKeepsItsLiveMapUnlessItsFirstControllerMoved) {
    Positions(3);
    m_live.SetInput(-1, InputOn(Path("ttyA"), 1, 2));
    m_live.SetInput(-1, InputOn(Path("ttyB"), 3, 3));
    // The ports have to be open before the change, or there would be none to count as kept.
    m_ports.OpenAll();
    const ChangeService::Snapshot opened = m_changes.TakeSnapshot();
    // Controller 1 moved on to display position 3 while the dialog was open.
    {
        std::lock_guard lock(m_live.GetLock());
        // The first argument counts from the input's first controller and the second is a display
        // position index. Controller 1 goes to index 2, and controller 3, the first of the second
        // input, to index 0.
        m_live.GetInputPtr(0)->SetDsplyPosForController(0, 2);
        m_live.GetInputPtr(1)->SetDsplyPosForController(0, 0);
    }
    // The dialog widened the first input's range and moved the second one's first controller.
    CZelTenConfiguration copy = *opened.config;
    copy.GetInputPtr(0)->SetLastController(3);
    // With the range now 2 to 3, entry 0 stands for controller 2 instead of 3. The live entry
    // would belong to the wrong controller, so the map is laid out afresh.
    copy.GetInputPtr(1)->SetFirstController(2);
    VenueChange change = SettingsChange(*opened.config, copy);
    change.nBaseGeneration = opened.nGeneration;
    const ChangeResult r = Submit(change);
    ASSERT_EQ(r.outcome, EOutcome::kApplied);
    // A new range or map alone does not restart a port; both keep running.
    EXPECT_EQ(r.applied->nPortsKept, 2);
    EXPECT_EQ(r.applied->nPortsRestarted + r.applied->nPortsOpened, 0);
    EXPECT_EQ(m_live.GetInput(0).GetDsplyPosForController(0), 2) << "where controller 1 is now";
    EXPECT_EQ(m_live.GetInput(0).GetLastController(), 3);
    // Controllers 2 and 3 drive display positions 2 and 3 again.
    EXPECT_EQ(m_live.GetInput(1).GetDsplyPosForController(0), 1);
    EXPECT_EQ(m_live.GetInput(1).GetDsplyPosForController(1), 2);
}

TEST_F(ChangeServiceTest, UndoLeavesACourtsSelectionPageAndFlashToTheCourt) {
    Positions(1);
    VenueChange clear = Named("Clear All");
    clear.courts = {{0, ECourtField::kSelectedItem, 4, {}}, {0, ECourtField::kHomeGame, 30, {}}};
    const ChangeResult r = Submit(clear);
    ASSERT_EQ(r.outcome, EOutcome::kApplied);
    // The keys come back in an order of their own, not the order in which the change listed the
    // fields.
    EXPECT_EQ(r.applied->keys, (std::vector<std::string>{"dp0.homeGame", "dp0.selectedItem"}));
    EXPECT_EQ(r.applied->undo.Keys(), std::vector<std::string>{"dp0.homeGame"});
    // The controller selects on; the undo puts the game back and asks nothing of the selection.
    {
        std::lock_guard lock(m_live.GetLock());
        m_live.GetDsplyPositionPtr(0)->SetSelectedItem(2);
    }
    // The selection has moved from 4 to 2, but it is no part of the undo, so this applies without
    // any allowed keys and the 2 stays.
    ASSERT_EQ(Submit(r.applied->undo).outcome, EOutcome::kApplied);
    EXPECT_EQ(m_live.GetDsplyPosition(0).GetHomeGame(), 0);
    EXPECT_EQ(m_live.GetDsplyPosition(0).GetSelectedItem(), 2);
}
