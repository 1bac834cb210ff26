// A controller range read from the file that no editor writes: the input stays closed, the start
// report says why, and the file keeps the range for the operator to correct.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "support/pty_pair.h"
#include "support/venue_support.h"

namespace {
using venue::Serial;

TEST_F(EngineTest, AnInputWithAControllerRangeOutsideOneToNinetyNineIsReported) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    WriteVenue([&](CZelTenConfiguration& c) {
        CZelTenPortInput input;
        input.SetSettings(Serial(1, line.SlavePath()));
        input.SetFirstController(2147483647);
        input.SetLastController(1);
        c.SetInput(-1, input);
    });
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    EXPECT_EQ(engine.GetStartReport().nOpenInputs, 0);
    EXPECT_FALSE(engine.GetConfiguration().GetInputPtr(0)->IsOpen());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Input 1 (Switch, " +
                                 engine.GetConfiguration().GetInput(0).GetDescription() +
                                 ") did not open: it serves controllers 2147483647 to 1, but "
                                 "controller numbers run from 1 to 99; correct the range in "
                                 "Configure Input.");
    engine.Stop();
    CZelTenConfiguration saved;
    saved.SetDataDirectory(Dir());
    ASSERT_TRUE(saved.LoadFromFile());
    EXPECT_EQ(saved.GetInput(0).GetFirstController(), 2147483647);
}
}  // namespace
