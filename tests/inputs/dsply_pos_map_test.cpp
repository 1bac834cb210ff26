// The controller map of an input and the search for a controller's next display position.
#include "input_fixture.h"

namespace {

using DsplyPosMap = InputFixture;

std::vector<int> MapOf(const CZelTenPortInput& input, int entries) {
    std::vector<int> map;
    for (int i = 0; i < entries; ++i) map.push_back(input.GetDsplyPosForController(i));
    return map;
}

TEST_F(DsplyPosMap, RebuildFillsEveryEntryWithTheFirstEnabledPositionOfItsController) {
    AddDsplyPositions({{3, true}, {4, false}, {4, true}});
    SetUpInput(kInputSwitch, 3, 3);
    EXPECT_EQ(MapOf(m_input, 8), (std::vector<int>{0, 2, -1, -1, -1, -1, -1, -1}));

    // Entries past the last controller are filled as well (controller 5 on a range 3 to 4).
    AddDsplyPositions({{5, true}, {4, true}, {11, true}});
    m_input.SetLastController(4);
    m_input.RebuildDsplyPosMap();
    EXPECT_EQ(MapOf(m_input, 8), (std::vector<int>{0, 2, 3, -1, -1, -1, -1, -1}));
    EXPECT_EQ(m_input.GetDsplyPosMap().size(), 8u);

    // A range longer than eight controllers grows the map to cover it.
    m_input.SetLastController(11);
    m_input.RebuildDsplyPosMap();
    EXPECT_EQ(MapOf(m_input, 10), (std::vector<int>{0, 2, 3, -1, -1, -1, -1, -1, 5, -1}));
}

TEST_F(DsplyPosMap, MapCoversLongControllerRanges) {
    AddDsplyPositions({{1, true}, {40, true}, {99, true}});
    SetUpInput(kInputSwitch, 1, 99);
    EXPECT_EQ(m_input.GetDsplyPosMap().size(), 99u);
    EXPECT_EQ(m_input.GetDsplyPosForController(0), 0);
    EXPECT_EQ(m_input.GetDsplyPosForController(39), 1);
    EXPECT_EQ(m_input.GetDsplyPosForController(98), 2);
    EXPECT_EQ(m_input.GetDsplyPosForController(99), -1);

    // A switch of controller 40 reaches its court (switch 157 = button 1 of offset 39).
    Change(1, [](CZelTenDsplyPosition& dp) { dp.SetSelectedItem(3); });
    Press(4 * 39 + 1);
    EXPECT_EQ(Dp(1).GetSelectedItem(), 4);
}

TEST_F(DsplyPosMap, NextDisplayPositionWrapsRoundAndIgnoresTheEnabledFlag) {
    AddDsplyPositions({{5, false}, {5, true}, {7, true}, {5, false}});
    SetUpInput(kInputSwitch, 5, 7);
    const struct {
        int controller, current, next;
    } cases[] = {
        {5, 1, 3},  {5, 3, 0},  {5, 0, 1}, {9, 2, 2}, {9, -1, -1},
        {5, -1, 0}, {7, -1, 2}, {7, 2, 2}, {7, 0, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_input.FindNextDsplyPosition(c.controller, c.current), c.next)
            << c.controller << " from " << c.current;

    m_config.RemoveDsplyPositions(0, 4);
    m_config.SetNumDsplyPositions(0);
    EXPECT_EQ(m_input.FindNextDsplyPosition(5, 2), 2);
    EXPECT_EQ(m_input.FindNextDsplyPosition(5, -1), -1);
}

TEST_F(DsplyPosMap, WithoutLiveConfigurationNothingOpensOrChanges) {
    CZelTenPortInput input;
    EXPECT_FALSE(input.Open());
    input.SetDsplyPosForController(0, 4);
    input.RebuildDsplyPosMap();
    EXPECT_EQ(input.GetDsplyPosForController(0), 4);
}

}  // namespace
