// Switch frames applied to the live configuration: Orvale and Brenmoor controllers, pages,
// selections, reassignment to the next display position and team scores.
#include "input_fixture.h"

namespace {

class SwitchCommands : public InputFixture {
  protected:
    void Brenmoor() { m_config.SetControllerType(kControllerBrenmoor); }
    // Switch of button b (1..4) of controller offset k.
    static int Sw(int k, int b) { return 4 * k + b; }
};

TEST_F(SwitchCommands, OrvaleControllerKeepsSetScoresAndTheWinner) {
    AddDsplyPositions({{1, true}});
    SetUpInput(kInputSwitch, 1, 1);
    m_config.SetMaxSetScore(2);

    Press(3);  // home, item 1: a game in set 1
    EXPECT_EQ(Dp(0).GetHomeSetScore(0), 0);
    Press(1);  // next item
    EXPECT_EQ(Dp(0).GetSelectedItem(), 2);
    Press(4);  // visitor, set 2
    EXPECT_EQ(Dp(0).GetVisitorSetScore(1), 0);
    EXPECT_EQ(Dp(0).GetHomeSetScore(1), -1);
    Press(1);
    Press(3);
    Press(3);
    Press(3);
    Press(3);
    Press(3);  // set 3 runs blank, 0, 1, 2 (the maximum), blank, 0
    EXPECT_EQ(Dp(0).GetHomeSetScore(2), 0);

    Press(1);  // item 4: the winner
    Change(0, [](CZelTenDsplyPosition& dp) { dp.SetVisitorWinner(TRUE); });
    Press(3);
    EXPECT_TRUE(Dp(0).GetHomeWinner());
    EXPECT_FALSE(Dp(0).GetVisitorWinner());
    Press(3);
    EXPECT_FALSE(Dp(0).GetHomeWinner());
    Press(1);  // past the winner back to set 1
    EXPECT_EQ(Dp(0).GetSelectedItem(), 1);
    // Points and serve belong to Brenmoor controllers only.
    EXPECT_EQ(Dp(0).GetHomeGame(), 0);
    EXPECT_FALSE(Dp(0).GetHomeServe());
    EXPECT_EQ(m_refreshes, 13);
}

TEST_F(SwitchCommands, BrenmoorControllerPlaysAGameAndMovesOn) {
    Brenmoor();
    // Controller 2 drives display position 1; display position 3 also carries its number.
    AddDsplyPositions({{1, true}, {2, true}, {5, false}, {2, false}});
    SetUpInput(kInputSwitch, 1, 2);
    const int k = 1;

    // Item 1 is the point: home wins a game to 15.
    for (int i = 0; i < 3; ++i) Press(Sw(k, 3));
    Press(Sw(k, 4));
    EXPECT_EQ(Dp(1).GetHomeGame(), 40);
    EXPECT_EQ(Dp(1).GetVisitorGame(), 15);
    Press(Sw(k, 3));  // the game is won: only the winner's code returns to 0
    EXPECT_EQ(Dp(1).GetHomeGame(), 0);
    EXPECT_EQ(Dp(1).GetVisitorGame(), 15);

    // Item 2 gives the game in set 1 and clears both codes.
    Press(Sw(k, 1));
    EXPECT_EQ(Dp(1).GetSelectedItem(), 2);
    Press(Sw(k, 3));
    EXPECT_EQ(Dp(1).GetHomeSetScore(0), 0);
    EXPECT_EQ(Dp(1).GetHomeGame(), 0);
    EXPECT_EQ(Dp(1).GetVisitorGame(), 0);
    // The other court is untouched.
    EXPECT_EQ(Dp(0).GetHomeSetScore(0), -1);
    EXPECT_EQ(Dp(0).GetHomeGame(), 0);

    // Page 2: team scores (only 9 wraps) and the move to the next display position.
    Press(Sw(k, 2));
    EXPECT_EQ(Dp(1).GetControllerPage(), 2);
    m_config.SetHomeTeamScore(9);
    Press(Sw(k, 3));
    Press(Sw(k, 4));
    Press(Sw(k, 4));
    EXPECT_EQ(m_config.GetHomeTeamScore(), 0);
    EXPECT_EQ(m_config.GetVisitorTeamScore(), 2);
    EXPECT_EQ(Dp(1).GetHomeSetScore(0), 0);  // page 2 leaves the court alone

    Change(3, [](CZelTenDsplyPosition& dp) {
        dp.SetSelectedItem(3);
        dp.SetControllerPage(2);
    });
    Press(Sw(k, 1));
    EXPECT_FALSE(Dp(1).GetEnabled());
    EXPECT_TRUE(Dp(3).GetEnabled());
    EXPECT_EQ(Dp(3).GetControllerPage(), 1);
    EXPECT_EQ(m_input.GetDsplyPosForController(k), 3);
    // The controller now drives display position 3, with its own item (set 2).
    Press(Sw(k, 4));
    EXPECT_EQ(Dp(3).GetVisitorSetScore(1), 0);
    EXPECT_EQ(Dp(1).GetVisitorSetScore(1), -1);
    EXPECT_EQ(m_refreshes, 13);
}

TEST_F(SwitchCommands, BrenmoorItemsCycleWithoutTheServeUnlessTheFirstOutputShowsIt) {
    Brenmoor();
    AddDsplyPositions({{1, true}});
    SetUpInput(kInputSwitch, 1, 1);
    std::vector<int> items;
    for (int i = 0; i < 5; ++i) {
        Press(1);
        items.push_back(Dp(0).GetSelectedItem());
    }
    EXPECT_EQ(items, (std::vector<int>{2, 3, 4, 1, 2}));
    // Item 5 (reached by hand) toggles the serve; 6 wraps to 1.
    Change(0, [](CZelTenDsplyPosition& dp) { dp.SetSelectedItem(5); });
    Press(3);
    EXPECT_TRUE(Dp(0).GetHomeServe());
    Press(4);
    EXPECT_FALSE(Dp(0).GetHomeServe());
    EXPECT_TRUE(Dp(0).GetVisitorServe());
    Press(1);
    EXPECT_EQ(Dp(0).GetSelectedItem(), 1);
}

TEST_F(SwitchCommands, BrenmoorPageTwoMoveWithNoOtherPositionKeepsThePosition) {
    Brenmoor();
    AddDsplyPositions({{1, true}, {2, true}});
    SetUpInput(kInputSwitch, 1, 1);
    Press(2);
    Press(1);  // no other display position carries controller 1
    EXPECT_TRUE(Dp(0).GetEnabled());
    EXPECT_EQ(Dp(0).GetControllerPage(), 2);
    Press(2);
    EXPECT_EQ(Dp(0).GetControllerPage(), 1);
}

TEST_F(SwitchCommands, ControllerWithoutDisplayPositionIsAttachedOnlyByItsMoveButton) {
    struct {
        int type;
        int moveButton;
    } controllers[] = {{kControllerBrenmoor, 1}, {kControllerOrvale, 2}};
    for (const auto& c : controllers) {
        m_config.SetNumDsplyPositions(0);
        m_config.RemoveDsplyPositions(0, 100);
        m_config.SetControllerType(c.type);
        AddDsplyPositions({{4, false}, {3, false}, {3, false}});
        SetUpInput(kInputSwitch, 3, 4);
        EXPECT_EQ(m_input.GetDsplyPosForController(0), -1);
        const int before = m_refreshes;
        for (int b = 1; b <= 4; ++b)
            if (b != c.moveButton) Press(b);
        EXPECT_EQ(m_refreshes, before + 3);  // applied nothing, still refreshed
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(Dp(i).GetEnabled()) << c.type;

        Press(c.moveButton);
        EXPECT_TRUE(Dp(1).GetEnabled()) << c.type;
        EXPECT_FALSE(Dp(2).GetEnabled()) << c.type;
        EXPECT_EQ(m_input.GetDsplyPosForController(0), 1) << c.type;
        // Once attached, a Brenmoor controller moves on from its page 2 and lands on page 1;
        // an Orvale move leaves the page as it was.
        Change(2, [](CZelTenDsplyPosition& dp) { dp.SetControllerPage(2); });
        if (c.type == kControllerBrenmoor) Press(2);
        Press(c.moveButton);
        EXPECT_EQ(m_input.GetDsplyPosForController(0), 2) << c.type;
        EXPECT_FALSE(Dp(1).GetEnabled());
        EXPECT_TRUE(Dp(2).GetEnabled());
        EXPECT_EQ(Dp(2).GetControllerPage(), c.type == kControllerBrenmoor ? 1 : 2);
    }
}

TEST_F(SwitchCommands, NumbersThatNameNoButtonOfThisInputChangeNothing) {
    Brenmoor();
    // Controllers 0 and 9 have display positions but no entry in this input's map (1..2).
    AddDsplyPositions({{1, true}, {0, false}, {9, false}, {2, false}});
    SetUpInput(kInputSwitch, 1, 2);
    const CZelTenConfiguration before(m_config);
    auto unchanged = [&] {
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Dp(i), before.GetDsplyPosition(i)) << i;
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(m_input.GetDsplyPosForController(k), k == 0 ? 0 : -1) << k;
    };
    Feed(SwitchFrameText("000"));  // button 0
    Feed(SwitchFrameText("ABC"));  // no digits: switch 0
    Feed(SwitchFrameText("-3"));   // offset -1, button 1: controller 0
    Feed(SwitchFrameText("33"));   // offset 8, button 1: controller 9, past the map
    unchanged();
    EXPECT_EQ(m_refreshes, 4);
    // A rejected frame is not a message at all.
    Bytes rejected = SwitchFrame(1);
    rejected[6] = 0x05;
    Feed(rejected);
    EXPECT_EQ(m_refreshes, 4);
}

TEST_F(SwitchCommands, ControllerPastTheLastIsServedThroughItsMapEntry) {
    // One switch box for two courts on the default range 1 to 1, as files of earlier releases
    // have it: controller 2 drives its court through map entry 1.
    AddDsplyPositions({{1, true}, {2, true}, {3, false}});
    SetUpInput(kInputSwitch, 1, 1);
    std::vector<std::string> notices;
    m_input.SetSettings([] {
        PortSettings s;
        s.strName = "/dev/ttyZT-box";
        return s;
    }());
    m_input.SetStatusSink([&](const std::string& text) { notices.push_back(text); });
    ASSERT_EQ(m_input.GetDsplyPosForController(1), 1);
    Press(Sw(1, 3));  // controller 2, home: a game in set 1
    EXPECT_EQ(Dp(1).GetHomeSetScore(0), 0);
    Press(Sw(1, 3));
    EXPECT_EQ(Dp(1).GetHomeSetScore(0), 1);
    // Controller 3 drives nothing yet: its move button attaches it to its display position.
    Press(Sw(2, 2));
    EXPECT_TRUE(Dp(2).GetEnabled());
    EXPECT_EQ(m_input.GetDsplyPosForController(2), 2);
    Press(Sw(2, 4));
    EXPECT_EQ(Dp(2).GetVisitorSetScore(0), 0);
    Press(Sw(0, 3));  // controller 1, in the range: no notice
    EXPECT_EQ(Dp(0).GetHomeSetScore(0), 0);
    // One notice per controller outside the range, at its first frame of the run.
    EXPECT_EQ(notices,
              (std::vector<std::string>{
                  "The input on /dev/ttyZT-box hears controller 2, outside its range 1 to 1; "
                  "widen the range in Configure Input",
                  "The input on /dev/ttyZT-box hears controller 3, outside its range 1 to 1; "
                  "widen the range in Configure Input"}));
}

TEST_F(SwitchCommands, StaleMapEntryNamesNoDisplayPosition) {
    AddDsplyPositions({{1, true}});
    SetUpInput(kInputSwitch, 1, 1);
    m_input.SetDsplyPosForController(0, 5);  // left over from a longer list
    const CZelTenDsplyPosition defaults = CZelTenConfiguration::DefaultDsplyPosition();
    Press(3);
    Press(1);
    EXPECT_EQ(CZelTenConfiguration::DefaultDsplyPosition(), defaults);
    EXPECT_EQ(Dp(0).GetHomeSetScore(0), -1);
    EXPECT_EQ(m_refreshes, 2);
    // Orvale's move button finds the position again.
    Press(2);
    EXPECT_EQ(m_input.GetDsplyPosForController(0), 0);
    Press(3);
    EXPECT_EQ(Dp(0).GetHomeSetScore(0), 0);
}

TEST_F(SwitchCommands, SelectedItemMinusOneLocksTheController) {
    Brenmoor();
    AddDsplyPositions({{1, true}, {1, false}});
    SetUpInput(kInputSwitch, 1, 1);
    Change(0, [](CZelTenDsplyPosition& dp) { dp.SetSelectedItem(-1); });
    for (int b = 1; b <= 4; ++b) Press(b);
    EXPECT_EQ(Dp(0).GetSelectedItem(), -1);
    EXPECT_EQ(Dp(0).GetControllerPage(), 1);
    EXPECT_TRUE(Dp(0).GetEnabled());
    EXPECT_EQ(m_config.GetHomeTeamScore(), 0);
    EXPECT_EQ(m_refreshes, 4);
}

}  // namespace
