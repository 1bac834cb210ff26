// The engine with real lines: ports that open and ports that do not, and button presses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/feed_link.h"
#include "devices/mdp_frame.h"
#include "engine_fixture.h"
#include "feed/feed_messages.h"
#include "support/bounded_wait.h"
#include "support/pty_pair.h"
#include "support/tcp_peer.h"
#include "support/venue_support.h"

namespace {
using venue::OneCourtOnALine;
using venue::Serial;
using venue::SwitchFrame;
using venue::WaitUntil;

TEST_F(EngineTest, ReportsAPortWhoseDeviceIsMissingAndRunsTheOthers) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    WriteVenue([&](CZelTenConfiguration& c) {
        CZelTenPortInput missing;
        missing.SetSettings(Serial(1, "/dev/ttyZT-gone"));
        c.SetInput(-1, missing);
        CZelTenPortInput present;
        present.SetSettings(Serial(2, line.SlavePath()));
        present.SetFirstController(2);
        present.SetLastController(2);
        c.SetInput(-1, present);
        CZelTenPortOutput output;
        output.SetSettings(Serial(3, "/dev/ttyZT-gone-too"));
        c.SetOutput(-1, output);
    });
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    const StartReport& r = engine.GetStartReport();
    EXPECT_EQ(r.nNumInputs, 2);
    EXPECT_EQ(r.nOpenInputs, 1);
    EXPECT_EQ(r.nNumOutputs, 1);
    EXPECT_EQ(r.nOpenOutputs, 0);
    EXPECT_TRUE(engine.GetConfiguration().GetInputPtr(1)->IsOpen());
    ASSERT_EQ(m_messages.size(), 2u);
    // Outputs first, as they were opened; what the line said may follow in brackets.
    EXPECT_EQ(m_messages[0].rfind("Output 1 (RTD, /dev/ttyZT-gone-too 9600 8N1) did not open: "
                                  "the device /dev/ttyZT-gone-too does not exist",
                                  0),
              0u)
        << m_messages[0];
    EXPECT_EQ(m_messages[1].rfind("Input 1 (Switch, /dev/ttyZT-gone 9600 8N1) did not open: "
                                  "the device /dev/ttyZT-gone does not exist",
                                  0),
              0u)
        << m_messages[1];
    engine.Stop();
    EXPECT_FALSE(engine.GetConfiguration().GetInputPtr(1)->IsOpen());
}
TEST_F(EngineTest, ButtonPressesOnALineScoreAndTheMatchSurvivesARestart) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    WriteVenue([&](CZelTenConfiguration& c) { OneCourtOnALine(c, line.SlavePath()); });
    {
        Engine& engine = MakeEngine();
        // Listeners hear every refresh (one per commit of court messages, which may cover
        // several); a removed one hears nothing more.
        std::atomic<int> heard{0}, removedHeard{0};
        engine.AddRefreshListener([&] { ++heard; });
        engine.RemoveRefreshListener(engine.AddRefreshListener([&] { ++removedHeard; }));
        ASSERT_TRUE(engine.Start());
        ASSERT_EQ(engine.GetStartReport().nOpenInputs, 1) << m_messages.front();
        // Orvale controller 1: switch 3 is a home game in the selected set 1 (the first makes
        // the unplayed set 0), switch 1 selects set 2, switch 4 is a visitor game there.
        for (int sw : {3, 3, 3, 1, 4, 4}) ASSERT_TRUE(line.Send(SwitchFrame(sw)));
        CZelTenConfiguration& live = engine.GetConfiguration();
        ASSERT_TRUE(WaitUntil([&] { return live.GetCourtMessagesCommitted() == 6; }))
            << live.GetCourtMessagesCommitted();
        const int refreshes = static_cast<int>(engine.GetRefreshCount());
        EXPECT_GE(refreshes, 1);
        EXPECT_LE(refreshes, 6);
        EXPECT_EQ(heard.load(), refreshes);
        EXPECT_EQ(removedHeard.load(), 0);
        // An operator's change is heard at once.
        VenueChange change;
        change.strSource = "main window";
        change.homeTeamScore = 4;
        engine.GetChanges().Submit(change);
        EXPECT_GE(heard.load(), refreshes + 1);
        const CZelTenDsplyPosition dp = engine.GetConfiguration().GetDsplyPosition(0);
        EXPECT_EQ(dp.GetHomeSetScore(0), 2);
        EXPECT_EQ(dp.GetVisitorSetScore(1), 1);
        EXPECT_EQ(dp.GetSelectedItem(), 2);
        engine.Stop();
    }
    Engine& again = MakeEngine();
    ASSERT_TRUE(again.Start());
    const CZelTenDsplyPosition dp = again.GetConfiguration().GetDsplyPosition(0);
    EXPECT_EQ(dp.GetHomeSetScore(0), 2);
    EXPECT_EQ(dp.GetVisitorSetScore(0), -1);
    EXPECT_EQ(dp.GetVisitorSetScore(1), 1);
    EXPECT_EQ(dp.GetSelectedItem(), 1);  // the run state starts afresh
    EXPECT_TRUE(dp.GetEnabled());
}
}  // namespace

namespace {
using namespace std::chrono_literals;

// A device path that a test makes appear, as udev does when an adapter is plugged in: a link
// to a pseudo-terminal's slave, made in one rename.
void PointLink(const std::filesystem::path& link, const std::string& target) {
    const std::filesystem::path tmp = link.string() + ".tmp";
    std::filesystem::remove(tmp);
    std::filesystem::create_symlink(target, tmp);
    std::filesystem::rename(tmp, link);
}

// The other program, started with a plain fork and exec rather than QProcess: Qt starts
// children with a clone that shares the parent's memory until the exec, which the thread
// sanitizer cannot follow (it then misses the parent's later locking). Output goes to a file.
class OtherProgram {
  public:
    bool Start(const std::string& exe, const std::string& workDir) {
        m_out = workDir + "/holder.out";
        const int fd = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const char* argv[] = {exe.c_str(), "--no-window", nullptr};
        m_pid = ::fork();
        if (m_pid == 0) {
            if (::chdir(workDir.c_str()) != 0) ::_exit(127);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::close(fd);
        return m_pid > 0;
    }
    ~OtherProgram() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    std::string Out() const {
        std::ifstream in(m_out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The exit status after SIGTERM, or -1.
    int Stop() {
        if (m_pid <= 0) return -1;  // -1 would signal every process
        ::kill(m_pid, SIGTERM);
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t m_pid = -1;
    std::string m_out;
};

class EnginePorts : public EngineTest {
  protected:
    bool HasMessage(const std::string& text) {
        std::lock_guard<std::mutex> lock(m_messagesLock);
        return std::find(m_messages.begin(), m_messages.end(), text) != m_messages.end();
    }
    int CountMessages(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(m_messagesLock);
        return static_cast<int>(
            std::count_if(m_messages.begin(), m_messages.end(),
                          [&](const std::string& m) { return m.rfind(prefix, 0) == 0; }));
    }
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> lock(m_messagesLock);
        return m_messages;
    }
};

// Staff plug the adapters in after starting the program: the ports open by themselves and
// serve, and the records stay as they were.
TEST_F(EnginePorts, ADeviceCreatedAfterTheStartOpensByItselfAndServesPresses) {
    const std::filesystem::path inputLink = Dir() / "ttySWITCH";
    const std::filesystem::path outputLink = Dir() / "ttyBOARD";
    const std::filesystem::path directLink = Dir() / "ttyOUTDOOR";
    WriteVenue([&](CZelTenConfiguration& c) {
        c.SetNumDsplyPositions(2);
        for (int i = 0; i < 2; ++i) {
            CZelTenDsplyPosition dp;
            dp.SetController(i + 1);
            dp.SetEnabled(TRUE);
            c.AddDsplyPosition();
            c.SetDsplyPosition(i, dp);
        }
        CZelTenPortOutput output;
        output.SetSettings(Serial(1, outputLink.string()));
        c.SetOutput(-1, output);
        output.SetSettings(Serial(3, directLink.string()));
        output.SetOutputType(kOutputMdpBrenmoor);
        c.SetOutput(-1, output);
        CZelTenPortInput input;  // controllers 1 to 1: one box for both courts
        input.SetSettings(Serial(2, inputLink.string()));
        input.SetDsplyPosMap({0, 1, -1, -1, -1, -1, -1, -1});
        c.SetInput(-1, input);
    });
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    const StartReport& r = engine.GetStartReport();
    EXPECT_EQ(r.nOpenInputs, 0);
    EXPECT_EQ(r.nOpenOutputs, 0);
    ASSERT_EQ(Messages().size(), 3u);
    EXPECT_EQ(Messages()[1].rfind("Output 2 (MDP-Brenmoor (Outdoor), " + directLink.string() +
                                      " 9600 8N1) did not open: the device " + directLink.string() +
                                      " does not exist",
                                  0),
              0u)
        << Messages()[1];
    EXPECT_NE(Messages()[1].find("; it is tried again about once a second."), std::string::npos);
    EXPECT_EQ(Messages()[0], "Output 1 (RTD, " + outputLink.string() +
                                 " 9600 8N1) did not open: the device " + outputLink.string() +
                                 " does not exist (No such file or directory); it is tried again "
                                 "about once a second.");
    EXPECT_EQ(Messages()[2], "Input 1 (Switch, " + inputLink.string() +
                                 " 9600 8N1) did not open: the device " + inputLink.string() +
                                 " does not exist (No such file or directory); it is tried again "
                                 "about once a second.");
    const CZelTenPortInput recordBefore = engine.GetConfiguration().GetInput(0);

    // The ports are tried again quietly for two seconds (about two attempts each), then the
    // adapters are plugged in.
    EXPECT_TRUE(StaysFalseFor(2s, [&] { return Messages().size() != 3u; })) << Messages().back();
    PtyPair switchBox, board, outdoor;
    ASSERT_TRUE(switchBox.Ok() && board.Ok() && outdoor.Ok());
    PointLink(inputLink, switchBox.SlavePath());
    PointLink(outputLink, board.SlavePath());
    PointLink(directLink, outdoor.SlavePath());
    ASSERT_TRUE(WaitUntil([&] {
        return HasMessage("Port " + inputLink.string() + ": now open") &&
               HasMessage("Port " + outputLink.string() + ": now open") &&
               HasMessage("Port " + directLink.string() + ": now open");
    })) << Messages().back();
    // The boards are drawn at once, without waiting for a court: the six outdoor drivers are
    // declared, then get their digits.
    EXPECT_FALSE(board.Receive(4100, 10s).empty());
    const std::vector<std::uint8_t> frames = outdoor.Receive(12 * kMdpFrameLength, 10s);
    ASSERT_EQ(frames.size(), 12 * kMdpFrameLength);
    std::string commands;
    for (std::size_t at = 0; at < frames.size(); at += kMdpFrameLength) {
        const auto frame = DecodeMdpFrame(std::span(frames).subspan(at, kMdpFrameLength));
        commands += frame ? static_cast<char>(frame->command) : '?';
    }
    EXPECT_EQ(commands, "RRRRRRDDDDDD");

    // Orvale: switch 3 is a home game of controller 1; switch 8 a visitor game of controller 2,
    // past the input's range but inside its map.
    for (int sw : {3, 3, 8}) ASSERT_TRUE(switchBox.Send(SwitchFrame(sw)));
    ASSERT_TRUE(
        WaitUntil([&] { return engine.GetConfiguration().GetCourtMessagesCommitted() == 3; }));
    EXPECT_EQ(engine.GetConfiguration().GetDsplyPosition(0).GetHomeSetScore(0), 1);
    EXPECT_EQ(engine.GetConfiguration().GetDsplyPosition(1).GetVisitorSetScore(0), 0);
    ASSERT_TRUE(switchBox.Send(SwitchFrame(8)));
    ASSERT_TRUE(
        WaitUntil([&] { return engine.GetConfiguration().GetCourtMessagesCommitted() == 4; }));
    EXPECT_EQ(CountMessages("Input 1 hears controller"), 1);
    EXPECT_TRUE(HasMessage(
        "Input 1 hears controller 2, outside its range 1 to 1; widen the range in Configure "
        "Input"));
    // Each port was reported once at the start and once when it came: no report per retry.
    EXPECT_EQ(CountMessages("Port "), 3) << Messages().back();

    const CZelTenPortInput recordAfter = engine.GetConfiguration().GetInput(0);
    EXPECT_EQ(recordAfter.GetSettings(), recordBefore.GetSettings());
    EXPECT_EQ(recordAfter.GetFirstController(), 1);
    EXPECT_EQ(recordAfter.GetLastController(), 1);
    engine.Stop();
}

TEST_F(EnginePorts, TwoRecordsOnOnePortAreReportedByNameAndOnlyTheFirstOpens) {
    PtyPair line, other;
    TcpPeer server;
    ASSERT_TRUE(line.Ok() && other.Ok() && server.Ok());
    const std::filesystem::path alias = Dir() / "ttyALIAS";
    std::filesystem::create_symlink(line.SlavePath(), alias);
    PortSettings network;
    network.nKind = kPortNetwork;
    network.nPort = 5;
    network.strName = server.Name();
    WriteVenue([&](CZelTenConfiguration& c) {
        CZelTenPortOutput rtd;
        rtd.SetSettings(network);
        c.SetOutput(-1, rtd);
        CZelTenPortOutput direct;
        direct.SetSettings(Serial(7, other.SlavePath()));
        direct.SetOutputType(kOutputMdpZorrin);
        c.SetOutput(-1, direct);
        PortSettings sameNumber = Serial(7, Dir().string() + "/ttyNONE");
        direct.SetSettings(sameNumber);
        c.SetOutput(-1, direct);
        CZelTenPortInput input;
        input.SetSettings(Serial(1, line.SlavePath()));
        c.SetInput(-1, input);
        input.SetSettings(Serial(2, alias.string()));  // the same device under another name
        c.SetInput(-1, input);
        network.nPort = 6;
        input.SetSettings(network);
        c.SetInput(-1, input);
    });
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    EXPECT_EQ(
        Messages(),
        (std::vector<std::string>{
            "Output 3 (MDP-Zorrin, " + Dir().string() +
                "/ttyNONE 9600 8N1) did not open: Output 2 uses the same port number 7 "
                "for its drivers.",
            "Input 2 (Switch, " + alias.string() +
                " 9600 8N1) did not open: Input 1 uses the same device " + alias.string() + ".",
            "Input 3 (Switch, TCP " + server.Name() +
                ") did not open: Output 1 uses the same server " + server.Name() + "."}));
    const StartReport& r = engine.GetStartReport();
    EXPECT_EQ(r.nOpenOutputs, 2);
    EXPECT_EQ(r.nOpenInputs, 1);
    EXPECT_FALSE(engine.GetConfiguration().GetInputPtr(1)->IsOpen());
    EXPECT_FALSE(engine.GetConfiguration().GetInputPtr(2)->IsOpen());
    EXPECT_FALSE(engine.GetConfiguration().GetOutputPtr(2)->IsRunning());
    engine.Stop();
}

// The same records handed to the running venue as one change (a dialog's OK, `apply`): the
// start's refusal, the start's messages, and only the first of each pair opens.
TEST_F(EnginePorts, AChangeWithTwoRecordsOnOnePortIsRefusedAsAtTheStart) {
    PtyPair line, other;
    TcpPeer server;
    ASSERT_TRUE(line.Ok() && other.Ok() && server.Ok());
    const std::filesystem::path alias = Dir() / "ttyALIAS";
    std::filesystem::create_symlink(line.SlavePath(), alias);
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    ASSERT_EQ(Messages(), std::vector<std::string>{});

    PortSettings network;
    network.nKind = kPortNetwork;
    network.nPort = 5;
    network.strName = server.Name();
    VenueChange change;
    change.strSource = "Inputs";
    std::vector<CZelTenPortOutput> outputs;
    CZelTenPortOutput rtd;
    rtd.SetSettings(network);
    outputs.push_back(rtd);
    CZelTenPortOutput direct;
    direct.SetSettings(Serial(7, other.SlavePath()));
    direct.SetOutputType(kOutputMdpZorrin);
    outputs.push_back(direct);
    direct.SetSettings(Serial(7, Dir().string() + "/ttyNONE"));
    outputs.push_back(direct);
    std::vector<CZelTenPortInput> inputs;
    CZelTenPortInput input;
    input.SetSettings(Serial(1, line.SlavePath()));
    inputs.push_back(input);
    input.SetSettings(Serial(2, alias.string()));
    inputs.push_back(input);
    network.nPort = 6;
    input.SetSettings(network);
    inputs.push_back(input);
    change.settings.Set("outputs", outputs);
    change.settings.Set("inputs", inputs);
    const ChangeResult r = engine.GetChanges().Submit(change);
    ASSERT_EQ(r.outcome, ChangeResult::EOutcome::kApplied);
    EXPECT_EQ(r.applied->nPortsRefused, 3);
    engine.GetPorts().WaitUntilSettled();
    EXPECT_EQ(
        Messages(),
        (std::vector<std::string>{
            "Output 3 (MDP-Zorrin, " + Dir().string() +
                "/ttyNONE 9600 8N1) did not open: Output 2 uses the same port number 7 "
                "for its drivers.",
            "Input 2 (Switch, " + alias.string() +
                " 9600 8N1) did not open: Input 1 uses the same device " + alias.string() + ".",
            "Input 3 (Switch, TCP " + server.Name() +
                ") did not open: Output 1 uses the same server " + server.Name() + "."}));
    CZelTenConfiguration& live = engine.GetConfiguration();
    EXPECT_TRUE(live.GetInputPtr(0)->IsOpen());
    EXPECT_FALSE(live.GetInputPtr(1)->IsOpen());
    EXPECT_FALSE(live.GetInputPtr(2)->IsOpen());
    EXPECT_TRUE(live.GetOutputPtr(0)->IsRunning());
    EXPECT_TRUE(live.GetOutputPtr(1)->IsRunning());
    EXPECT_FALSE(live.GetOutputPtr(2)->IsRunning());
    engine.Stop();
}

// Another program holds the device: the report says so, and the port opens by itself once the
// other program has let it go.
TEST_F(EnginePorts, ADeviceHeldByAnotherProgramSaysSoAndOpensWhenItIsFree) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    QTemporaryDir otherFolder;
    {
        CZelTenConfiguration other;
        other.SetDataDirectory(otherFolder.path().toStdString());
        CZelTenPortInput input;
        input.SetSettings(Serial(1, line.SlavePath()));
        other.SetInput(-1, input);
        ASSERT_TRUE(other.SaveToFile());
    }
    OtherProgram holder;
    ASSERT_TRUE(holder.Start(ZELTEN_ENGINE_EXE, otherFolder.path().toStdString()));
    ASSERT_TRUE(WaitUntil(
        [&] { return holder.Out().find("inputs open 1 of 1") != std::string::npos; }, 30s))
        << holder.Out();

    WriteVenue([&](CZelTenConfiguration& c) {
        CZelTenPortInput input;
        input.SetSettings(Serial(1, line.SlavePath()));
        c.SetInput(-1, input);
    });
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    ASSERT_EQ(Messages().size(), 1u);
    const std::string prefix = "Input 1 (Switch, " + line.SlavePath() +
                               " 9600 8N1) did not open: the device " + line.SlavePath() +
                               " is in use by another program (process ";
    EXPECT_EQ(Messages()[0].rfind(prefix, 0), 0u) << Messages()[0];
    EXPECT_NE(Messages()[0].find(", zeltennis); it is tried again about once a second."),
              std::string::npos)
        << Messages()[0];

    EXPECT_EQ(holder.Stop(), 0) << holder.Out();
    ASSERT_TRUE(WaitUntil([&] { return HasMessage("Port " + line.SlavePath() + ": now open"); }))
        << Messages().back();
    EXPECT_TRUE(engine.GetConfiguration().GetInputPtr(0)->IsConnected());
    engine.Stop();
}

// A direct output that cannot open gives the line's own reason, as an input does.
TEST_F(EnginePorts, ADirectOutputThatCannotOpenGivesTheReason) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    WriteVenue([&](CZelTenConfiguration& c) {
        CZelTenPortOutput output;
        PortSettings s = Serial(3, line.SlavePath());
        s.nParity = 7;
        output.SetSettings(s);
        output.SetOutputType(kOutputMdpStandard);
        c.SetOutput(-1, output);
    });
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "Output 1 (MDP, " + line.SlavePath() + " 9600 8?1) did not open: invalid parity 7.");
    engine.Stop();
}
// The feed's lines message says what the outputs' own report says: a direct output over TCP,
// whose line is the driver library's connection rather than its record's port, is connected
// while that connection is up.
TEST_F(EnginePorts, TheFeedReportsADirectOutputOverTcpConnectedWhileItsConnectionIsUp) {
    TcpPeer rtdServer, mdpServer;
    ASSERT_TRUE(rtdServer.Ok() && mdpServer.Ok());
    PortSettings network;
    network.nKind = kPortNetwork;
    WriteVenue([&](CZelTenConfiguration& c) {
        c.SetNumDsplyPositions(1);
        CZelTenPortOutput output;
        network.nPort = 5;
        network.strName = rtdServer.Name();
        output.SetSettings(network);
        c.SetOutput(-1, output);
        network.nPort = 6;
        network.strName = mdpServer.Name();
        output.SetSettings(network);
        output.SetOutputType(kOutputMdpStandard);
        c.SetOutput(-1, output);
    });
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    ASSERT_TRUE(rtdServer.Accept(10s) && mdpServer.Accept(10s));
    CFeedLineReader reader(engine.GetConfiguration());
    CFeedLines lines;
    EXPECT_TRUE(WaitUntil([&] {
        lines = reader.Read();
        return lines.outputs.size() == 2 && lines.outputs[0].bConnected &&
               lines.outputs[1].bConnected;
    })) << EncodeFeedLines(lines);
    EXPECT_TRUE(lines.outputs[1].bOpen);
    EXPECT_EQ(lines.outputs[1].strType, "MDP");
    EXPECT_EQ(lines.outputs[1].strLastError, "");

    // The server goes: the connection is down, and the feed says so.
    mdpServer.CloseConnection();
    mdpServer.StopListening();
    EXPECT_TRUE(WaitUntil([&] {
        lines = reader.Read();
        return !lines.outputs[1].bConnected;
    })) << EncodeFeedLines(lines);
    EXPECT_TRUE(lines.outputs[1].bOpen);  // kept trying
    EXPECT_TRUE(lines.outputs[0].bConnected);
    engine.Stop();
}
}  // namespace
