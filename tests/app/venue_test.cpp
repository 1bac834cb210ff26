// A whole venue with no hardware: the configuration written with zeltennis-cfg, the engine
// program started on pseudo-terminal lines, buttons pressed and console frames sent as the
// court controllers send them, the scoreboards read as the scoreboards read them, the state read
// back with zeltennis-cfg dump; then SIGTERM, the drivers switched off, and a restart that shows
// the same match.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <nlohmann/json.hpp>

#include "child_process.h"
#include "config/configuration.h"
#include "devices/console_frame.h"
#include "inputs/switch_frame.h"
#include "outputs/mdp_standard.h"
#include "outputs/rtd_text.h"
#include "scoreboard_line.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {
const std::string kEngine = ZELTEN_ENGINE_EXE;
const std::string kCfgTool = ZELTEN_CFG_EXE;
constexpr auto kDeadline = 30s;

json SerialPort(int number, const std::string& path) {
    return {{"kind", kPortSerial}, {"number", number}, {"name", path}};
}

class VenueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_rtd.Ok() && m_mdp.Ok() && m_switches.Ok() && m_console.Ok());
    }
    std::string Dir() const { return m_dir.path().toStdString(); }

    // Two courts: court 1 scored with the four buttons of switch controller 1, court 2 by an
    // HX 700 remote (controller 5); an RTD output and a standard direct output.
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
             {{{"port", SerialPort(1, m_rtd.Path())}, {"outputType", kOutputRtd}},
              {{"port", SerialPort(2, m_mdp.Path())}, {"outputType", kOutputMdpStandard}}}},
            {"inputs",
             {{{"port", SerialPort(3, switchPath)},
               {"inputType", kInputSwitch},
               {"firstController", 1},
               {"lastController", 1},
               {"dsplyPosMap", {0, -1, -1, -1, -1, -1, -1, -1}}},
              {{"port", SerialPort(4, m_console.SlavePath())},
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

    // The engine's own file as the engine loads it.
    CZelTenConfiguration LoadFile() const {
        CZelTenConfiguration config;
        config.SetDataDirectory(Dir());
        EXPECT_TRUE(config.LoadFromFile());
        return config;
    }

    void StartEngine(ChildProcess& engine, const std::string& expectPorts) {
        ASSERT_TRUE(engine.Start(kEngine, {"--no-window"}, Dir()));
        ASSERT_TRUE(engine.WaitForOutput("Stop with Ctrl+C", kDeadline))
            << engine.Out() << engine.Err();
        EXPECT_NE(engine.Out().find(expectPorts), std::string::npos) << engine.Out();
    }

    void PressSwitch(PtyPair& line, int sw) {
        const std::optional<SwitchFrameBytes> frame = EncodeSwitchFrame(sw);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(line.Send({frame->begin(), frame->end()}));
    }

    // The picture of the whole venue that the file describes, as the RTD output draws it.
    std::string ExpectedPicture() const {
        CZelTenConfiguration config = LoadFile();
        return BuildRtdText(config, false).text;
    }

    static bool LastDigitsAre(const ScoreboardLine& line, std::size_t from, int address,
                              const std::string& digits) {
        const std::vector<CMdpFrame> frames = line.DriverFrames();
        for (std::size_t i = frames.size(); i > from; --i) {
            const CMdpFrame& f = frames[i - 1];
            if (f.address == address && f.command == kMdpDigits)
                return std::string(f.data.begin(), f.data.end()) == digits;
        }
        return false;
    }

    static bool LastPictureIs(const ScoreboardLine& line, std::size_t from,
                              const std::string& picture) {
        const std::vector<std::string> pictures = line.Pictures();
        return pictures.size() > from && pictures.back() == picture;
    }

    QTemporaryDir m_dir;
    ScoreboardLine m_rtd;
    ScoreboardLine m_mdp;
    PtyPair m_switches;
    PtyPair m_console;
};

TEST_F(VenueTest, AMatchPlayedOnTheLinesSurvivesARestart) {
    ASSERT_NO_FATAL_FAILURE(WriteVenue(Venue(m_switches.SlavePath())));
    ChildProcess engine;
    ASSERT_NO_FATAL_FAILURE(StartEngine(engine, "outputs open 2 of 2, inputs open 2 of 2"));

    // Court 1 (Orvale controller 1): home takes two games of set 1 (the first press makes the
    // unplayed set 0), the visitor one; the next item is set 2, where the visitor takes two
    // games; two more presses select the winner mark and home gets it.
    for (int sw : {3, 3, 3, 4, 1, 4, 4, 1, 1, 3})
        ASSERT_NO_FATAL_FAILURE(PressSwitch(m_switches, sw));
    // Court 2 (HX 700, court 1 of the remote): 30-40 with the visitor serving, sets 6-4 2-3;
    // and the team scores of the dual match.
    CConsoleCourtState court;
    court.court = 1;
    court.homeGame = "30";
    court.visitorGame = "40";
    court.homeSets = {6, 2, -1};
    court.visitorSets = {4, 3, -1};
    court.serve = EConsoleServe::Visitor;
    const std::optional<MdpFrameBytes> courtFrame = EncodeConsoleCourtFrame(court);
    const std::optional<MdpFrameBytes> teamFrame = EncodeConsoleTeamFrame(3, 2);
    ASSERT_TRUE(courtFrame && teamFrame);
    ASSERT_TRUE(m_console.Send({courtFrame->begin(), courtFrame->end()}));
    ASSERT_TRUE(m_console.Send({teamFrame->begin(), teamFrame->end()}));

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
    ASSERT_TRUE(WaitForDump(played, &state)) << state.dump(1) << engine.Err();
    EXPECT_EQ(state["dsplyPositions"][0]["selectedItem"], 4);
    EXPECT_EQ(state["dsplyPositions"][0]["visitorWinner"], 0);

    // Both scoreboards show it: the Norvex controller the whole venue, the court drivers their
    // 16 digits (court 1 on driver 11, court 2 on driver 12).
    const std::string picture = ExpectedPicture();
    EXPECT_NE(picture.find("Ann Archer"), std::string::npos);
    EXPECT_TRUE(
        m_rtd.WaitFor([&](const auto& l) { return LastPictureIs(l, 0, picture); }, kDeadline))
        << (m_rtd.Pictures().empty() ? "no picture" : m_rtd.Pictures().back());
    const std::string digits = BuildStandardCourtDigits(LoadFile(), false);
    EXPECT_TRUE(m_mdp.WaitFor(
        [&](const auto& l) {
            return LastDigitsAre(l, 0, 11, digits.substr(0, 16)) &&
                   LastDigitsAre(l, 0, 12, digits.substr(16, 16));
        },
        kDeadline))
        << digits.substr(0, 32);

    // SIGTERM: the directly driven scoreboards are switched off and the program ends cleanly.
    const std::size_t framesBeforeStop = m_mdp.DriverFrames().size();
    engine.Signal(SIGTERM);
    EXPECT_EQ(engine.WaitForExit(kDeadline), 0) << engine.Out() << engine.Err();
    // The frame was on the line before the program ended; the reader may still be decoding it.
    EXPECT_TRUE(m_mdp.WaitFor(
        [&](const ScoreboardLine& l) {
            const std::vector<CMdpFrame> frames = l.DriverFrames();
            for (std::size_t i = framesBeforeStop; i < frames.size(); ++i)
                if (frames[i].command == kMdpAllOff && frames[i].address == kMdpBroadcast)
                    return true;
            return false;
        },
        kDeadline));

    // The restart brings the match back; only the run state that start-up resets changed.
    const std::size_t picturesBefore = m_rtd.Pictures().size();
    const std::size_t framesBefore = m_mdp.DriverFrames().size();
    ChildProcess again;
    ASSERT_NO_FATAL_FAILURE(StartEngine(again, "outputs open 2 of 2, inputs open 2 of 2"));
    json restarted = Dump();
    json expected = state;
    for (json& dp : expected["dsplyPositions"]) {
        dp["selectedItem"] = 1;
        dp["controllerPage"] = 1;
        dp["flashItem"] = 0;
        dp["flashCount"] = 0;
    }
    EXPECT_EQ(restarted, expected) << restarted.dump(1);
    EXPECT_TRUE(m_rtd.WaitFor(
        [&](const auto& l) { return LastPictureIs(l, picturesBefore, ExpectedPicture()); },
        kDeadline));
    EXPECT_TRUE(m_mdp.WaitFor(
        [&](const auto& l) {
            return LastDigitsAre(l, framesBefore, 11, digits.substr(0, 16)) &&
                   LastDigitsAre(l, framesBefore, 12, digits.substr(16, 16));
        },
        kDeadline));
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

    CConsoleCourtState court;
    court.homeGame = "15";
    court.homeSets = {1, -1, -1};
    court.visitorSets = {0, -1, -1};
    court.serve = EConsoleServe::Home;
    const std::optional<MdpFrameBytes> frame = EncodeConsoleCourtFrame(court);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(m_console.Send({frame->begin(), frame->end()}));
    json state;
    ASSERT_TRUE(WaitForDump(
        [](const json& s) {
            const json& c2 = s["dsplyPositions"][1];
            return c2["homeGame"] == 15 && c2["homeServe"] == 1 &&
                   c2["homeSetScores"] == json({1, -1, -1});
        },
        &state))
        << state.dump(1);
    const std::string picture = ExpectedPicture();
    EXPECT_TRUE(
        m_rtd.WaitFor([&](const auto& l) { return LastPictureIs(l, 0, picture); }, kDeadline));

    engine.Signal(SIGTERM);
    EXPECT_EQ(engine.WaitForExit(kDeadline), 0) << engine.Err();
}
}  // namespace
