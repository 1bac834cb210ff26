// zeltennis-cfg history: a day's history file as a table, one court's lines only, and the lines a
// kill left half-written named instead of printed.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "tools/cfg/history_command.h"

namespace {
TEST(CfgHistory, PrintsADayAsATableAndOneCourtOnRequest) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // The stream is a temporary, so the file is written out and closed before the first command
    // reads it. The third record breaks off inside its time and is therefore no valid JSON, but it
    // still ends in a line break and counts as one line.
    std::ofstream(folder + "/History.2026-12-18.jsonl")
        << R"({"time":"2026-12-18T20:31:05.123Z","source":{"kind":"input","input":1,"controller":3},"court":2,"before":{"homeGame":30,"visitorSetScores[0]":-1},"after":{"homeGame":40,"visitorSetScores[0]":0}})"
           "\n"
        << R"({"time":"2026-12-18T20:32:00.000Z","source":{"kind":"operator","window":"Display Position editor"},"court":1,"before":{"homeWinner":0},"after":{"homeWinner":1}})"
           "\n"
        << R"({"time":"2026-12-18T20:33:00.5)"  // cut by a kill
        << "\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    // The spaces are part of the expected text, as the columns are compared exactly.
    const std::string head = "time (UTC)    source                              court  changes\n";
    // The set score goes from -1 to 0 and is printed as "- -> 0": the table shows -1 as a dash.
    const std::string court2 =
        "20:31:05.123  input 1, controller 3               2      homeGame 30 -> 40; "
        "visitorSetScores[0] - -> 0\n";
    const std::string court1 =
        "20:32:00.000  operator, Display Position editor   1      homeWinner 0 -> 1\n";
    // The count goes to the error stream, so the table on standard output holds records only.
    const std::string cut = "zeltennis-cfg: 1 line(s) of " + folder +
                            "/History.2026-12-18.jsonl are not history records and were left out\n";
    // The folder may stand before or after the options. The cut line is reported even when one
    // court is asked for, since its court cannot be told. A day without a file gives 1, a
    // malformed option 2.
    const Case cases[] = {
        {{"--date", "2026-12-18", folder}, 0, head + court2 + court1, cut},
        {{folder, "--court", "2", "--date", "2026-12-18"}, 0, head + court2, cut},
        {{"--date", "2026-12-17", folder},
         1,
         "",
         "zeltennis-cfg: no score history " + folder + "/History.2026-12-17.jsonl\n"},
        {{"--date", "18.12.2026"},
         2,
         "",
         "zeltennis-cfg: --date needs a date as YYYY-MM-DD, not '18.12.2026'\n"},
        {{"--court", "two"},
         2,
         "",
         "zeltennis-cfg: --court needs a court number (1 and up, 0 for the team scores), not "
         "'two'\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        // The first argument labels a failure, so every case needs at least one.
        EXPECT_EQ(RunHistoryCommand(c.args, out, err), c.status) << c.args.front();
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}
}  // namespace
