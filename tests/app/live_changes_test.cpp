// A running venue changed while a court presses: `zeltennis-cfg apply` again and again over a
// real line. Every press reaches the file and the unchanged input is never closed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/config_apply.h"
#include "config/config_file.h"
#include "devices/traffic_monitor.h"
#include "engine_fixture.h"
#include "support/pty_pair.h"
#include "support/venue_support.h"

namespace {
using namespace std::chrono_literals;
using venue::OneCourtOnALine;
using venue::SwitchFrame;
using venue::WaitUntil;

// A court controller that presses every 20 ms until stopped: switch 3 and switch 4 in turn (a
// home and a visitor game of controller 1's selected set), so that every press changes the court.
class Presser {
  public:
    explicit Presser(PtyPair& line)
        : m_thread([this, &line](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  if (!line.Send(SwitchFrame(m_nSent % 2 == 0 ? 3 : 4))) return;
                  ++m_nSent;
                  std::this_thread::sleep_for(20ms);
              }
          }) {}
    void Stop() {
        m_thread.request_stop();
        m_thread.join();
    }
    int Sent() const { return m_nSent.load(); }

  private:
    std::atomic<int> m_nSent{0};
    std::jthread m_thread;
};

// How often the port's line opened and closed, from the port's own record of its traffic.
int CountStatus(const CQxCommPort& port, const std::string& text) {
    int n = 0;
    if (auto monitor = port.GetMonitor())
        for (const TrafficEntry& e : monitor->Snapshot())
            if (e.direction == TrafficDirection::kStatus &&
                std::string(e.bytes.begin(), e.bytes.end()) == text)
                ++n;
    return n;
}

TEST_F(EngineTest, FiftyAppliesWhileACourtPressesLoseNoPressAndNeverCloseTheInput) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    WriteVenue([&](CZelTenConfiguration& c) { OneCourtOnALine(c, line.SlavePath()); });
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    CZelTenConfiguration& live = engine.GetConfiguration();
    ASSERT_TRUE(live.GetInputPtr(0)->IsConnected());

    Presser presser(line);
    for (int k = 0; k < 50; ++k) {
        // The venue's own file with another home team name each time.
        CZelTenConfiguration file;
        file = live;
        file.SetHomeTeamName("Team " + std::to_string(k));
        const ApplyOutcome outcome =
            ApplyConfigurationFileAndWait(engine, EncodeConfigurationFile(file));
        ASSERT_TRUE(outcome.bApplied) << outcome.strText;
        std::this_thread::sleep_for(10ms);
    }
    presser.Stop();
    const int sent = presser.Sent();
    ASSERT_GT(sent, 20);
    EXPECT_TRUE(WaitUntil(
        [&] { return live.GetCourtMessagesCommitted() == static_cast<std::uint64_t>(sent); }, 10s))
        << live.GetCourtMessagesCommitted() << " of " << sent << " presses";
    live.WaitForCommits();
    EXPECT_EQ(live.GetHomeTeamName(), "Team 49");

    CZelTenConfiguration saved;
    saved.SetDataDirectory(Dir());
    ASSERT_TRUE(saved.LoadFromFile());
    EXPECT_EQ(saved.GetDsplyPosition(0), live.GetDsplyPosition(0));
    EXPECT_EQ(saved.GetHomeTeamName(), "Team 49");
    const CZelTenPortInput& input = *live.GetInputPtr(0);
    EXPECT_EQ(CountStatus(input, "opened"), 1);
    EXPECT_EQ(CountStatus(input, "closed"), 0);
}
}  // namespace
