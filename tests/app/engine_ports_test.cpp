// The engine with real lines: ports that open and ports that do not, and button presses.
#include <gtest/gtest.h>

#include <atomic>

#include "engine_fixture.h"
#include "support/pty_pair.h"
#include "venue_support.h"

namespace {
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
    CZelTenEngine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    const CZelTenStartReport& r = engine.GetStartReport();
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
    WriteVenue([&](CZelTenConfiguration& c) {
        c.SetNumDsplyPositions(1);
        CZelTenDsplyPosition dp;
        dp.SetController(1);
        dp.SetEnabled(TRUE);
        c.AddDsplyPosition();
        c.SetDsplyPosition(0, dp);
        CZelTenPortInput input;
        input.SetSettings(Serial(1, line.SlavePath()));
        input.SetDsplyPosMap({0, -1, -1, -1, -1, -1, -1, -1});
        c.SetInput(-1, input);
    });
    {
        CZelTenEngine& engine = MakeEngine();
        // Listeners hear every court message; a removed one hears nothing more.
        std::atomic<int> heard{0}, removedHeard{0};
        engine.AddRefreshListener([&] { ++heard; });
        engine.RemoveRefreshListener(engine.AddRefreshListener([&] { ++removedHeard; }));
        ASSERT_TRUE(engine.Start());
        ASSERT_EQ(engine.GetStartReport().nOpenInputs, 1) << m_messages.front();
        // Orvale controller 1: switch 3 is a home game in the selected set 1 (the first makes
        // the unplayed set 0), switch 1 selects set 2, switch 4 is a visitor game there.
        for (int sw : {3, 3, 3, 1, 4, 4}) ASSERT_TRUE(line.Send(SwitchFrame(sw)));
        ASSERT_TRUE(WaitUntil([&] { return engine.GetRefreshCount() == 6; }))
            << engine.GetRefreshCount();
        EXPECT_EQ(heard.load(), 6);
        EXPECT_EQ(removedHeard.load(), 0);
        engine.NotifyChanged();
        EXPECT_EQ(heard.load(), 7);
        const CZelTenDsplyPosition dp = engine.GetConfiguration().GetDsplyPosition(0);
        EXPECT_EQ(dp.GetHomeSetScore(0), 2);
        EXPECT_EQ(dp.GetVisitorSetScore(1), 1);
        EXPECT_EQ(dp.GetSelectedItem(), 2);
        engine.Stop();
    }
    CZelTenEngine& again = MakeEngine();
    ASSERT_TRUE(again.Start());
    const CZelTenDsplyPosition dp = again.GetConfiguration().GetDsplyPosition(0);
    EXPECT_EQ(dp.GetHomeSetScore(0), 2);
    EXPECT_EQ(dp.GetVisitorSetScore(0), -1);
    EXPECT_EQ(dp.GetVisitorSetScore(1), 1);
    EXPECT_EQ(dp.GetSelectedItem(), 1);  // the run state starts afresh
    EXPECT_TRUE(dp.GetEnabled());
}
}  // namespace
