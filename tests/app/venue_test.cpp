// A whole venue with no hardware: the configuration written with zeltennis-cfg, the engine
// program started, buttons pressed and console frames sent with zeltennis-court, the
// scoreboards read with zeltennis-board, the state read back with zeltennis-cfg dump; then
// SIGTERM, the drivers switched off, and a restart that shows the same match. Lines are
// pseudo-terminal cables between the programs and loopback TCP to the tools' listening ends.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <nlohmann/json.hpp>
#include <regex>

#include "child_process.h"
#include "config/configuration.h"
#include "outputs/rtd_text.h"
#include "pty_bridge.h"
#include "tools/board_picture.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {
const std::string kEngine = ZELTEN_ENGINE_EXE;
const std::string kCfgTool = ZELTEN_CFG_EXE;
const std::string kCourtTool = ZELTEN_COURT_EXE;
const std::string kBoardTool = ZELTEN_BOARD_EXE;
constexpr auto kDeadline = 30s;

json Port(int kind, int number, const std::string& name) {
    return {{"kind", kind}, {"number", number}, {"name", name}};
}

// The last whole picture a zeltennis-board printed that starts with `title` (pictures end with
// an empty line); empty when there is none yet.
std::string LastPicture(const std::string& out, const std::string& title) {
    const std::size_t end = out.rfind("\n\n");
    if (end == std::string::npos) return {};
    const std::size_t start = out.rfind(title, end);
    if (start == std::string::npos || (start > 0 && out[start - 1] != '\n')) return {};
    return out.substr(start, end + 1 - start);
}

// A tool that listens on a free loopback port: the address the engine is to connect to.
std::string ListenAddress(ChildProcess& tool) {
    if (!tool.WaitForError("listening on ", kDeadline)) return {};
    const std::regex line("listening on (127\\.0\\.0\\.1:[0-9]+)\n");
    std::smatch m;
    std::string err;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!std::regex_search(err = tool.Err(), m, line)) {
        if (std::chrono::steady_clock::now() >= deadline) return {};
        std::this_thread::sleep_for(20ms);
    }
    return m[1];
}

class VenueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_switches.Ok() && m_rtd.Ok());
        // The tools' ends that stay up across the engine's restarts: the HX 700 remote and the
        // direct scoreboard listen on loopback TCP, the RTD scoreboard reads its cable.
        ASSERT_TRUE(m_remote.Start(kCourtTool, {"--listen", "127.0.0.1:0"}, Dir()));
        ASSERT_TRUE(m_board.Start(kBoardTool, {"--listen", "127.0.0.1:0"}, Dir()));
        ASSERT_TRUE(m_rtdBoard.Start(kBoardTool, {"--device", m_rtd.ToolPath()}, Dir()));
        m_remoteAddress = ListenAddress(m_remote);
        m_boardAddress = ListenAddress(m_board);
        ASSERT_FALSE(m_remoteAddress.empty()) << m_remote.Err();
        ASSERT_FALSE(m_boardAddress.empty()) << m_board.Err();
    }
    std::string Dir() const { return m_dir.path().toStdString(); }

    // Two courts: court 1 scored with the four buttons of switch controller 1, court 2 by an
    // HX 700 remote (controller 5, court 1 of the remote); an RTD output to a Norvex controller
    // and a standard direct output.
    json Venue(const std::string& switchPath) const {
        json dp0 = {{"controller", 1},
                    {"enabled", 1},
                    {"homePlayers", {1, -1}},
                    {"visitorPlayers", {2, -1}}};
        json dp1 = {{"controller", 5},
                    {"enabled", 1},
                    {"homePlayers", {3, -1}},
                    {"visitorPlayers", {4, -1}}};
        return {
            {"homeTeamName", "Lakeside"},
            {"visitorTeamName", "Hillcrest"},
            {"players",
             {{{"number", 1}, {"name", "Ann Archer"}},
              {{"number", 2}, {"name", "Bea Baker"}},
              {{"number", 3}, {"name", "Cat Cooper"}},
              {{"number", 4}, {"name", "Dee Dyer"}}}},
            {"numDsplyPositions", 2},
            {"dsplyPositions", {dp0, dp1}},
            {"outputs",
             {{{"port", Port(kPortSerial, 1, m_rtd.EnginePath())}, {"outputType", kOutputRtd}},
              {{"port", Port(kPortNetwork, 2, m_boardAddress)},
               {"outputType", kOutputMdpStandard}}}},
            {"inputs",
             {{{"port", Port(kPortSerial, 3, switchPath)},
               {"inputType", kInputSwitch},
               {"firstController", 1},
               {"lastController", 1},
               {"dsplyPosMap", {0, -1, -1, -1, -1, -1, -1, -1}}},
              {{"port", Port(kPortNetwork, 4, m_remoteAddress)},
               {"inputType", kInputHx700},
               {"firstController", 5},
               {"lastController", 5},
               {"dsplyPosMap", {1, -1, -1, -1, -1, -1, -1, -1}}}}},
        };
    }

    void WriteVenue(const json& venue) {
        ChildProcess cfg;
        ASSERT_TRUE(cfg.Start(kCfgTool, {"write", "ZelTenCfg.dat"}, Dir()));
        cfg.Write(venue.dump());
        cfg.CloseInput();
        ASSERT_EQ(cfg.WaitForExit(kDeadline), 0) << cfg.Err();
    }

    json Dump() {
        const RunResult r = RunProgram(kCfgTool, {"dump"}, Dir());
        EXPECT_EQ(r.nExitCode, 0) << r.strErr;
        return r.nExitCode == 0 ? json::parse(r.strOut) : json();
    }

    // Polls the file with zeltennis-cfg dump until the condition holds.
    bool WaitForDump(const std::function<bool(const json&)>& done, json* last) {
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        for (;;) {
            *last = Dump();
            if (!last->is_null() && done(*last)) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(100ms);
        }
    }

    void StartEngine(ChildProcess& engine, const std::string& expectPorts) {
        ASSERT_TRUE(engine.Start(kEngine, {"--no-window"}, Dir()));
        ASSERT_TRUE(engine.WaitForOutput("Stop with Ctrl+C", kDeadline))
            << engine.Out() << engine.Err();
        EXPECT_NE(engine.Out().find(expectPorts), std::string::npos) << engine.Out();
    }

    // Presses buttons on the switch box's cable, as one zeltennis-court call.
    void Press(const std::vector<std::string>& commands) {
        std::vector<std::string> args = {"--device", m_switches.ToolPath()};
        args.insert(args.end(), commands.begin(), commands.end());
        const RunResult r = RunProgram(kCourtTool, args, Dir());
        ASSERT_EQ(r.nExitCode, 0) << r.strErr;
    }
    // Sends on the remote's connection (commands on its standard input).
    void Remote(const std::string& commands) { m_remote.Write(commands + "\n"); }

    // What the RTD scoreboard is to show for the state in the engine's file.
    std::string ExpectedRtdPicture() const {
        CZelTenConfiguration config;
        config.SetDataDirectory(Dir());
        EXPECT_TRUE(config.LoadFromFile());
        const std::optional<CBoardRtdPicture> picture =
            DecodeRtdText(BuildRtdText(config, false).text);
        return picture ? DescribeRtdPicture(*picture) : std::string("?");
    }

    bool WaitForBoard(ChildProcess& board, const std::string& title,
                      const std::function<bool(const std::string&)>& shows) {
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (!shows(LastPicture(board.Out(), title))) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    QTemporaryDir m_dir;
    PtyBridge m_switches;
    PtyBridge m_rtd;
    ChildProcess m_remote;
    ChildProcess m_board;
    ChildProcess m_rtdBoard;
    std::string m_remoteAddress;
    std::string m_boardAddress;
};

// The direct scoreboard's lines of the two courts in play (its time line varies): its courts
// are the controller numbers.
const std::string kCourt1Digits =
    "court 1: home game  0 sets 2 _ _ | visitor game  0 sets 0 1 _ | home \"Ann Archer\" | "
    "visitor \"Bea Baker\"\n";
const std::string kCourt5Digits =
    "court 5: home game 30 sets 6 2 _ | visitor game 40 sets 4 3 _ | serve visitor | home \"Cat "
    "Cooper\" | visitor \"Dee Dyer\"\n";

TEST_F(VenueTest, AMatchPlayedOnTheLinesSurvivesARestart) {
    ASSERT_NO_FATAL_FAILURE(WriteVenue(Venue(m_switches.EnginePath())));
    ChildProcess engine;
    ASSERT_NO_FATAL_FAILURE(StartEngine(engine, "outputs open 2 of 2, inputs open 2 of 2"));

    // Court 1 (Orvale controller 1): home takes two games of set 1 (the first press makes the
    // unplayed set 0), the visitor one; the next item is set 2, where the visitor takes two
    // games; two more presses select the winner mark and home gets it.
    ASSERT_NO_FATAL_FAILURE(Press({"switch", "3", "switch", "3", "switch", "3", "switch", "4"}));
    ASSERT_NO_FATAL_FAILURE(Press({"switch 1; switch 4; switch 4; switch 1; switch 1; switch 3"}));
    // Court 2: 30-40 with the visitor serving, sets 6-4 2-3; and the dual match's team scores.
    Remote("court 1 30 40 6-4 2-3 serve visitor");
    Remote("team 3 2");

    json state;
    const auto played = [](const json& s) {
        const json& c1 = s["dsplyPositions"][0];
        const json& c2 = s["dsplyPositions"][1];
        return c1["homeSetScores"] == json({2, -1, -1}) &&
               c1["visitorSetScores"] == json({0, 1, -1}) && c1["homeWinner"] == 1 &&
               c2["homeGame"] == 30 && c2["visitorGame"] == 40 &&
               c2["homeSetScores"] == json({6, 2, -1}) &&
               c2["visitorSetScores"] == json({4, 3, -1}) && c2["visitorServe"] == 1 &&
               c2["homeServe"] == 0 && s["homeTeamScore"] == 3 && s["visitorTeamScore"] == 2;
    };
    ASSERT_TRUE(WaitForDump(played, &state)) << state.dump(1) << engine.Err() << m_remote.Err();
    EXPECT_EQ(state["dsplyPositions"][0]["selectedItem"], 4);
    EXPECT_EQ(state["dsplyPositions"][0]["visitorWinner"], 0);

    // Both scoreboards show it: the Norvex controller the whole venue, the court drivers their
    // digits and names.
    const std::string picture = ExpectedRtdPicture();
    EXPECT_NE(picture.find("\"Ann Archer\" v \"Bea Baker\""), std::string::npos) << picture;
    EXPECT_TRUE(WaitForBoard(
        m_rtdBoard, "RTD picture:", [&](const std::string& shown) { return shown == picture; }))
        << "expected:\n"
        << picture << "shown:\n"
        << m_rtdBoard.Out() << m_rtdBoard.Err() << engine.Err();
    const auto inPlay = [](const std::string& shown) {
        return shown.find(kCourt1Digits) != std::string::npos &&
               shown.find(kCourt5Digits) != std::string::npos &&
               shown.find("team scores  3 -  2") != std::string::npos;
    };
    EXPECT_TRUE(WaitForBoard(m_board, "scoreboards (standard):", inPlay)) << m_board.Out();

    // SIGTERM: the directly driven scoreboards are switched off and the program ends cleanly.
    engine.Signal(SIGTERM);
    EXPECT_EQ(engine.WaitForExit(kDeadline), 0) << engine.Out() << engine.Err();
    EXPECT_TRUE(WaitForBoard(m_board, "scoreboards (standard):", [](const std::string& shown) {
        return shown.find("court 1: blank\n") != std::string::npos &&
               shown.find("court 5: blank\n") != std::string::npos &&
               shown.find("team scores __ - __") != std::string::npos;
    })) << m_board.Out();

    // The restart brings the match back; only the run state that start-up resets changed.
    ChildProcess again;
    ASSERT_NO_FATAL_FAILURE(StartEngine(again, "outputs open 2 of 2, inputs open 2 of 2"));
    json expected = state;
    for (json& dp : expected["dsplyPositions"]) {
        dp["selectedItem"] = 1;
        dp["controllerPage"] = 1;
        dp["flashItem"] = 0;
        dp["flashCount"] = 0;
    }
    EXPECT_EQ(Dump(), expected);
    EXPECT_TRUE(WaitForBoard(m_board, "scoreboards (standard):", inPlay)) << m_board.Out();
    EXPECT_EQ(ExpectedRtdPicture(), picture);
    // And the courts play on where they were: the remote's next frame is taken, the switch box
    // starts again from its first item (set 1).
    Remote("court 1 40 40 6-4 2-3 serve visitor");
    ASSERT_NO_FATAL_FAILURE(Press({"switch", "4"}));
    ASSERT_TRUE(WaitForDump(
        [](const json& s) {
            return s["dsplyPositions"][1]["homeGame"] == 40 &&
                   s["dsplyPositions"][0]["visitorSetScores"] == json({1, 1, -1});
        },
        &state))
        << state.dump(1);
    again.Signal(SIGTERM);
    EXPECT_EQ(again.WaitForExit(kDeadline), 0) << again.Err();
}

TEST_F(VenueTest, APortWhoseDeviceIsMissingIsReportedAndTheRestOfTheVenueRuns) {
    ASSERT_NO_FATAL_FAILURE(WriteVenue(Venue("/dev/ttyZT-unplugged")));
    ChildProcess engine;
    ASSERT_NO_FATAL_FAILURE(StartEngine(engine, "outputs open 2 of 2, inputs open 1 of 2"));
    EXPECT_TRUE(engine.WaitForError(
        "zeltennis: Input 1 (Switch, /dev/ttyZT-unplugged 9600 8N1) did not open: the device "
        "/dev/ttyZT-unplugged does not exist",
        kDeadline))
        << engine.Err();

    Remote("court 1 15 0 1-0 serve home");
    json state;
    ASSERT_TRUE(WaitForDump(
        [](const json& s) {
            const json& c2 = s["dsplyPositions"][1];
            return c2["homeGame"] == 15 && c2["homeServe"] == 1 &&
                   c2["homeSetScores"] == json({1, -1, -1});
        },
        &state))
        << state.dump(1);
    const std::string picture = ExpectedRtdPicture();
    EXPECT_TRUE(WaitForBoard(m_rtdBoard, "RTD picture:", [&](const std::string& shown) {
        return shown == picture;
    })) << m_rtdBoard.Out();

    engine.Signal(SIGTERM);
    EXPECT_EQ(engine.WaitForExit(kDeadline), 0) << engine.Err();
}
TEST_F(VenueTest, SighupSwitchesTheBoardsOffAndSavesLikeSigterm) {
    // A closed terminal ends the run in the same order as SIGTERM.
    ASSERT_NO_FATAL_FAILURE(WriteVenue(Venue(m_switches.EnginePath())));
    ChildProcess engine;
    ASSERT_NO_FATAL_FAILURE(StartEngine(engine, "outputs open 2 of 2, inputs open 2 of 2"));
    Remote("court 1 15 30 1-2 serve home");
    EXPECT_TRUE(WaitForBoard(m_board, "scoreboards (standard):", [](const std::string& shown) {
        return shown.find("court 5: home game 15 sets 1 _ _ | visitor game 30") !=
               std::string::npos;
    })) << m_board.Out();

    engine.Signal(SIGHUP);
    EXPECT_EQ(engine.WaitForExit(kDeadline), 0) << engine.Out() << engine.Err();
    EXPECT_NE(engine.Out().find("ZelTennis stopped."), std::string::npos) << engine.Out();
    EXPECT_TRUE(WaitForBoard(m_board, "scoreboards (standard):", [](const std::string& shown) {
        return shown.find("court 1: blank\n") != std::string::npos &&
               shown.find("court 5: blank\n") != std::string::npos &&
               shown.find("team scores __ - __") != std::string::npos;
    })) << m_board.Out();
    const json state = Dump();
    EXPECT_EQ(state["dsplyPositions"][1]["homeGame"], 15) << state.dump(1);
    EXPECT_EQ(state["dsplyPositions"][1]["visitorGame"], 30) << state.dump(1);
}
}  // namespace
