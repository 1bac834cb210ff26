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
#include "support/live_presses.h"
#include "support/pty_pair.h"
#include "support/venue_support.h"

namespace {
using namespace std::chrono_literals;
using venue::CountStatus;
using venue::OneCourtOnALine;
using venue::Presser;
using venue::SwitchFrame;
using venue::WaitUntil;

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
