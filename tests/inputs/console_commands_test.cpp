// Converted console texts taken over into the live configuration: scores, serve and winner marks
// of a court, team scores of an HX 700 remote, and the move to the next display position.
#include "devices/console_frame.h"
#include "input_fixture.h"

namespace {

using namespace console_text;

class ConsoleCommands : public InputFixture {
  protected:
    void Apply(const RtdText& text, int court) { m_input.ApplyConsoleText(text.data(), court); }
};

TEST_F(ConsoleCommands, CourtTextIsTakenOverUnchanged) {
    AddDsplyPositions({{1, true}, {2, true}});
    SetUpInput(kInputKestrix, 1, 2);
    Change(1, [](CZelTenDsplyPosition& dp) {
        dp.SetHomeWinner(TRUE);
        dp.SetSelectedItem(3);
        dp.SetHomePlayer(0, 12);
    });
    Apply(RtdText()
              .Put(kHomeGame, "  AD")
              .Put(kVisitorGame, "  15")
              .Put(kHomeServe, ">")
              .Put(kHomeSets, " 6 3  ")
              .Put(kVisitorSets, " 4 5 0")
              .Put(kVisitorWinner, "*"),
          1);
    const CZelTenDsplyPosition dp = Dp(1);
    EXPECT_EQ(dp.GetHomeGame(), 99);
    EXPECT_EQ(dp.GetVisitorGame(), 40);
    EXPECT_TRUE(dp.GetHomeServe());
    EXPECT_FALSE(dp.GetVisitorServe());
    EXPECT_EQ(dp.GetHomeSetScores(), (std::vector<std::int32_t>{6, 3, -1}));
    EXPECT_EQ(dp.GetVisitorSetScores(), (std::vector<std::int32_t>{4, 5, 0}));
    EXPECT_FALSE(dp.GetHomeWinner());
    EXPECT_TRUE(dp.GetVisitorWinner());
    // What the console does not send stays.
    EXPECT_EQ(dp.GetSelectedItem(), 3);
    EXPECT_EQ(dp.GetHomePlayer(0), 12);
    EXPECT_EQ(Dp(0).GetHomeGame(), 0);

    // Both marks may be set together: the console's state is taken as it is.
    Apply(RtdText()
              .Put(kHomeServe, ">")
              .Put(kVisitorServe, ">")
              .Put(kHomeWinner, "**")
              .Put(kHomeGame, "   7")
              .Put(kVisitorGame, "   6"),
          1);
    EXPECT_TRUE(Dp(1).GetHomeServe() && Dp(1).GetVisitorServe());
    EXPECT_TRUE(Dp(1).GetHomeWinner() && Dp(1).GetVisitorWinner());
    EXPECT_EQ(Dp(1).GetHomeGame(), 7);
    EXPECT_EQ(Dp(1).GetVisitorGame(), 6);
    EXPECT_EQ(Dp(1).GetHomeSetScores(), (std::vector<std::int32_t>{-1, -1, -1}));
    EXPECT_EQ(m_refreshes, 0);  // saving and refreshing are the decoder's
}

TEST_F(ConsoleCommands, TeamScoresComeOnlyFromHx700Remotes) {
    const RtdText scores = RtdText().Put(kHomeTeam, " 4 7");
    SetUpInput(kInputKestrix, 1, 1);
    Apply(scores, -1);
    EXPECT_EQ(m_config.GetHomeTeamScore(), 0);
    EXPECT_EQ(m_config.GetVisitorTeamScore(), 0);
    SetUpInput(kInputHx700, 1, 1);
    Apply(scores, -1);
    EXPECT_EQ(m_config.GetHomeTeamScore(), 4);
    EXPECT_EQ(m_config.GetVisitorTeamScore(), 7);
}

TEST_F(ConsoleCommands, CourtsWithoutDisplayPositionOrOutsideTheMapChangeNothing) {
    AddDsplyPositions({{3, true}, {4, false}, {11, true}, {2, true}});
    SetUpInput(kInputKestrix, 3, 4);
    const CZelTenConfiguration before(m_config);
    const RtdText text = RtdText().Put(kHomeGame, "  30").Put(kHomeSets, " 1").Put(kNextCourt, "*");
    Apply(text, 1);                          // controller 4: no enabled display position
    Apply(text, 8);                          // controller 11 has no entry in the map
    Apply(text, -2);                         // no such court
    m_input.SetDsplyPosForController(1, 7);  // an entry past the list
    Apply(text, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Dp(i), before.GetDsplyPosition(i)) << i;
    EXPECT_EQ(CZelTenConfiguration::DefaultDsplyPosition(), CZelTenDsplyPosition());
}

TEST_F(ConsoleCommands, CourtPastTheLastControllerIsServedThroughItsMapEntry) {
    AddDsplyPositions({{3, true}, {5, true}, {5, false}});
    SetUpInput(kInputKestrix, 3, 4);
    ASSERT_EQ(m_input.GetDsplyPosForController(2), 1);
    Apply(RtdText().Put(kHomeGame, "  30").Put(kNextCourt, "*"), 2);  // controller 5
    EXPECT_EQ(Dp(1).GetHomeGame(), 30);
    // Its move follows through the map entry as well.
    EXPECT_FALSE(Dp(1).GetEnabled());
    EXPECT_TRUE(Dp(2).GetEnabled());
    EXPECT_EQ(m_input.GetDsplyPosForController(2), 2);
}

TEST_F(ConsoleCommands, StarMovesTheControllerToItsNextDisplayPosition) {
    AddDsplyPositions({{2, true}, {1, true}, {2, false}, {2, false}});
    SetUpInput(kInputHx700, 1, 2);
    const RtdText next = RtdText().Put(kHomeGame, "  15").Put(kNextCourt, "*");
    Apply(next, 1);
    // The text is applied to the old position, then the controller moves on.
    EXPECT_EQ(Dp(0).GetHomeGame(), 15);
    EXPECT_FALSE(Dp(0).GetEnabled());
    EXPECT_TRUE(Dp(2).GetEnabled());
    EXPECT_EQ(m_input.GetDsplyPosForController(1), 2);
    Apply(next, 1);
    Apply(next, 1);
    EXPECT_EQ(m_input.GetDsplyPosForController(1), 0);
    EXPECT_TRUE(Dp(0).GetEnabled());
    EXPECT_FALSE(Dp(2).GetEnabled() || Dp(3).GetEnabled());
    EXPECT_EQ(Dp(1).GetController(), 1);
    EXPECT_TRUE(Dp(1).GetEnabled());

    // A controller that carries its number alone stays where it is.
    Apply(next, 0);
    EXPECT_TRUE(Dp(1).GetEnabled());
    EXPECT_EQ(m_input.GetDsplyPosForController(0), 1);
    EXPECT_EQ(Dp(1).GetHomeGame(), 15);
}

}  // namespace

namespace {

Bytes Frame(const std::optional<MdpFrameBytes>& frame) {
    EXPECT_TRUE(frame.has_value());
    return frame ? Bytes(frame->begin(), frame->end()) : Bytes{};
}

CConsoleCourtState Court(int court, std::string home, std::string visitor) {
    CConsoleCourtState s;
    s.court = court;
    s.homeGame = std::move(home);
    s.visitorGame = std::move(visitor);
    return s;
}

class ConsoleFrames : public InputFixture {};

TEST_F(ConsoleFrames, RepeatedFrameIsIgnoredUntilItsDataOrTypeChange) {
    AddDsplyPositions({{1, true}, {2, true}});
    SetUpInput(kInputHx700, 1, 2);
    CConsoleCourtState s = Court(1, "15", " 0");
    s.homeSets = {3, -1, -1};
    s.serve = EConsoleServe::Home;
    const Bytes court1 = Frame(EncodeConsoleCourtFrame(s));

    Feed(court1);
    EXPECT_EQ(m_refreshes, 1);
    EXPECT_EQ(Dp(0).GetHomeGame(), 15);
    EXPECT_EQ(Dp(0).GetHomeSetScore(0), 3);
    EXPECT_TRUE(Dp(0).GetHomeServe());
    // The operator corrects the court by hand; the console repeating itself does not undo it.
    Change(0, [](CZelTenDsplyPosition& dp) { dp.SetHomeGame(30); });
    Feed(court1);
    EXPECT_EQ(m_refreshes, 1);
    EXPECT_EQ(Dp(0).GetHomeGame(), 30);

    // Team scores between two equal court frames: applied, and each time they come.
    const Bytes team = Frame(EncodeConsoleTeamFrame(12, 7));
    Feed(team);
    Feed(team);
    EXPECT_EQ(m_refreshes, 3);
    EXPECT_EQ(m_config.GetHomeTeamScore(), 12);
    EXPECT_EQ(m_config.GetVisitorTeamScore(), 7);
    Feed(court1);
    EXPECT_EQ(m_refreshes, 3);

    // The same digits for another court (another byte 2) are applied.
    s.court = 2;
    Feed(Frame(EncodeConsoleCourtFrame(s)));
    EXPECT_EQ(m_refreshes, 4);
    EXPECT_EQ(Dp(1).GetHomeGame(), 15);
    // And court 1 again is no repeat any more.
    Feed(court1);
    EXPECT_EQ(m_refreshes, 5);
    EXPECT_EQ(Dp(0).GetHomeGame(), 15);
}

TEST_F(ConsoleFrames, FrameThatChangesOnlyAMarkIsNoRepeat) {
    AddDsplyPositions({{1, true}, {1, false}});
    SetUpInput(kInputKestrix, 1, 1);
    CConsoleCourtState s = Court(1, "6A", "6A");
    s.homeSets = {6, -1, -1};
    Feed(Frame(EncodeConsoleCourtFrame(s)));
    s.homeWinner = true;  // the marks travel outside the digits
    Feed(Frame(EncodeConsoleCourtFrame(s)));
    EXPECT_EQ(m_refreshes, 2);
    EXPECT_TRUE(Dp(0).GetHomeWinner());
    s.nextCourt = true;
    Feed(Frame(EncodeConsoleCourtFrame(s)));
    EXPECT_EQ(m_refreshes, 3);
    EXPECT_TRUE(Dp(1).GetEnabled());
    EXPECT_FALSE(Dp(0).GetEnabled());
}

// Noise on the line cuts a console frame short (a glitch, a console switched off in the middle
// of a frame); the next frame arrives whole. The cut frame is lost, never the next one, whether
// the two come in one chunk or the cut one ends a chunk.
TEST_F(ConsoleFrames, AFrameCutByNoiseCostsOnlyItselfNotTheNextFrame) {
    AddDsplyPositions({{1, true}, {2, true}});
    SetUpInput(kInputHx700, 1, 2);
    const Bytes cut = Frame(EncodeConsoleCourtFrame(Court(2, "40", "15")));
    int home = 0;
    for (std::size_t length : {4, 8, 12, 20, 3, 5, 13, 21, 22}) {
        for (bool oneChunk : {true, false}) {
            SCOPED_TRACE("cut after " + std::to_string(length) + " bytes" +
                         (oneChunk ? ", one chunk" : ", two chunks"));
            // A new score each time, so that the next frame is never a repeat.
            home = home == 0 ? 15 : home == 15 ? 30 : 0;
            const Bytes next = Frame(EncodeConsoleCourtFrame(Court(1, std::to_string(home), " 1")));
            const Bytes head(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(length));
            const int before = m_refreshes;
            if (oneChunk) {
                Feed(Concat({head, next}));
            } else {
                Feed(head);
                Feed(next);
            }
            EXPECT_EQ(m_refreshes, before + 1);
            EXPECT_EQ(Dp(0).GetHomeGame(), home);
            EXPECT_EQ(Dp(0).GetVisitorGame(), 1);
            EXPECT_EQ(Dp(1).GetHomeGame(), 0);  // nothing of the cut frame is applied
        }
    }
}

// The same as it stands on the line: the first 12 bytes of a frame for court 2 (40:15), then a
// whole frame for court 1 (30:0, sets 4:2). The cut frame, completed by the first 11 bytes of
// the good one, fails its check byte; the good one, found inside it, is applied.
TEST_F(ConsoleFrames, ACutFrameOnTheLineIsDroppedAndTheNextOneApplied) {
    AddDsplyPositions({{1, true}, {2, true}});
    SetUpInput(kInputKestrix, 1, 2);
    const Bytes line = {
        0x55, 0xAA, 0x0C, 0x44, 0x00, 0x00, 0x34, 0x30, 0x20, 0x20, 0x20, 0x20,  // cut
        0x55, 0xAA, 0x0B, 0x44, 0x00, 0x00, 0x33, 0x30, 0x34, 0x20, 0x20, 0x20,
        0x20, 0x20, 0x20, 0x30, 0x32, 0x20, 0x20, 0x20, 0x20, 0x20, 0x7B,
    };
    Feed(line);
    EXPECT_EQ(m_refreshes, 1);
    EXPECT_EQ(Dp(0).GetHomeGame(), 30);
    EXPECT_EQ(Dp(0).GetVisitorGame(), 0);
    EXPECT_EQ(Dp(0).GetHomeSetScore(0), 4);
    EXPECT_EQ(Dp(0).GetVisitorSetScore(0), 2);
    EXPECT_EQ(Dp(1).GetHomeGame(), 0);
    EXPECT_EQ(m_input.GetFramesAccepted(), 1u);
}

TEST_F(ConsoleFrames, RejectedFramesCauseNothing) {
    AddDsplyPositions({{1, true}});
    SetUpInput(kInputKestrix, 1, 1);
    Bytes badCheck = Frame(EncodeConsoleCourtFrame(Court(1, "40", "15")));
    badCheck[22] ^= 0xFF;
    Feed(badCheck);
    EXPECT_EQ(m_refreshes, 0);
    EXPECT_EQ(Dp(0).GetHomeGame(), 0);
    EXPECT_FALSE(std::filesystem::exists(m_config.GetFilePath()));
    // A rejected frame does not enter the repeat memory: the good one is applied.
    badCheck[22] ^= 0xFF;
    Feed(badCheck);
    EXPECT_EQ(m_refreshes, 1);
    EXPECT_EQ(Dp(0).GetHomeGame(), 40);
}

TEST_F(ConsoleFrames, KestrixDropsTeamScoresButStillSavesAndRefreshes) {
    SetUpInput(kInputKestrix, 1, 1);
    Feed(Frame(EncodeConsoleTeamFrame(3, 4)));
    EXPECT_EQ(m_refreshes, 1);
    EXPECT_EQ(m_config.GetHomeTeamScore(), 0);
    EXPECT_TRUE(std::filesystem::exists(m_config.GetFilePath()));
}

TEST_F(ConsoleFrames, CourtWithoutDisplayPositionIsDiscardedButRemembered) {
    AddDsplyPositions({{1, true}, {2, false}, {3, true}});
    SetUpInput(kInputKestrix, 1, 2);
    const Bytes court2 = Frame(EncodeConsoleCourtFrame(Court(2, "30", "30")));
    Feed(court2);
    EXPECT_EQ(m_refreshes, 1);  // still saved and refreshed
    EXPECT_EQ(Dp(1).GetHomeGame(), 0);
    Feed(court2);
    EXPECT_EQ(m_refreshes, 1);  // the repeat memory took it
    // Court 3 lies past this input's range (controllers 1 and 2) but inside its map: it is
    // served through its entry, and the first frame of the run tells the operator.
    std::vector<std::string> notices;
    m_input.SetStatusSink([&](const std::string& text) { notices.push_back(text); });
    m_input.SetDsplyPosForController(2, 2);
    const Bytes court3 = Frame(EncodeConsoleCourtFrame(Court(3, "40", "40")));
    Feed(court3);
    Feed(Frame(EncodeConsoleCourtFrame(Court(3, "40", "15"))));
    EXPECT_EQ(m_refreshes, 3);
    EXPECT_EQ(Dp(2).GetHomeGame(), 40);
    EXPECT_EQ(Dp(2).GetVisitorGame(), 15);
    EXPECT_EQ(Dp(0).GetHomeGame(), 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0],
              "An input hears controller 3, outside its range 1 to 2; widen the range in "
              "Configure Input");
}

}  // namespace
