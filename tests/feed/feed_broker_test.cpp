// The live feed against a real Mosquitto broker on loopback: court frames over pseudo-terminals
// reach court/<n>; retained messages give a late subscriber the whole venue; a broker that goes
// away and comes back gets the newest state of every court while the boards never wait; the last
// will says offline when the program is killed; a refused password is told once; a bridge
// carries the venue to a tournament broker.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/engine_fixture.h"
#include "app/feed_link.h"
#include "devices/rtd_frame.h"
#include "feed/connection_check.h"
#include "feed/feed_messages.h"
#include "outputs/rtd_text.h"
#include "support/pty_pair.h"
#include "support/venue_support.h"
#include "test_broker.h"
#include "test_subscriber.h"

namespace {
using feedtest::Received;
using feedtest::TestBroker;
using feedtest::TestSubscriber;
using nlohmann::json;
using venue::Serial;
using venue::SwitchFrame;
using venue::WaitUntil;
using namespace std::chrono_literals;

constexpr int kCourts = 3;
const std::string kPrefix = "zeltennis/venue/";

// The RTD controller's side of an output line: the newest picture.
class BoardReader {
  public:
    explicit BoardReader(PtyPair& pty) : m_pty(pty) {}
    // Reads pictures until one satisfies done.
    bool WaitFor(const std::function<bool(const std::string&)>& done,
                 std::chrono::milliseconds timeout = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            for (const CRtdFrameReader::Frame& f : m_reader.Feed(m_pty.Receive(8192, 50ms)))
                if (done(std::string(f.text.begin(), f.text.end()))) return true;
        }
        return false;
    }

  private:
    PtyPair& m_pty;
    CRtdFrameReader m_reader;
};

// Set 1 of court n (0-based) in an RTD picture: home and visitor digits.
std::string Set1OnBoard(const std::string& picture, int n) {
    return picture.substr(static_cast<std::size_t>(kRtdHeaderLength + kRtdRecordLength * n + 67),
                          2);
}

class FeedBrokerTest : public EngineTest {
  protected:
    // kCourts courts, controllers 1 to 3 on one switch input, and an RTD board line.
    void WriteCourts() {
        WriteVenue([&](CZelTenConfiguration& c) {
            c.SetNumDsplyPositions(kCourts);
            for (int i = 0; i < kCourts; ++i) {
                CZelTenDsplyPosition dp;
                dp.SetController(i + 1);
                dp.SetEnabled(TRUE);
                dp.SetHomePlayer(0, i + 1);
                c.AddDsplyPosition();
                c.SetDsplyPosition(i, dp);
                c.InsertPlayer(-1, CZelTenPlayer(i + 1, "Player " + std::to_string(i + 1)));
            }
            CZelTenPortInput input;
            input.SetSettings(Serial(1, m_court.SlavePath()));
            input.SetFirstController(1);
            input.SetLastController(kCourts);
            input.SetDsplyPosMap({0, 1, 2, -1, -1, -1, -1, -1});
            c.SetInput(-1, input);
            CZelTenPortInput gone;  // its adapter is not plugged in
            gone.SetSettings(Serial(3, "/dev/ttyZT-feed-gone"));
            c.SetInput(-1, gone);
            CZelTenPortOutput output;
            output.SetSettings(Serial(2, m_board.SlavePath()));
            c.SetOutput(-1, output);
        });
    }
    Engine& StartVenue(const TestBroker& broker) {
        WriteCourts();
        Engine& engine = MakeEngine();
        EXPECT_TRUE(engine.Start());
        EXPECT_EQ(engine.GetStartReport().nOpenInputs, 1);  // the second one is not plugged in
        m_link = std::make_unique<FeedLink>(engine,
                                            std::make_pair(std::string("127.0.0.1"), broker.Port()),
                                            [this](const std::string& m) {
                                                std::lock_guard lock(m_feedLock);
                                                m_feedMessages.push_back(m);
                                            });
        EXPECT_NE(m_link->GetFeed(), nullptr);
        return engine;
    }
    // A game for the home side of court n in its selected set (Orvale button 3).
    bool HomeGame(int n) { return m_court.Send(SwitchFrame(4 * n + 3)); }
    // What the feed publishes for court n now, from the live configuration.
    std::string CourtNow(int n) {
        return EncodeFeedCourt(TakeFeedVenue(m_engine->GetConfiguration()), n);
    }
    std::vector<std::string> FeedMessages() {
        std::lock_guard lock(m_feedLock);
        return m_feedMessages;
    }
    void TearDown() override {
        m_link.reset();
        EngineTest::TearDown();
    }

    PtyPair m_court, m_board;
    std::unique_ptr<FeedLink> m_link;
    std::mutex m_feedLock;
    std::vector<std::string> m_feedMessages;
};

TEST_F(FeedBrokerTest, CourtFramesReachTheirTopicsAndALateSubscriberGetsTheWholeVenue) {
    TestBroker broker;
    ASSERT_TRUE(broker.Start({}));
    TestSubscriber early;
    ASSERT_TRUE(early.Subscribe(broker.Port(), "zeltennis/#"));
    Engine& engine = StartVenue(broker);
    // Court 2: two home games in set 1 give 1 (a blank set starts at 0).
    ASSERT_TRUE(HomeGame(1));
    ASSERT_TRUE(HomeGame(1));
    ASSERT_TRUE(early.WaitFor(kPrefix + "court/2", [](const Received& r) {
        const json j = json::parse(r.payload);
        return j["home"]["sets"][0] == 1;
    })) << broker.Log();
    const json court2 = json::parse(early.All(kPrefix + "court/2").back().payload);
    EXPECT_EQ(court2["schema"], 1);
    EXPECT_EQ(court2["position"], 2);
    EXPECT_EQ(court2["controller"], 2);
    EXPECT_EQ(court2["enabled"], true);
    EXPECT_EQ(court2["home"]["players"][0]["name"], "Player 2");
    EXPECT_EQ(court2["home"]["sets"], json::parse("[1,null,null]"));
    EXPECT_EQ(court2["visitor"]["sets"], json::parse("[null,null,null]"));
    EXPECT_EQ(court2["home"]["game"], json::parse(R"({"shown":"0","code":0})"));
    EXPECT_EQ(early.All(kPrefix + "court/2").back().payload, CourtNow(1));
    // A court message changes only its own court: court 1 and 3 were sent once, at the start.
    // Topics are queued apart (the newest state of each wins), so those first messages may come
    // after court 2's.
    const auto arrived = [](const Received&) { return true; };
    ASSERT_TRUE(early.WaitFor(kPrefix + "court/1", arrived));
    ASSERT_TRUE(early.WaitFor(kPrefix + "court/3", arrived));
    EXPECT_EQ(early.All(kPrefix + "court/1").size(), 1u);
    EXPECT_EQ(early.All(kPrefix + "court/3").size(), 1u);
    EXPECT_TRUE(early.WaitFor(kPrefix + "lines", [](const Received& r) {
        const json j = json::parse(r.payload);
        return j["inputs"].size() == 2 && j["inputs"][0]["open"] == true &&
               j["inputs"][0]["connected"] == true && j["inputs"][0]["lastError"].is_null() &&
               j["inputs"][0]["type"] == "Switch" && j["outputs"][0]["type"] == "RTD" &&
               j["outputs"][0]["open"] == true;
    }));
    const json lines = json::parse(early.All(kPrefix + "lines").back().payload);
    // A missing device is kept trying (open), its line down with the reason.
    EXPECT_EQ(lines["inputs"][1]["connected"], false);
    EXPECT_EQ(lines["inputs"][1]["line"], "/dev/ttyZT-feed-gone 9600 8N1");
    EXPECT_TRUE(lines["inputs"][1]["lastError"].is_string()) << lines.dump();

    // A subscriber that comes later gets every topic at once, from the retained messages.
    TestSubscriber late;
    ASSERT_TRUE(late.Subscribe(broker.Port(), "zeltennis/#"));
    for (int n = 0; n < kCourts; ++n) {
        const std::string topic = kPrefix + FeedCourtTopic(n);
        EXPECT_TRUE(late.WaitFor(topic, [&](const Received& r) {
            return r.bRetained && r.payload == CourtNow(n);
        })) << topic;
    }
    for (const char* topic : {"teams", "status", "lines"})
        EXPECT_TRUE(late.WaitFor(kPrefix + topic, [](const Received& r) { return r.bRetained; }))
            << topic;
    EXPECT_EQ(json::parse(late.All(kPrefix + "status").back().payload)["state"], "online");
    EXPECT_EQ(json::parse(late.All(kPrefix + "teams").back().payload)["home"]["name"], "Home");

    // An operator change reaches the feed the way a court message does.
    VenueChange change;
    change.strSource = "main window";
    change.homeTeamScore = 4;
    engine.GetChanges().Submit(change);
    EXPECT_TRUE(late.WaitFor(kPrefix + "teams", [](const Received& r) {
        return json::parse(r.payload)["home"]["score"] == 4;
    }));
    const std::vector<std::string> said = FeedMessages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Live feed: connected to the broker at " + broker.Address() +
                           ", publishing under zeltennis/venue/.");
    // A normal end says offline itself (the broker drops the last will of a clean goodbye).
    m_link.reset();
    EXPECT_TRUE(late.WaitFor(kPrefix + "status", [](const Received& r) {
        return json::parse(r.payload)["state"] == "offline";
    }));
}

// What the Live Feed dialog's OK does: the feed starts again with the new settings.
TEST_F(FeedBrokerTest, RestartWithNewSettingsMovesTheFeedAndKeepsTheStartTime) {
    TestBroker broker;
    ASSERT_TRUE(broker.Start({}));
    TestSubscriber all;
    ASSERT_TRUE(all.Subscribe(broker.Port(), "zeltennis/#"));
    StartVenue(broker);
    ASSERT_TRUE(all.WaitFor(kPrefix + "status", [](const Received& r) {
        return json::parse(r.payload)["state"] == "online";
    }));
    const json before = json::parse(all.All(kPrefix + "status").back().payload);
    CLiveFeedSettings moved = m_link->GetSettings();
    moved.strVenue = "north";
    m_link->Restart(moved);
    EXPECT_TRUE(all.WaitFor(kPrefix + "status", [](const Received& r) {
        return json::parse(r.payload)["state"] == "offline";
    }));
    EXPECT_TRUE(all.WaitFor("zeltennis/north/court/3", [](const Received& r) {
        return json::parse(r.payload)["controller"] == 3;
    }));
    ASSERT_TRUE(all.WaitFor("zeltennis/north/status", [](const Received& r) {
        return json::parse(r.payload)["state"] == "online";
    }));
    EXPECT_EQ(json::parse(all.All("zeltennis/north/status").back().payload)["started"],
              before["started"]);
    // Turned off, it says offline and stays off.
    moved.bEnabled = false;
    m_link->Restart(moved);
    EXPECT_EQ(m_link->GetFeed(), nullptr);
    EXPECT_FALSE(m_link->GetState().bRunning);
    EXPECT_TRUE(all.WaitFor("zeltennis/north/status", [](const Received& r) {
        return json::parse(r.payload)["state"] == "offline";
    }));
}

TEST_F(FeedBrokerTest, BrokerBackAfterAnOutageGetsTheNewestStateOfEveryCourt) {
    TestBroker broker;
    ASSERT_TRUE(broker.Start({}));
    Engine& engine = StartVenue(broker);
    BoardReader board(m_board);
    {
        TestSubscriber first;
        ASSERT_TRUE(first.Subscribe(broker.Port(), "zeltennis/#"));
        CZelTenConfiguration& live = engine.GetConfiguration();
        const std::uint64_t before = live.GetCourtMessagesCommitted();
        ASSERT_TRUE(HomeGame(0));
        ASSERT_TRUE(WaitUntil([&] { return live.GetCourtMessagesCommitted() == before + 1; }));
        ASSERT_TRUE(first.WaitForPayload(kPrefix + "court/1", CourtNow(0)));
    }
    // Traffic on every court while the broker goes away: every message reaches the boards.
    std::uint64_t frames = engine.GetConfiguration().GetCourtMessagesCommitted();
    broker.Stop();
    for (int round = 0; round < 3; ++round) {
        for (int n = 0; n < kCourts; ++n) ASSERT_TRUE(HomeGame(n));
        frames += kCourts;
        ASSERT_TRUE(WaitUntil(
            [&] { return engine.GetConfiguration().GetCourtMessagesCommitted() == frames; }));
    }
    // Court 1 had 1 game before: blank, 0, then 3 more: 3; courts 2 and 3: 2.
    EXPECT_TRUE(board.WaitFor([](const std::string& p) {
        return Set1OnBoard(p, 0) == "3 " && Set1OnBoard(p, 1) == "2 " && Set1OnBoard(p, 2) == "2 ";
    }));
    ASSERT_TRUE(WaitUntil([&] { return !m_link->GetFeed()->GetState().bConnected; }));

    ASSERT_TRUE(broker.Restart()) << broker.Log();
    // The restarted broker has lost its retained messages; the feed publishes the venue again.
    TestSubscriber after;
    ASSERT_TRUE(after.Subscribe(broker.Port(), "zeltennis/#"));
    for (int n = 0; n < kCourts; ++n)
        EXPECT_TRUE(after.WaitForPayload(kPrefix + FeedCourtTopic(n), CourtNow(n), 30s))
            << FeedCourtTopic(n);
    EXPECT_EQ(json::parse(CourtNow(0))["home"]["sets"][0], 3);
    EXPECT_TRUE(after.WaitFor(kPrefix + "status", [](const Received& r) {
        return json::parse(r.payload)["state"] == "online";
    }));
    // The outage was told once and the return once.
    const std::vector<std::string> said = FeedMessages();
    ASSERT_EQ(said.size(), 3u) << testing::PrintToString(said);
    EXPECT_EQ(
        said[1].rfind("Live feed: lost the connection to the broker at " + broker.Address(), 0), 0u)
        << said[1];
    EXPECT_EQ(said[2], "Live feed: connected to the broker at " + broker.Address() + " again.");
}

TEST_F(FeedBrokerTest, RefusedPasswordIsToldOnceAndTheVenueRunsOn) {
    TestBroker broker;
    TestBroker::Options options;
    options.strUser = "venue";
    options.strPassword = "right-one";
    ASSERT_TRUE(broker.Start(options));
    CLiveFeedSettings settings;
    settings.strUser = "venue";
    settings.strPassword = "wrong-one";
    std::string error;
    ASSERT_TRUE(SaveFeedSettings(Dir() / kFeedSettingsFileName, settings, &error)) << error;
    Engine& engine = StartVenue(broker);
    // Several attempts, one message.
    ASSERT_TRUE(WaitUntil([&] { return m_link->GetFeed()->GetState().nAttempts >= 3; }, 30s));
    ASSERT_TRUE(HomeGame(2));
    EXPECT_TRUE(WaitUntil(
        [&] { return engine.GetConfiguration().GetDsplyPosition(2).GetHomeSetScore(0) == 0; }));
    const std::vector<std::string> said = FeedMessages();
    ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
    EXPECT_EQ(said[0], "Live feed: cannot connect to the broker at " + broker.Address() +
                           ": the broker refused the user name or password (check \"user\" and "
                           "\"password\" in ZelTenFeed.json). Trying again; the venue runs on.");
    EXPECT_FALSE(m_link->GetFeed()->GetState().bConnected);
    for (const std::string& m : m_messages) EXPECT_EQ(m.find("wrong-one"), std::string::npos);

    // The Test of the settings says the same, and lets the right password in.
    settings.nPort = broker.Port();
    settings.strHost = "127.0.0.1";
    CFeedCheck check = CheckFeedConnection(settings);
    EXPECT_FALSE(check.bConnected);
    EXPECT_EQ(check.strText, "The broker at " + broker.Address() +
                                 " answered, but the broker refused the user name or password "
                                 "(check \"user\" and \"password\" in ZelTenFeed.json).");
    settings.strPassword = "right-one";
    check = CheckFeedConnection(settings);
    EXPECT_TRUE(check.bConnected);
    EXPECT_EQ(check.strText,
              "Connected to the broker at " + broker.Address() + " as venue: the settings work.");
    CLiveFeedSettings nobody = settings;
    nobody.nPort = feedtest::FreePort();
    check = CheckFeedConnection(nobody);
    EXPECT_FALSE(check.bConnected);
    EXPECT_EQ(check.strText, "No connection to the broker at 127.0.0.1:" +
                                 std::to_string(nobody.nPort) + ": Connection refused.");

    // The running feed with the right password is let in: what was refused was the password.
    m_link.reset();
    ASSERT_TRUE(SaveFeedSettings(Dir() / kFeedSettingsFileName, settings, &error)) << error;
    m_link = std::make_unique<FeedLink>(
        engine, std::make_pair(std::string("127.0.0.1"), broker.Port()), [](const std::string&) {});
    EXPECT_TRUE(WaitUntil([&] { return m_link->GetFeed()->GetState().bConnected; }));
}

// TLS: the broker's certificate is checked against the venue's authority (caFile); the system's
// authorities do not know a venue's own, so without caFile the connection is refused.
TEST(FeedTls, BrokerCertificateIsCheckedAgainstTheGivenAuthority) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    { std::ofstream(d + "/san.ext") << "subjectAltName=IP:127.0.0.1\n"; }
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/ca.key",
         "-out", d + "/ca.pem", "-days", "2", "-subj", "/CN=ZelTennis test authority"},
        {"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/server.key", "-out",
         d + "/server.csr", "-subj", "/CN=127.0.0.1"},
        {"openssl", "x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey",
         d + "/ca.key", "-CAcreateserial", "-out", d + "/server.pem", "-days", "2", "-extfile",
         d + "/san.ext"},
    };
    for (const auto& step : steps) {
        const pid_t pid = feedtest::Spawn(step, d + "/openssl.log");
        ASSERT_EQ(feedtest::WaitExit(pid, 60s), 0) << step[1];
    }
    TestBroker broker;
    TestBroker::Options options;
    options.strCertFile = d + "/server.pem";
    options.strKeyFile = d + "/server.key";
    ASSERT_TRUE(broker.Start(options));
    CLiveFeedSettings s;
    s.strHost = "127.0.0.1";
    s.nPort = broker.Port();
    s.bTls = true;
    s.strCaFile = d + "/ca.pem";
    CFeedCheck check = CheckFeedConnection(s);
    EXPECT_TRUE(check.bConnected) << check.strText << "\n" << broker.Log();
    EXPECT_EQ(check.strText,
              "Connected to the broker at " + broker.Address() + " over TLS: the settings work.");
    s.strCaFile.clear();
    check = CheckFeedConnection(s);
    EXPECT_FALSE(check.bConnected);
    EXPECT_EQ(check.strText, "No connection to the broker at " + broker.Address() +
                                 ": the TLS handshake failed (check the certificates).");
    // Without TLS the broker's TLS listener gives no answer a client could take for a broker.
    s.bTls = false;
    EXPECT_FALSE(CheckFeedConnection(s, 3s).bConnected);
}

TEST_F(FeedBrokerTest, BridgeCarriesACourtFrameFromTheVenueToTheTournament) {
    TestBroker tournament;
    ASSERT_TRUE(tournament.Start({}));
    TestSubscriber office;
    ASSERT_TRUE(office.Subscribe(tournament.Port(), "zeltennis/+/court/#"));
    TestBroker venueBroker;
    TestBroker::Options options;
    options.strBridgeTo = tournament.Address();
    ASSERT_TRUE(venueBroker.Start(options));
    StartVenue(venueBroker);
    ASSERT_TRUE(WaitUntil([&] { return m_link->GetFeed()->GetState().bConnected; }));
    ASSERT_TRUE(HomeGame(2));
    EXPECT_TRUE(office.WaitFor(kPrefix + "court/3", [](const Received& r) {
        return json::parse(r.payload)["home"]["sets"][0] == 0;
    })) << venueBroker.Log();
}

// The program started with a plain fork (see Spawn), its output in a file the test reads.
class ProgramRun {
  public:
    bool Start(const std::vector<std::string>& args, const std::string& workDir) {
        std::vector<std::string> argv = {ZELTEN_ENGINE_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        m_pid = feedtest::Spawn(argv, m_log.filePath("out").toStdString(), workDir);
        return m_pid > 0;
    }
    ~ProgramRun() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            feedtest::WaitExit(m_pid, 10s);
        }
    }
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
        return WaitUntil([&] { return Output().find(text) != std::string::npos; }, timeout);
    }
    std::string Output() const {
        std::ifstream in(m_log.filePath("out").toStdString());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Signal(int signo) {
        if (m_pid > 0) ::kill(m_pid, signo);  // 0 or -1 would signal far more than the program
    }
    int WaitForExit(std::chrono::milliseconds timeout) {
        const int code = feedtest::WaitExit(m_pid, timeout);
        if (code != -1) m_pid = -1;
        return code;
    }

  private:
    QTemporaryDir m_log;
    pid_t m_pid = -1;
};

TEST(FeedProgram, KilledProgramLeavesStatusOfflineThroughTheLastWill) {
    TestBroker broker;
    ASSERT_TRUE(broker.Start({}));
    TestSubscriber watcher;
    ASSERT_TRUE(watcher.Subscribe(broker.Port(), kPrefix + "status"));
    QTemporaryDir data;
    ProgramRun program;
    ASSERT_TRUE(
        program.Start({"--no-window", "--feed", broker.Address()}, data.path().toStdString()));
    ASSERT_TRUE(watcher.WaitFor(kPrefix + "status", [](const Received& r) {
        return json::parse(r.payload)["state"] == "online";
    })) << program.Output();
    EXPECT_TRUE(
        program.WaitForOutput("Live feed: connected to the broker at " + broker.Address(), 10s));
    const json online = json::parse(watcher.All(kPrefix + "status").back().payload);
    EXPECT_EQ(online["version"], ZELTEN_VERSION);
    program.Signal(SIGKILL);
    ASSERT_TRUE(watcher.WaitFor(kPrefix + "status", [](const Received& r) {
        return json::parse(r.payload)["state"] == "offline";
    }));
    const json offline = json::parse(watcher.All(kPrefix + "status").back().payload);
    EXPECT_EQ(offline["started"], online["started"]);
    // And it stays so for whoever looks later.
    TestSubscriber later;
    ASSERT_TRUE(later.Subscribe(broker.Port(), kPrefix + "status"));
    EXPECT_TRUE(later.WaitFor(kPrefix + "status", [](const Received& r) {
        return r.bRetained && json::parse(r.payload)["state"] == "offline";
    }));
}

TEST(FeedProgram, BadSettingsFileIsNamedAndTheVenueRunsWithoutTheFeed) {
    QTemporaryDir data;
    {
        std::ofstream(data.filePath(kFeedSettingsFileName).toStdString())
            << R"({"enabled": true, "port": "1883"})";
    }
    ProgramRun program;
    ASSERT_TRUE(program.Start({"--no-window"}, data.path().toStdString()));
    EXPECT_TRUE(
        program.WaitForOutput("\"port\" must be a whole number. The live feed stays off; "
                              "the venue runs without it.",
                              10s))
        << program.Output();
    EXPECT_TRUE(program.WaitForOutput("Stop with Ctrl+C", 10s));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(10s), 0);
}
}  // namespace
