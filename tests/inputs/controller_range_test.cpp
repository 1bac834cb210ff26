// Controller ranges from a file: numbers at the ends of int are added without overflow, and an
// input whose range no editor writes does not open.
#include <limits>

#include "input_fixture.h"
#include "support/pty_pair.h"

namespace {

using ControllerRange = InputFixture;
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST_F(ControllerRange, NumbersAtTheEndsOfIntServeWhatTheyCanAndChangeNothingElse) {
    // Courts of controllers 1 and 2, and one of the highest and one of the lowest number.
    const int controllers[] = {1, 2, kMax, kMin};
    AddDsplyPositions({{1, true}, {2, true}, {kMax, true}, {kMin, true}});
    const struct {
        int first, last;
        std::vector<int> map;  // the first three entries
        int pressedDp;         // the one court the input's controllers reach, or -1
    } cases[] = {
        {kMax - 1, kMax, {-1, 2, -1}, 2},  // the highest number at offset 1
        {kMax, kMax, {2, -1, -1}, 2},      // offset 1 would lie past the highest int
        {kMin, kMin + 1, {3, -1, -1}, 3},   {kMin, 2, {3, -1, -1}, 3},
        {kMin + 1, kMax, {-1, -1, -1}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " to " + std::to_string(c.last));
        m_config.ClearAllDsplyPositions();
        for (int i = 0; i < 4; ++i)
            Change(i, [&](CZelTenDsplyPosition& dp) {
                dp.SetController(controllers[i]);
                dp.SetEnabled(TRUE);
            });
        SetUpInput(kInputSwitch, c.first, c.last);
        EXPECT_EQ((std::vector<int>{m_input.GetDsplyPosForController(0),
                                    m_input.GetDsplyPosForController(1),
                                    m_input.GetDsplyPosForController(2)}),
                  c.map);
        // Every button of the first three controllers, and the highest switch (offset 249).
        // On an Orvale court buttons 1 to 4 select set 2, move on (there is no other court of
        // that number), and give home and visitor a game in set 2.
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 999}) Press(n);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const int game = i == c.pressedDp ? 0 : -1;
            EXPECT_EQ(Dp(i).GetHomeSetScore(1), game);
            EXPECT_EQ(Dp(i).GetVisitorSetScore(1), game);
            EXPECT_EQ(Dp(i).GetHomeSetScore(0), -1);
            EXPECT_TRUE(Dp(i).GetEnabled());
        }
    }
    EXPECT_EQ(m_input.ControllerAt(-1), kMin);  // the last case: first controller kMin + 1
    EXPECT_EQ(m_input.ControllerAt(-2), std::nullopt);
    SetUpInput(kInputSwitch, kMax, kMax);
    EXPECT_EQ(m_input.ControllerAt(0), kMax);
    EXPECT_EQ(m_input.ControllerAt(1), std::nullopt);
}

TEST_F(ControllerRange, AnInputOutsideOneToNinetyNineStaysClosed) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = 1;
    s.strName = line.SlavePath();
    const struct {
        int first, last;
        bool opens;
    } cases[] = {{1, 1, true},    {1, 99, true},  {7, 3, true},     {0, 4, false},
                 {1, 100, false}, {-5, 2, false}, {kMax, 1, false}, {1, kMin, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " to " + std::to_string(c.last));
        CZelTenPortInput input;
        input.SetSettings(s);
        input.SetFirstController(c.first);
        input.SetLastController(c.last);
        input.SetLiveConfiguration(&m_config);
        EXPECT_EQ(input.Open(), c.opens ? TRUE : FALSE);
        EXPECT_EQ(input.IsOpen(), c.opens ? TRUE : FALSE);
        EXPECT_EQ(input.GetControllerRangeProblem().empty(), c.opens);
        input.Close();
    }
    CZelTenPortInput input;
    input.SetFirstController(kMax);
    EXPECT_EQ(input.GetControllerRangeProblem(),
              "it serves controllers 2147483647 to 1, but controller numbers run from 1 to 99; "
              "correct the range in Configure Input");
}

}  // namespace
