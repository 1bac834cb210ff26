// `zeltennis-cfg apply` against a running engine on a bus of the test's own: the new settings
// are taken over while the scores that court controllers sent stay, and a refused file changes
// nothing.
#include "app/config_apply.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <fstream>
#include <mutex>

#include "app/config_service.h"
#include "app/engine.h"
#include "config/config_file.h"
#include "inputs/input_frames.h"
#include "support/private_bus.h"
#include "support/pty_pair.h"

namespace {

// Changes the configuration of a live engine and checks what survives. SetUp writes a venue file,
// starts the engine on it with a pseudo-terminal as the controllers' line, and puts the service on
// a private bus. Frames go in through m_line; a new configuration goes in as JSON through the
// zeltennis-cfg process or as raw bytes by a direct call. Results are read back from the live
// configuration, the sink's messages and the saved file. The service answers in the test's own
// thread, so a wait for the tool has to keep processing events.
class ConfigApply : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_bus.Ok()) << "dbus-daemon did not start";
        // The process id and the test's name keep test runs side by side out of each other's
        // folders; remove_all clears what an earlier run with the same id left.
        m_dir = std::filesystem::temp_directory_path() /
                ("zelten-apply-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // The venue's file: Brenmoor controllers 1 and 2 on one switch input over a line.
        CZelTenConfiguration c;
        c.SetControllerType(kControllerBrenmoor);
        for (int i = 0; i < 3; ++i) {
            c.AddDsplyPosition();
            CZelTenDsplyPosition dp;
            dp.SetController(i + 1);
            dp.SetEnabled(TRUE);
            c.SetDsplyPosition(i, dp);
        }
        c.SetNumDsplyPositions(3);
        CZelTenPortInput in;
        PortSettings s;
        s.nKind = kPortSerial;
        s.nPort = 1;
        s.strName = m_line.SlavePath();
        in.SetSettings(s);
        in.SetFirstController(1);
        in.SetLastController(3);
        // Controllers 1 to 3 drive display positions 1 to 3.
        in.SetDsplyPosMap({0, 1, 2, -1, -1, -1, -1, -1});
        c.SetInput(-1, in);
        const auto bytes = EncodeConfigurationFile(c);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the engine starts from it.
        std::ofstream(m_dir / kConfigFileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        m_engine = std::make_unique<Engine>(m_dir);
        // Set before Start, so that messages of the start itself are caught. The sink and Told
        // share m_messages, and both hold m_messageLock while they use it.
        m_engine->SetMessageSink([this](const std::string& m) {
            std::lock_guard lock(m_messageLock);
            m_messages.push_back(m);
        });
        ASSERT_TRUE(m_engine->Start());
        m_service = std::make_unique<ConfigService>(*m_engine);
        QString problem;
        ASSERT_TRUE(m_service->Register(m_bus.Connect(), true, &problem)) << problem.toStdString();
    }
    // The service was built on the engine, so it goes first; the folder goes last, when no engine
    // is left to save into it. This also runs after a failed SetUp, where reset on an empty
    // pointer does nothing.
    void TearDown() override {
        m_service.reset();
        m_engine.reset();
        std::filesystem::remove_all(m_dir);
    }

    CZelTenDsplyPosition Dp(int i) { return m_engine->GetConfiguration().GetDsplyPosition(i); }

    // Tests the condition before the clock, so one that already holds passes without serving an
    // event. processEvents returns at once when nothing is pending; the 1 ms sleep keeps the loop
    // from spinning.
    bool WaitUntil(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > 20000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return true;
    }

    // Runs the tool while this thread serves the bus (the engine answers on it).
    struct Run {
        int code = -1;
        std::string out, err;
    };
    // Must not block in waitForFinished while the tool works: the tool waits for an answer that
    // this thread gives, so both would stand still until a timeout. WaitUntil serves the bus and
    // also the QProcess events that turn the state to NotRunning.
    Run Apply(const std::string& json) {
        const auto file = m_dir / "apply.json";
        // Writes the string by its size, so the NUL byte inside one of the refused cases reaches
        // the file instead of ending it.
        std::ofstream(file) << json;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_bus.Address());
        p.setProcessEnvironment(env);
        p.start(ZELTEN_CFG_EXE, {"apply", QString::fromStdString(file.string())});
        Run r;
        if (!p.waitForStarted(10000)) return r;
        if (!WaitUntil([&] { return p.state() == QProcess::NotRunning; })) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }

    bool Told(const std::string& part) {
        std::lock_guard lock(m_messageLock);
        for (const std::string& m : m_messages)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }

    // The members from here to m_dir are declared ahead of the engine and the service, and so are
    // destroyed after them.
    std::mutex m_messageLock;
    std::vector<std::string> m_messages;
    PrivateSessionBus m_bus;
    PtyPair m_line;
    std::filesystem::path m_dir;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<ConfigService> m_service;
};

// Pastes homeName between the quotes unescaped, so a caller can pass a JSON escape in it. The text
// holds no scores: those found after applying it came from the running engine. Two display
// positions give controllers 1 and 2, while the input still serves 1 to 3.
std::string Json(const std::string& device, int numDsplyPositions, const char* homeName) {
    return R"({"numDsplyPositions": )" + std::to_string(numDsplyPositions) +
           R"(, "homeTeamName": ")" + homeName + R"(", "controllerType": 1,
      "dsplyPositions": [)" +
           [&] {
               std::string s;
               for (int i = 0; i < numDsplyPositions; ++i)
                   s += std::string(i ? "," : "") + R"({"controller": )" + std::to_string(i + 1) +
                        R"(, "enabled": 1})";
               return s;
           }() +
           R"(],
      "inputs": [{"port": {"kind": 1, "number": 1, "name": ")" +
           device +
           R"("}, "firstController": 1, "lastController": 3}],
      "players": [{"number": 1, "name": "Anna Adams"}]})";
}

}  // namespace

TEST_F(ConfigApply, ScoresSentBeforeSurviveAndTheNewSettingsRun) {
    // Controller 1: home 15, 30; controller 2: visitor 15.
    for (int sw : {3, 3, 8}) ASSERT_TRUE(m_line.Send(Bytes(SwitchFrame(sw))));
    ASSERT_TRUE(
        WaitUntil([&] { return Dp(0).GetHomeGame() == 30 && Dp(1).GetVisitorGame() == 15; }));

    const Run r = Apply(Json(m_line.SlavePath(), 2, "Westfield"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("applied: 2 display positions"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("inputs open 1 of 1"), std::string::npos) << r.out;
    CZelTenConfiguration& live = m_engine->GetConfiguration();
    EXPECT_EQ(live.GetHomeTeamName(), "Westfield");
    EXPECT_EQ(live.GetNumPlayers(), 1);
    ASSERT_EQ(live.GetNumDsplyPositions(), 2);
    EXPECT_EQ(Dp(0).GetHomeGame(), 30);
    EXPECT_EQ(Dp(1).GetVisitorGame(), 15);

    // The input runs again and the file has it all.
    ASSERT_TRUE(m_line.Send(Bytes(SwitchFrame(3))));
    // One more frame of switch 3 takes the kept 30 to 40: the input reads again and counts on from
    // the old score, not from zero.
    EXPECT_TRUE(WaitUntil([&] { return Dp(0).GetHomeGame() == 40; }));
    CZelTenConfiguration file;
    file.SetDataDirectory(m_dir);
    ASSERT_TRUE(file.LoadFromFile());
    EXPECT_EQ(file.GetHomeTeamName(), "Westfield");
    EXPECT_EQ(file.GetDsplyPosition(1).GetVisitorGame(), 15);
}

// The second input first exists through the apply, so its message in the sink shows that inputs
// added later report as well.
TEST_F(ConfigApply, AnAddedInputReportsItsLostLineToTheOperator) {
    PtyPair second;
    const std::string json = R"({"inputs": [
        {"port": {"kind": 1, "number": 1, "name": ")" +
                             m_line.SlavePath() + R"("},
         "firstController": 1, "lastController": 3},
        {"port": {"kind": 1, "number": 2, "name": ")" +
                             second.SlavePath() + R"("},
         "firstController": 4, "lastController": 4}]})";
    const Run r = Apply(json);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(m_engine->GetConfiguration().GetInputPtr(1)->IsOpen());
    second.CloseMaster();  // the new input's cable pulled
    EXPECT_TRUE(WaitUntil([&] { return Told("Port " + second.SlavePath() + ": line lost"); }));
}

TEST_F(ConfigApply, RefusedFileChangesNothing) {
    ASSERT_TRUE(m_line.Send(Bytes(SwitchFrame(3))));
    CZelTenConfiguration& live = m_engine->GetConfiguration();
    // The start's save and the frame's.
    ASSERT_TRUE(WaitUntil([&] { return Dp(0).GetHomeGame() == 15 && live.GetSaveCount() == 2; }));
    // Taken once both saves are done; a late save of the frame would otherwise look like one made
    // by a refused file.
    const auto saves = live.GetSaveCount();
    struct Case {
        std::string json;
        const char* reason;
    };
    // Positions in the reasons count from 1. "West" has 4 characters, so the NUL is character 5;
    // the closing brace is byte 29, so the NUL after it is byte 30. The long name is the 5
    // characters of /dev/ plus 1 << 20 = 1048576, together 1048581.
    const Case cases[] = {
        {Json(m_line.SlavePath(), 2, "West\\u0000field"),
         "homeTeamName: holds the control character 0x00 (character 5)"},
        {R"({"homeTeamName": "Westfield", "homeTeamName": "Eastbrook"})",
         "homeTeamName: given twice in one object"},
        {R"({"inputs": [{"port": {"kind": 1, "name": "/dev/)" + std::string(1 << 20, 'x') +
             R"("}}]})",
         "inputs[0].port.name: 1048581 characters, more than the 32767 a text may have"},
        {R"({"homeTeamName": 5})", "homeTeamName"},
        {std::string(R"({"homeTeamName": "Westfield"})") + '\0' + "junk",
         "not JSON: a NUL byte at byte 30"},
        {"not json", "apply.json: not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const Run r = Apply(c.json);
        EXPECT_EQ(r.code, 1) << c.reason;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    EXPECT_EQ(live.GetHomeTeamName(), "Home");
    EXPECT_EQ(live.GetNumDsplyPositions(), 3);
    EXPECT_EQ(Dp(0).GetHomeGame(), 15);
    EXPECT_EQ(live.GetSaveCount(), saves) << "nothing was saved";
    EXPECT_TRUE(live.GetInputPtr(0)->IsOpen()) << "the input was never stopped";
}

// The running program checks the bytes itself: another program may send them without the tool.
TEST_F(ConfigApply, HostileFileBytesAreRefusedByTheRunningProgram) {
    CZelTenConfiguration& live = m_engine->GetConfiguration();
    ASSERT_TRUE(WaitUntil([&] { return live.GetSaveCount() == 1; }));  // the start's save
    CZelTenConfiguration good;
    std::vector<std::uint8_t> trailing = EncodeConfigurationFile(good);
    const std::size_t end = trailing.size();
    trailing.insert(trailing.end(), {'{', '}'});
    CZelTenConfiguration nul;
    // The explicit length carries the string past the NUL; built from the literal alone it would
    // end after "East" and hold nothing to refuse.
    nul.SetVisitorTeamName(std::string("East\0brook", 9));
    CZelTenConfiguration crowd;  // a million players, each saved again at every court message
    for (int n = 1; n <= 1000000; ++n)
        crowd.InsertPlayer(crowd.GetNumPlayers(), CZelTenPlayer(n, "P"));
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string text;
    } cases[] = {
        {trailing, "refused: 2 bytes after the file's last item (from byte " +
                       std::to_string(end + 1) + "); a file ends with its last item"},
        {EncodeConfigurationFile(nul),
         "refused: visitorTeamName: holds the control character 0x00 (character 5); a text "
         "holds none"},
        {EncodeConfigurationFile(crowd),
         "refused: players: 1000000 players, more than the 10000 a configuration may hold"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(ApplyConfigurationFileAndWait(*m_engine, k.bytes).strText, k.text);
    }
    // Players would show that the third file was taken over in part, another visitor name the
    // second.
    EXPECT_EQ(live.GetNumPlayers(), 0);
    EXPECT_EQ(live.GetVisitorTeamName(), "Visitor");
    EXPECT_EQ(live.GetSaveCount(), 1u) << "nothing was saved";
}

// Works on an engine that is never started. The first two refusals name the bytes and not the
// stopped venue, so the bytes are checked first; the valid file passes that check and is refused
// because nothing runs.
TEST(ConfigApplyBytes, DamagedOrUnknownFilesAreRefusedWithTheReason) {
    Engine engine(std::filesystem::temp_directory_path() / "zelten-apply-unstarted");
    // The first four bytes are the version, low byte first, as the 99 below shows. Here a single
    // byte follows version 6, and the file breaks off.
    const std::vector<std::uint8_t> damaged = {6, 0, 0, 0, 1};
    const std::vector<std::uint8_t> future = {99, 0, 0, 0};
    EXPECT_EQ(ApplyConfigurationFileAndWait(engine, damaged)
                  .strText.rfind("refused: the file is damaged", 0),
              0u);
    EXPECT_EQ(ApplyConfigurationFileAndWait(engine, future).strText,
              "refused: file version 99 is not one this program can read");
    CZelTenConfiguration good;
    EXPECT_EQ(ApplyConfigurationFileAndWait(engine, EncodeConfigurationFile(good)).strText,
              "refused: the venue is not running");
}
