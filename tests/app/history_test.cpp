// The score history of a running venue: court messages over a line and operator changes become
// history lines with their source and the fields before and after, and a killed program leaves
// every line it had written whole.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <csignal>
#include <fstream>

#include "child_process.h"
#include "config/config_backups.h"
#include "engine_fixture.h"
#include "history/history_record.h"
#include "support/pty_pair.h"
#include "support/venue_support.h"

namespace {
using namespace std::chrono_literals;
using venue::OneCourtOnALine;
using venue::SwitchFrame;
using venue::WaitUntil;

// Gathers the records of the files in the folder whose names start with "History.". Lines of one
// file keep their written order, but directory_iterator promises no order between files. A line
// that DecodeHistoryRecord rejects never becomes a record; it is counted only when the caller
// passes broken, which is added to and not reset, so callers start it at 0.
std::vector<CHistoryRecord> ReadHistory(const std::filesystem::path& dir, int* broken = nullptr) {
    std::vector<CHistoryRecord> records;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind("History.", 0) != 0) continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (auto r = DecodeHistoryRecord(line))
                records.push_back(*r);
            else if (broken)
                ++*broken;
        }
    }
    return records;
}

// A press applied right before an operator's change, and not looked at by the history yet, is
// the input's: the change names only what it set.
TEST_F(EngineTest, CourtMessagesAndOperatorChangesGoIntoTheHistoryUnderTheirOwnSources) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    WriteVenue([&](CZelTenConfiguration& c) { OneCourtOnALine(c, line.SlavePath()); });
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    // Orvale controller 1: switch 3 gives the home side its first game of set 1.
    ASSERT_TRUE(line.Send(SwitchFrame(3)));
    ASSERT_TRUE(
        WaitUntil([&] { return engine.GetConfiguration().GetCourtMessagesCommitted() == 1; }));
    // The operator corrects the set in the editor at once, before the history's look.
    VenueChange edit;
    edit.strSource = "Display Position editor";
    edit.courts = {{0, ECourtField::kHomeSet1, 5, {}}};
    edit.visitorTeamScore = 2;
    ASSERT_EQ(engine.GetChanges().Submit(edit).outcome, ChangeResult::EOutcome::kApplied);
    engine.GetHistory()->Flush();
    engine.Stop();

    const std::vector<CHistoryRecord> records = ReadHistory(Dir());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].source, (CHistorySource{CHistorySource::EKind::Input, 1, 1, ""}));
    EXPECT_EQ(records[0].nCourt, 1);
    EXPECT_EQ(records[0].changes, (std::vector<CHistoryChange>{{"homeSetScores[0]", -1, 0}}));
    EXPECT_EQ(records[1].source.kind, CHistorySource::EKind::Operator);
    EXPECT_EQ(records[1].source.window, "Display Position editor");
    EXPECT_EQ(records[1].changes, (std::vector<CHistoryChange>{{"homeSetScores[0]", 0, 5}}));
    EXPECT_EQ(records[2].nCourt, 0);
    EXPECT_EQ(records[2].changes, (std::vector<CHistoryChange>{{"visitorTeamScore", 0, 2}}));
    EXPECT_LE(records[0].nTimeMs, records[1].nTimeMs);
}

TEST_F(EngineTest, AKilledProgramLeavesEveryHistoryLineItWroteWhole) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    WriteVenue([&](CZelTenConfiguration& c) { OneCourtOnALine(c, line.SlavePath()); });
    ChildProcess program;
    // The engine runs as a separate process here, because SIGKILL would otherwise end the test
    // itself.
    ASSERT_TRUE(program.Start(ZELTEN_ENGINE_EXE, {"--no-window"}, Dir().string()));
    ASSERT_TRUE(program.WaitForOutput("running in", 20s)) << program.Err();
    // Seven home games in set 1 (0 to 6), each waited for in the history before the next.
    for (int n = 1; n <= 7; ++n) {
        ASSERT_TRUE(line.Send(SwitchFrame(3)));
        // The history is read while the program may be writing it. A line caught half written does
        // not decode and is not counted, so the wait simply polls again. Once the count is n, that
        // line is already in the file and a kill of the process cannot take it back.
        ASSERT_TRUE(WaitUntil([&] { return ReadHistory(Dir()).size() == static_cast<size_t>(n); }))
            << "press " << n;
    }
    // SIGKILL cannot be caught, so no shutdown code gets to flush or complete anything.
    program.Signal(SIGKILL);
    program.WaitForExit(10s);
    int broken = 0;
    const std::vector<CHistoryRecord> records = ReadHistory(Dir(), &broken);
    EXPECT_EQ(broken, 0);
    ASSERT_EQ(records.size(), 7u);
    // Press n moves the score from n-2 to n-1: the first from -1 to 0, the seventh from 5 to 6.
    EXPECT_EQ(records.back().changes, (std::vector<CHistoryChange>{{"homeSetScores[0]", 5, 6}}));
}

TEST_F(EngineTest, ALineCutByAKillIsNotGluedToTheNextRunsFirstLine) {
    WriteVenue([&](CZelTenConfiguration& c) { OneCourtOnALine(c, "/dev/null-not-a-line"); });
    Engine& engine = MakeEngine();
    // What a kill in the middle of a write leaves: a whole line, then half of one.
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    {
        std::ofstream cut(Dir() / HistoryFileName(now));
        cut << R"({"time":"2026-12-18T20:31:05.123Z","source":{"kind":"operator","window":"x"},)"
            << R"("court":1,"before":{"homeGame":0},"after":{"homeGame":15}})"
            << "\n"
            << R"({"time":"2026-12-18T20:31:06.1)";
    }
    ASSERT_TRUE(engine.Start());
    VenueChange edit;
    edit.strSource = "Display Position editor";
    edit.courts = {{0, ECourtField::kHomeGame, 30, {}}};
    engine.GetChanges().Submit(edit);
    engine.GetHistory()->Flush();
    engine.Stop();
    int broken = 0;
    const std::vector<CHistoryRecord> records = ReadHistory(Dir(), &broken);
    EXPECT_EQ(broken, 1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].changes, (std::vector<CHistoryChange>{{"homeGame", 0, 30}}));
}

TEST_F(EngineTest, ARestoreWhileRunningRestartsFromTheBackupAndTheHistorySaysSo) {
    WriteVenue([&](CZelTenConfiguration& c) {
        OneCourtOnALine(c, "/dev/null-not-a-line");
        c.SetHomeTeamScore(2);
    });
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    const std::vector<BackupEntry> atStart = ListBackups(Dir());
    ASSERT_EQ(atStart.size(), 1u);  // the file as the start found it
    VenueChange edit;
    edit.strSource = "main window";
    edit.courts = {{0, ECourtField::kHomeGame, 40, {}}};
    edit.homeTeamScore = 5;
    engine.GetChanges().Submit(edit);
    engine.GetConfiguration().WaitForCommits();  // its save, and the refresh that follows
    int refreshes = 0;
    const int id = engine.AddRefreshListener([&] { ++refreshes; });

    const RestoreResult r = engine.RestoreBackupWhileRunning(atStart[0].name);
    engine.RemoveRefreshListener(id);
    ASSERT_TRUE(r.bRestored) << r.error;
    EXPECT_TRUE(engine.IsStarted());
    EXPECT_GE(refreshes, 1);
    EXPECT_EQ(engine.GetConfiguration().GetHomeTeamScore(), 2);
    EXPECT_EQ(engine.GetConfiguration().GetDsplyPosition(0).GetHomeGame(), 0);
    EXPECT_TRUE(std::filesystem::exists(Dir() / kBackupFolderName / r.keptName));
    // A name that is no backup changes nothing, and the venue runs on.
    EXPECT_FALSE(engine.RestoreBackupWhileRunning("../ZelTenCfg.dat").bRestored);
    EXPECT_TRUE(engine.IsStarted());
    EXPECT_EQ(engine.GetConfiguration().GetHomeTeamScore(), 2);
    engine.Stop();

    const std::vector<CHistoryRecord> records = ReadHistory(Dir());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].source.window, "Restore Backup");
    EXPECT_EQ(records[2].changes, (std::vector<CHistoryChange>{{"homeGame", 40, 0}}));
    EXPECT_EQ(records[3].source.window, "Restore Backup");
    EXPECT_EQ(records[3].changes, (std::vector<CHistoryChange>{{"homeTeamScore", 5, 2}}));
}
}  // namespace
