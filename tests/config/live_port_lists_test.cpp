// The port lists of the live configuration change while its ports run: copies with more and
// fewer inputs and outputs are assigned, outputs are appended and removed, while court presses
// arrive over pseudo-terminals and the scoreboards are drawn. Records that stay keep running at
// the same address; removed ones are closed without holding up anyone; new ones open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "config/configuration.h"
#include "devices/rtd_frame.h"
#include "inputs/switch_frame.h"
#include "outputs/rtd_text.h"
#include "ports/port_supervisor.h"
#include "support/pty_pair.h"

namespace {
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

Bytes Press(int nSwitch) {
    const auto frame = EncodeSwitchFrame(nSwitch);
    return frame ? Bytes(frame->begin(), frame->end()) : Bytes{};
}

PortSettings SerialOn(const std::string& path, int number) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = number;
    s.strName = path;
    return s;
}

class LivePortLists : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("zelten-live-ports-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_config.SetDataDirectory(m_dir);
        m_config.SetErrorSink([](const std::string&) {});
        // Brenmoor: button 1 on page 1 asks the first output for its type (the serve item).
        m_config.SetControllerType(kControllerBrenmoor);
        // Input k serves controllers 3k+1 to 3k+3: the presses come from the first two, the
        // third is pressed once at the end, on a court nothing else has touched.
        for (int i = 0; i < 6; ++i) {
            m_config.AddDsplyPosition();
            CZelTenDsplyPosition dp;
            dp.SetController(i + 1);
            dp.SetEnabled(TRUE);
            m_config.SetDsplyPosition(i, dp);
        }
        m_config.SetNumDsplyPositions(6);
        for (int k = 0; k < 2; ++k) {
            CZelTenPortInput input;
            input.SetSettings(SerialOn(m_courts[k].SlavePath(), k + 1));
            input.SetFirstController(3 * k + 1);
            input.SetLastController(3 * k + 3);
            m_config.SetInput(-1, input);
            CZelTenPortOutput output;
            output.SetSettings(SerialOn(m_boards[k].SlavePath(), 10 + k));
            output.SetOutputType(kOutputRtd);
            m_config.SetOutput(-1, output);
        }
    }
    void TearDown() override {
        m_ports.CloseAll();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    void OpenAll() {
        m_ports.OpenAll();
        for (int i = 0; i < m_config.GetNumInputs(); ++i) {
            ASSERT_TRUE(m_config.GetInputPtr(i)->IsOpen()) << "input " << i;
            m_config.GetInputPtr(i)->RebuildDsplyPosMap();
        }
        for (int i = 0; i < m_config.GetNumOutputs(); ++i)
            ASSERT_TRUE(m_config.GetOutputPtr(i)->IsRunning()) << "output " << i;
    }

    // Presses of both controllers of both inputs (item changes, points), as fast as the reader
    // threads take them, until stopped.
    void StartPresses() {
        m_pressing = true;
        m_presser = std::thread([this] {
            std::mt19937 rng(20261218);
            std::uniform_int_distribution<int> offset(0, 1), button(0, 2);
            const int buttons[] = {1, 3, 4};
            while (m_pressing) {
                for (PtyPair& court : m_courts)
                    court.Send(Press(4 * offset(rng) + buttons[button(rng)]));
                std::this_thread::sleep_for(1ms);  // a controller's pace, not a wait for a result
            }
        });
    }
    void StopPresses() {
        m_pressing = false;
        if (m_presser.joinable()) m_presser.join();
    }

    // The last RTD picture on a board's line, read until it equals what the live configuration
    // shows in its normal phase.
    bool BoardShowsLive(PtyPair& board) {
        CRtdFrameReader reader;
        return WaitFor([&] {
            const Bytes chunk = board.Receive(65536, 100ms);
            const std::string want = BuildRtdText(CZelTenConfiguration(m_config), false).text;
            for (const auto& frame : reader.Feed(chunk))
                if (std::string(frame.text.begin(), frame.text.end()) == want) return true;
            return false;
        });
    }

    std::filesystem::path m_dir;
    PtyPair m_courts[2];
    PtyPair m_boards[2];
    CZelTenConfiguration m_config;
    PortSupervisor m_ports{m_config};
    std::atomic<bool> m_pressing{false};
    std::thread m_presser;
};

TEST_F(LivePortLists, AssignmentsAndListChangesWhileCourtsScore) {
    for (PtyPair* p : {&m_courts[0], &m_courts[1], &m_boards[0], &m_boards[1]})
        ASSERT_TRUE(p->Ok()) << "no pseudo-terminal";
    const CZelTenConfiguration full(m_config);  // closed copies of all four ports
    OpenAll();
    CZelTenPortInput* const input0 = m_config.GetInputPtr(0);
    CZelTenPortOutput* const output0 = m_config.GetOutputPtr(0);
    StartPresses();

    // What the configuration dialogs do to the live configuration, round after round: every
    // change of a list happens while both inputs apply presses and both outputs draw.
    auto rounds = std::async(std::launch::async, [&] {
        CZelTenPortOutput spare;
        spare.SetOutputType(kOutputMdpZorrin);
        for (int round = 0; round < 30; ++round) {
            CZelTenConfiguration more(m_config);
            more.SetInput(-1, CZelTenPortInput());
            for (int k = 0; k < 5; ++k) more.SetOutput(-1, spare);
            m_config = more;  // grows both lists
            for (int k = 0; k < 5; ++k) m_config.SetOutput(-1, spare);
            m_config.RemoveOutput(m_config.GetNumOutputs() - 1);
            m_config.RemoveInput(m_config.GetNumInputs() - 1);

            CZelTenConfiguration fewer(m_config);
            while (fewer.GetNumOutputs() > 1) fewer.RemoveOutput(fewer.GetNumOutputs() - 1);
            while (fewer.GetNumInputs() > 1) fewer.RemoveInput(fewer.GetNumInputs() - 1);
            m_config = fewer;  // removes the running input 1 and output 1

            m_config = full;  // back to two of each: the second ones are new, closed records
            m_ports.OpenAll();
            for (int i = 0; i < m_config.GetNumInputs(); ++i)
                m_config.GetInputPtr(i)->RebuildDsplyPosMap();
        }
    });
    if (rounds.wait_for(60s) != std::future_status::ready) {
        // A port destroyed while the configuration's lock is held waits for its own thread,
        // which waits for that lock: nothing can end this test any more.
        std::fprintf(stderr, "the list changes hang (a port closed under the lock?)\n");
        std::_Exit(1);
    }
    rounds.get();
    StopPresses();

    // The records that stayed are the same objects, still running.
    EXPECT_EQ(m_config.GetInputPtr(0), input0);
    EXPECT_EQ(m_config.GetOutputPtr(0), output0);
    ASSERT_EQ(m_config.GetNumInputs(), 2);
    ASSERT_EQ(m_config.GetNumOutputs(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(m_config.GetInputPtr(i)->IsOpen());
        EXPECT_TRUE(m_config.GetOutputPtr(i)->IsRunning());
    }

    // Both inputs still apply presses: a point for the third controller of each (page 1,
    // item 1: the point), after whatever presses are still on the lines.
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const int dp = 3 * k + 2;
        ASSERT_EQ(m_config.GetDsplyPosition(dp).GetHomeGame(), 0);
        ASSERT_TRUE(m_courts[k].Send(Press(4 * 2 + 3)));  // offset 2, button 3
        EXPECT_TRUE(WaitFor([&] { return m_config.GetDsplyPosition(dp).GetHomeGame() == 15; }));
    }
    // And both boards show the live state.
    for (int k = 0; k < 2; ++k) EXPECT_TRUE(BoardShowsLive(m_boards[k])) << "board " << k;
}

}  // namespace
