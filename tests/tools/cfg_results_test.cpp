// zeltennis-cfg results: a day's matches from the history files and the configuration file of a
// folder, as a table, CSV and JSON, one court's only, and the mistakes of a command line named.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "config/config_file.h"
#include "config/configuration.h"
#include "history/local_zone.h"
#include "tools/cfg/results_command.h"

namespace {
// 2026-12-18 12:00 UTC
constexpr std::int64_t kNoon = 1797595200000;

// Writes a folder with one day's history and a configuration file, on which each test runs the
// command. GoogleTest builds a new fixture per test, so a test may delete a file without harm to
// the others.
class CfgResults : public CentralEurope {
  protected:
    void SetUp() override {
        // An override replaces the base's SetUp, so it has to be called by name. The expected
        // times are local ones, an hour ahead of the UTC times in the records.
        CentralEurope::SetUp();
        m_folder = m_dir.path().toStdString();
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a command reads the file. Court 1 gets its players at 10:00, its first score at 10:05
        // and its winner at 10:41. The record after the cut line must still count, as it holds the
        // winner.
        std::ofstream(m_folder + "/History.2026-12-18.jsonl")
            << R"({"time":"2026-12-18T10:00:00.000Z","source":{"kind":"operator","window":"Display Position editor"},"court":1,"before":{"homePlayers[0]":0,"visitorPlayers[0]":0},"after":{"homePlayers[0]":1,"visitorPlayers[0]":2}})"
               "\n"
            << R"({"time":"2026-12-18T10:05:00.000Z","source":{"kind":"input","input":1,"controller":1},"court":1,"before":{"homeSetScores[0]":-1,"visitorSetScores[0]":-1},"after":{"homeSetScores[0]":6,"visitorSetScores[0]":4}})"
               "\n"
            << R"({"time":"2026-12-18T10:30:00.000Z","source":{"kind":"input","input":1,"controller":2},"court":2,"before":{"homeGame":0},"after":{"homeGame":15}})"
               "\n"
            << R"({"time":"2026-12-18T10:40:00.000Z","source":{"kind":"input","input":1,"controller":1},"court":1,"before":{"homeSetScores[1]":-1,"visitorSetScores[1]":-1},"after":{"homeSetScores[1]":6,"visitorSetScores[1]":3}})"
               "\n"
            << R"({"time":"2026-12-18T10:41:00.0)"  // cut by a kill
               "\n"
            << R"({"time":"2026-12-18T10:41:00.000Z","source":{"kind":"input","input":1,"controller":1},"court":1,"before":{"homeWinner":0},"after":{"homeWinner":1}})"
               "\n";
        // The file as it stands after the records: court 2's players were set on another day.
        CZelTenConfiguration config;
        config.SetNumDsplyPositions(2);
        for (int i = 0; i < 2; ++i) {
            config.AddDsplyPosition();
            // The index counts from 0 and the controllers from 1, so entry 0 belongs to court 1.
            config.GetDsplyPositionPtr(i)->SetController(i + 1);
        }
        config.InsertPlayer(0, CZelTenPlayer(1, "Ann Lee"));
        // The file holds Latin-1, where 0xEB is the ë. The tests expect the name back in UTF-8.
        config.InsertPlayer(1, CZelTenPlayer(2, "Zo\xEB"));
        config.InsertPlayer(2, CZelTenPlayer(3, "Bo Sun"));
        CZelTenDsplyPosition* court2 = config.GetDsplyPositionPtr(1);
        // No history record names these players, so the command can know them only from the
        // configuration file. Court 1 is the other way round: its players 1 and 2 stand in the
        // history and are not set here.
        court2->SetHomePlayer(0, 3);
        court2->SetVisitorPlayer(0, 4);  // no such player in the list
        // Agrees with the last history record of court 2, whose game went from 0 to 15.
        court2->SetHomeGame(15);
        const std::vector<std::uint8_t> bytes = EncodeConfigurationFile(config);
        // Binary mode keeps the bytes as encoded on platforms that translate line ends in text
        // mode.
        std::ofstream(m_folder + "/ZelTenCfg.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    struct Run {
        int status;
        std::string out, err;
    };
    // Runs the command as if called at kNoon, so a call without --date means 2026-12-18 whatever
    // the real day is. The folder goes last, after the options and their values.
    Run Results(std::vector<std::string> args) {
        args.push_back(m_folder);
        std::ostringstream out, err;
        const int status = RunResultsCommand(args, out, err, kNoon);
        return {status, out.str(), err.str()};
    }

    // Deletes the folder with its files when the fixture is destroyed.
    QTemporaryDir m_dir;
    std::string m_folder;
};

TEST_F(CfgResults, TheDaysMatchesAsATableCsvAndJson) {
    const Run table = Results({});
    EXPECT_EQ(table.status, 0);
    // Court 1 starts with its first score at 10:05 UTC and not with the choice of players at
    // 10:00, so 11:05 to 11:41 makes 36 minutes. Court 2 has no winner and therefore no end. Its
    // player 4 is not in the list and appears by number.
    EXPECT_EQ(table.out,
              "court  start     end       duration  home                        sets          "
              "visitor                     winner   ended\n"
              "1      11:05:00  11:41:00  0:36:00   Ann Lee                     6-4 6-3       "
              "Zoë                         home     winner\n"
              "2      11:30:00  -         -         Bo Sun                      -             "
              "player 4                    -        playing\n");
    // The line that was cut off costs only itself: it is counted on the error output, and the
    // status above stays 0.
    EXPECT_EQ(table.err,
              "zeltennis-cfg: 1 line(s) of the history files are not history records and were "
              "left out\n");

    const Run json = Results({"--format", "json", "--court", "1", "--date", "2026-12-18"});
    EXPECT_EQ(json.status, 0);
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["date"], "2026-12-18");
    ASSERT_EQ(doc["matches"].size(), 1u);
    // No record touches the third set, so its score is still unset, which the JSON shows as null
    // and not as -1.
    EXPECT_EQ(doc["matches"][0]["home"]["sets"], nlohmann::json::parse("[6,6,null]"));
    EXPECT_EQ(doc["matches"][0]["visitor"]["players"][0]["name"], "Zoë");
    EXPECT_EQ(doc["matches"][0]["winner"], "home");
    EXPECT_EQ(doc["matches"][0]["durationSeconds"], 36 * 60);

    const Run csv = Results({"--format", "csv"});
    EXPECT_EQ(csv.status, 0);
    std::istringstream lines(csv.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u);  // the header and two matches
    // Only the start of the row is compared, and 33 is exactly the length of the expected text.
    // Change the two together, or they can never be equal.
    EXPECT_EQ(rows[1].substr(0, 33), "\"2026-12-18\",1,1,\"singles\",1,\"Ann");
    EXPECT_EQ(rows[2].substr(0, 28), "\"2026-12-18\",2,2,\"singles\",3");
}

TEST_F(CfgResults, OtherDaysAndMistakes) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    // A day or court without matches is no error: the table is then just this heading, with status
    // 0.
    const std::string head =
        "court  start     end       duration  home                        sets          visitor "
        "                    winner   ended\n";
    const std::string usage =
        "usage: zeltennis-cfg results [--date YYYY-MM-DD] [--court N] [--format "
        "table|csv|json] [FOLDER]\n";
    const std::string cut =
        "zeltennis-cfg: 1 line(s) of the history files are not history records and were left "
        "out\n";
    // Status 0 is a finished run, 1 a day without history and 2 a mistake in the command line,
    // which also prints the usage. For 2026-12-22 the files must date from 2026-12-19 on, three
    // days back, so that of the 18th is too old. For 2026-12-17 it is read, and its cut line is
    // reported although no match is listed.
    const Case cases[] = {
        {{"--date", "2026-12-17"}, 0, head, cut},
        {{"--court", "3"}, 0, head, cut},
        {{"--date", "2026-12-22"},
         1,
         "",
         "zeltennis-cfg: no score history in " + m_folder +
             " for 2026-12-22 (no History.*.jsonl from 2026-12-19 on)\n"},
        {{"--date", "18.12.2026"},
         2,
         "",
         "zeltennis-cfg: --date needs a date as YYYY-MM-DD, not '18.12.2026'\n" + usage},
        {{"--format", "xml"},
         2,
         "",
         "zeltennis-cfg: --format is table, csv or json, not 'xml'\n" + usage},
        {{"--court", "0"},
         2,
         "",
         "zeltennis-cfg: --court needs a court number (1 and up), not '0'\n" + usage},
        {{"--frob"},
         2,
         "",
         "zeltennis-cfg: results: unknown or incomplete option '--frob'\n" + usage},
    };
    for (const Case& c : cases) {
        const Run r = Results(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.front();
        EXPECT_EQ(r.out, c.out) << c.args.front();
        EXPECT_EQ(r.err, c.err) << c.args.front();
    }
}

TEST_F(CfgResults, WithoutTheConfigurationFileTheNamesAreMissing) {
    // Takes away the source of the names but leaves the history in place.
    std::filesystem::remove(m_folder + "/ZelTenCfg.dat");
    const Run json = Results({"--format", "json", "--court", "1"});
    EXPECT_EQ(json.status, 0);
    // Searched for and not compared whole, because the error output also holds the note on the cut
    // line.
    EXPECT_NE(json.err.find("ZelTenCfg.dat cannot be read: the results are without the players' "
                            "names"),
              std::string::npos)
        << json.err;
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    ASSERT_EQ(doc["matches"].size(), 1u);
    // The number 1 comes from the history record, so it is still known. The name is given as empty
    // text and the key is not dropped.
    EXPECT_EQ(doc["matches"][0]["home"]["players"][0],
              nlohmann::json::parse(R"({"number":1,"name":""})"));
}
}  // namespace
