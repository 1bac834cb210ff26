// The port supervisor over real lines: a change touches only the records that changed, refuses
// a second record on one port with the start's message, and a port whose device comes later
// opens by itself and says so.
#include "ports/port_supervisor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "support/bounded_wait.h"
#include "support/port_counts.h"
#include "support/pty_pair.h"
#include "support/tcp_peer.h"

namespace {
using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

PortSettings Serial(const std::string& path, int number) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = number;
    s.strName = path;
    return s;
}

CZelTenPortInput Input(const PortSettings& s, int first = 1, int last = 1) {
    CZelTenPortInput in;
    in.SetSettings(s);
    in.SetFirstController(first);
    in.SetLastController(last);
    return in;
}

CZelTenPortOutput Output(const PortSettings& s, int type = kOutputRtd) {
    CZelTenPortOutput out;
    out.SetSettings(s);
    out.SetOutputType(type);
    return out;
}

// A device path that appears later, as udev makes it when an adapter is plugged in.
void PointLink(const std::filesystem::path& link, const std::string& target) {
    const std::filesystem::path tmp = link.string() + ".tmp";
    std::filesystem::remove(tmp);
    std::filesystem::create_symlink(target, tmp);
    std::filesystem::rename(tmp, link);
}

class PortSupervisorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("zelten-ports-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_live.SetDataDirectory(m_dir);
        m_live.SetErrorSink([](const std::string&) {});
        m_ports.SetMessageSink([this](const std::string& m) {
            std::lock_guard lock(m_mutex);
            m_messages.push_back(m);
        });
    }
    void TearDown() override {
        m_ports.CloseAll();
        std::filesystem::remove_all(m_dir);
    }
    // Courts 1 to 6, each driven by the controller of its number.
    void AddCourts() {
        for (int i = 0; i < 6; ++i) {
            m_live.AddDsplyPosition();
            CZelTenDsplyPosition dp;
            dp.SetController(i + 1);
            dp.SetEnabled(TRUE);
            m_live.SetDsplyPosition(i, dp);
        }
        m_live.SetNumDsplyPositions(6);
    }
    std::vector<std::string> Messages() {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    bool Told(const std::string& text) {
        const auto all = Messages();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // One change of the lists as the change service makes it: taken over under the lock, then
    // carried out without it; waits for the plan.
    void Change(const std::vector<CZelTenPortInput>* inputs,
                const std::vector<CZelTenPortOutput>* outputs, PortsPlan* pPlan = nullptr) {
        PortsPlan plan;
        {
            std::lock_guard lock(m_live.GetLock());
            plan = m_ports.TakeOver(inputs, outputs);
        }
        if (pPlan) {
            *pPlan = std::move(plan);
            return;
        }
        m_ports.CarryOut(std::move(plan));
        m_ports.WaitUntilSettled();
    }

    std::filesystem::path m_dir;
    CZelTenConfiguration m_live;
    PortSupervisor m_ports{m_live};
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

TEST_F(PortSupervisorTest, AChangeKeepsWhatIsUnchangedOpenAndTouchesOnlyWhatChanged) {
    PtyPair a, b, c, d, board;
    ASSERT_TRUE(a.Ok() && b.Ok() && c.Ok() && d.Ok() && board.Ok());
    AddCourts();
    m_live.SetInput(-1, Input(Serial(a.SlavePath(), 1), 1, 1));
    m_live.SetInput(-1, Input(Serial(b.SlavePath(), 2), 2, 2));
    m_live.SetInput(-1, Input(Serial(c.SlavePath(), 3), 3, 3));
    m_live.SetOutput(-1, Output(Serial(board.SlavePath(), 9)));
    const PortsReport start = m_ports.OpenAll();
    ASSERT_EQ(start.nOpenInputs, 3);
    ASSERT_EQ(start.nOpenOutputs, 1);
    CZelTenPortInput* inputA = m_live.GetInputPtr(0);
    CZelTenPortInput* inputC = m_live.GetInputPtr(2);
    CZelTenPortOutput* output = m_live.GetOutputPtr(0);
    const PortCounts counts(m_ports);

    // Input C first now, with another type (a restart); A with controllers 5 and 6 (its map
    // follows the courts); B gone; D new. The output is not part of the change.
    CZelTenPortInput newC = Input(Serial(c.SlavePath(), 3), 3, 3);
    newC.SetInputType(kInputHx700);
    const std::vector<CZelTenPortInput> inputs = {newC, Input(Serial(a.SlavePath(), 1), 5, 6),
                                                  Input(Serial(d.SlavePath(), 4), 4, 4)};
    PortsPlan plan;
    Change(&inputs, nullptr, &plan);
    EXPECT_EQ(plan.Kept(), 2);  // input A and the output
    EXPECT_EQ(plan.Restarted(), 1);
    EXPECT_EQ(plan.Opened(), 1);
    EXPECT_EQ(plan.Closed(), 1);
    ASSERT_EQ(m_live.GetNumInputs(), 3);
    EXPECT_EQ(m_live.GetInputPtr(1), inputA) << "kept where its line's thread looks";
    EXPECT_NE(m_live.GetInputPtr(0), inputC);
    EXPECT_EQ(m_live.GetOutputPtr(0), output);
    EXPECT_EQ(m_live.GetInput(1).GetFirstController(), 5);
    EXPECT_EQ(m_live.GetInput(1).GetLastController(), 6);
    EXPECT_EQ(m_live.GetInput(1).GetDsplyPosForController(0), 4) << "controller 5 drives court 5";
    EXPECT_EQ(m_live.GetInput(1).GetDsplyPosForController(1), 5);
    m_ports.CarryOut(std::move(plan));
    m_ports.WaitUntilSettled();

    EXPECT_TRUE(inputA->IsOpen());
    EXPECT_TRUE(output->IsRunning());
    EXPECT_TRUE(m_live.GetInputPtr(0)->IsOpen());
    EXPECT_TRUE(m_live.GetInputPtr(2)->IsOpen());
    // B and the old C closed; the new C and D opened; nothing else was touched.
    EXPECT_EQ(counts.Closes(), 2u);
    EXPECT_EQ(counts.Opens(), 2u);
    EXPECT_EQ(Messages(), std::vector<std::string>{});

    // The same lists again are no work at all.
    PortsPlan again;
    const std::vector<CZelTenPortInput> same = {m_live.GetInput(0), m_live.GetInput(1),
                                                m_live.GetInput(2)};
    Change(&same, nullptr, &again);
    EXPECT_TRUE(again.IsEmpty());
    EXPECT_EQ(again.Kept(), 4);
}

TEST_F(PortSupervisorTest, AChangeRefusesASecondRecordOnOnePortWithTheStartsMessage) {
    PtyPair line, other;
    TcpPeer server;
    ASSERT_TRUE(line.Ok() && other.Ok() && server.Ok());
    const std::filesystem::path alias = m_dir / "ttyALIAS";
    std::filesystem::create_symlink(line.SlavePath(), alias);
    m_live.SetInput(-1, Input(Serial(line.SlavePath(), 1)));
    ASSERT_EQ(m_ports.OpenAll().nOpenInputs, 1);

    // The change adds an RTD output on a device server and two direct outputs with one driver
    // port number, and inputs on the first input's device under another name and on the
    // server.
    PortSettings network;
    network.nKind = kPortNetwork;
    network.nPort = 5;
    network.strName = server.Name();
    const std::vector<CZelTenPortOutput> outputs = {
        Output(network), Output(Serial(other.SlavePath(), 7), kOutputMdpZorrin),
        Output(Serial((m_dir / "ttyNONE").string(), 7), kOutputMdpZorrin)};
    const std::vector<CZelTenPortInput> inputs = {m_live.GetInput(0),
                                                  Input(Serial(alias.string(), 2)), Input(network)};
    Change(&inputs, &outputs);
    EXPECT_EQ(
        Messages(),
        (std::vector<std::string>{
            "Output 3 (MDP-Zorrin, " + (m_dir / "ttyNONE").string() +
                " 9600 8N1) did not open: Output 2 uses the same port number 7 for its "
                "drivers.",
            "Input 2 (Switch, " + alias.string() +
                " 9600 8N1) did not open: Input 1 uses the same device " + alias.string() + ".",
            "Input 3 (Switch, TCP " + server.Name() +
                ") did not open: Output 1 uses the same server " + server.Name() + "."}));
    EXPECT_TRUE(m_live.GetInputPtr(0)->IsOpen());
    EXPECT_FALSE(m_live.GetInputPtr(1)->IsOpen());
    EXPECT_FALSE(m_live.GetInputPtr(2)->IsOpen());
    EXPECT_TRUE(m_live.GetOutputPtr(0)->IsRunning());
    EXPECT_TRUE(m_live.GetOutputPtr(1)->IsRunning());
    EXPECT_FALSE(m_live.GetOutputPtr(2)->IsRunning());

    // A later change that adds nothing tells nothing again; once the first input goes, the
    // second has the device to itself and opens.
    const auto told = Messages().size();
    const std::vector<CZelTenPortInput> without = {m_live.GetInput(1), m_live.GetInput(2)};
    Change(&without, nullptr);
    EXPECT_EQ(Messages().size(), told) << Messages().back();
    EXPECT_TRUE(m_live.GetInputPtr(0)->IsOpen());
    EXPECT_FALSE(m_live.GetInputPtr(1)->IsOpen());
}

TEST_F(PortSupervisorTest, AnAddedPortWhoseDeviceComesLaterOpensByItselfAndIsReported) {
    const std::filesystem::path link = m_dir / "ttySWITCH";
    ASSERT_EQ(m_ports.OpenAll().nNumInputs, 0);
    const std::vector<CZelTenPortInput> inputs = {Input(Serial(link.string(), 1))};
    Change(&inputs, nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Input 1 (Switch, " + link.string() +
                                 " 9600 8N1) did not open: the device " + link.string() +
                                 " does not exist (No such file or directory); it is tried again "
                                 "about once a second.");
    CZelTenPortInput* input = m_live.GetInputPtr(0);
    EXPECT_TRUE(input->IsOpen());
    EXPECT_FALSE(input->IsConnected());

    EXPECT_TRUE(StaysFalseFor(2s, [&] { return Messages().size() != 1u; })) << Messages().back();
    PtyPair box;
    ASSERT_TRUE(box.Ok());
    PointLink(link, box.SlavePath());
    EXPECT_TRUE(WaitFor([&] { return Told("Port " + link.string() + ": now open"); }))
        << Messages().back();
    EXPECT_TRUE(input->IsConnected());
}
}  // namespace
