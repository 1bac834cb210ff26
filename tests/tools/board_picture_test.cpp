// The monitor's pictures: what the program's outputs send, read back as the scoreboards show it.
#include <gtest/gtest.h>

#include "config/configuration.h"
#include "devices/mdp_commands.h"
#include "devices/zelmdp.h"
#include "outputs/mdp_outdoor.h"
#include "outputs/mdp_standard.h"
#include "outputs/rtd_text.h"
#include "support/pty_pair.h"
#include "tools/board_picture.h"
#include "tools/board_stream.h"

namespace {
using namespace std::chrono_literals;

// Two courts in play: position 0 is court 3 (40-15, sets 6-4 2-3, home serving, Anna v Bea),
// position 1 court 1 (home advantage, home has won, only a visitor player).
struct Venue {
    CZelTenConfiguration cfg;
    Venue() {
        cfg.SetHomeTeamName("Westfield");
        cfg.SetVisitorTeamName("Eastbrook");
        cfg.SetHomeTeamScore(3);
        cfg.SetVisitorTeamScore(12);
        cfg.InsertPlayer(-1, CZelTenPlayer(1, "Anna Adams"));
        cfg.InsertPlayer(-1, CZelTenPlayer(2, "Bea Brown"));
        cfg.SetNumDsplyPositions(2);
        // GetDsplyPositionPtr hands out the shared default position for an index that has none
        // yet, so the loop adds positions until index 1 has one of its own. Without it the setters
        // below would write into that default.
        while (cfg.GetDsplyPositionPtr(1) == &CZelTenConfiguration::DefaultDsplyPosition())
            cfg.AddDsplyPosition();
        CZelTenDsplyPosition& c3 = *cfg.GetDsplyPositionPtr(0);
        c3.SetController(3);
        c3.SetEnabled(1);
        c3.SetHomeGame(40);
        c3.SetVisitorGame(15);
        c3.SetHomeSetScore(0, 6);
        c3.SetVisitorSetScore(0, 4);
        c3.SetHomeSetScore(1, 2);
        c3.SetVisitorSetScore(1, 3);
        c3.SetHomeServe(1);
        // Slot 0 of the home side takes a player number, not a place in the list: 1 is Anna, and
        // the 2 on the next line is Bea, who stands at index 1.
        c3.SetHomePlayer(0, 1);
        c3.SetVisitorPlayer(0, 2);
        CZelTenDsplyPosition& c1 = *cfg.GetDsplyPositionPtr(1);
        c1.SetController(1);
        c1.SetEnabled(1);
        // Game code 99 is the advantage: it reads back as AD, and the opponent's 40 then reads
        // back as blank, "AD-__" in the RTD picture.
        c1.SetHomeGame(99);
        c1.SetVisitorGame(40);
        c1.SetHomeWinner(1);
        c1.SetVisitorPlayer(0, 2);
    }
};

TEST(BoardPicture, RtdTextOfTheProgramReadsBack) {
    Venue v;
    const auto text = BuildRtdText(v.cfg, false).text;
    const auto picture = DecodeRtdText(text);
    ASSERT_TRUE(picture);
    // The RTD picture goes by display position, so the match of controller 3 comes first, as
    // position 0. A set without a score shows as _ and the missing home player as an empty name.
    EXPECT_EQ(DescribeRtdPicture(*picture),
              "RTD picture: \"Westfield\"  3 - \"Eastbrook\" 12\n"
              "position 0: \"Anna Adams\" v \"Bea Brown\" | game 40-15 | sets 6-4 2-3 _-_ | serve "
              "home H\n"
              "position 1: \"\" v \"Bea Brown\" | game AD-__ | sets _-_ _-_ _-_ | home won H\n");
    // A text that starts one character late must be refused, not read with its fields shifted by
    // one.
    EXPECT_FALSE(DecodeRtdText(text.substr(1)));

    // The window's view of the same text.
    const CBoardView view = ViewRtdPicture(*picture);
    ASSERT_EQ(view.courts.size(), 2u);
    EXPECT_EQ(view.homeTeamName, "Westfield");
    EXPECT_EQ(view.visitorTeamScore, "12");
    const CBoardCourtView& c3 = view.courts[0];
    // The number counts positions from 1 here: position 0 gives 1, although its controller is 3.
    // The standard layout in the next test shows the same match as court 3.
    EXPECT_EQ(c3.number, 1);
    EXPECT_EQ(c3.homeGame + c3.visitorGame, "4015");
    // One character for each set, with a space for a set that has no score: 6, 2 and nothing give
    // "62 ".
    EXPECT_EQ(c3.homeSets, "62 ");
    EXPECT_EQ(c3.visitorSets, "43 ");
    EXPECT_TRUE(c3.homeServes);
    EXPECT_FALSE(c3.visitorServes);
    EXPECT_EQ(c3.homeName, "Anna Adams");
    EXPECT_TRUE(view.courts[1].homeWon);
    EXPECT_EQ(view.courts[1].homeGame, "AD");
}

TEST(BoardPicture, StandardPassOverALineReadsBack) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    PortSettings s;
    s.nKind = kPortSerial;
    // The library calls below name the port by this number, from its definition to its close. It
    // is defined and opened before the drivers are added.
    s.nPort = 7401;
    s.strName = pty.SlavePath();
    ASSERT_EQ(zelmdpDefinePort(7401, s), 0);
    ASSERT_EQ(zelmdpOpenComm(7401), 0);
    // The arguments are the first address, the number of drivers, their digits and an option.
    // Eight drivers from 11 take 11 to 18, and eight from 221 take 221 to 228, clear of the one at
    // 230.
    ASSERT_EQ(zelmdpAddDrivers(7401, 11, 8, 16, 0), 0);
    ASSERT_EQ(zelmdpAddDrivers(7401, 20, 1, 16, 1), 0);
    ASSERT_EQ(zelmdpAddDrivers(7401, 221, 8, 96, 1), 0);
    ASSERT_EQ(zelmdpAddDrivers(7401, 230, 1, 64, 1), 0);
    ASSERT_EQ(zelmdpAddDrivers(7401, 254, 1, 16, 1), 0);
    Venue v;
    // The time is passed in and not read from the clock, so the expected 12:05 holds whenever the
    // test runs.
    RunStandardMdpPass(ZelMdpLibrary(), 7401, v.cfg, CLocalTime{2026, 12, 18, 12, 5, 0}, false, 48,
                       32);
    // Both objects outlive the single reads: a read may end in the middle of a frame, and each
    // frame adds to what earlier ones put on the boards.
    CBoardStream stream;
    CMdpLinePicture line;
    // The loop knows no number of frames to wait for; an empty read after 300 ms is taken as the
    // end of the pass.
    for (;;) {
        const auto bytes = pty.Receive(4096, 300ms);
        if (bytes.empty()) break;
        for (const auto& m : stream.Feed(bytes)) {
            ASSERT_EQ(m.kind, CBoardMessage::EKind::DriverFrame);
            ASSERT_TRUE(line.Apply(m.frame));
        }
    }
    EXPECT_EQ(zelmdpCloseComm(7401), 0);
    // Team names are fitted to 32 columns by the output; the time is the pass's 12:05.
    EXPECT_EQ(
        DescribeMdpBoard(line, EBoardLayout::Standard),
        "scoreboards (standard):\n"
        "court 1: home game AD sets _ _ _ | visitor game __ sets _ _ _ | visitor \"Bea Brown\"\n"
        "court 2: blank\n"
        "court 3: home game 40 sets 6 2 _ | visitor game 15 sets 4 3 _ | serve home | "
        "home \"Anna Adams\" | visitor \"Bea Brown\"\n"
        "court 4: blank\ncourt 5: blank\ncourt 6: blank\ncourt 7: blank\ncourt 8: blank\n"
        "time 12:05 | team scores  3 - 12 | points 3 and 4 lit\n"
        "team names home \"Westfiel\" | visitor \"Eastbro\"\n"
        "driver 254 digits 16 option 1 \"0220zelt000     \"\n");

    const CBoardView view = ViewMdpBoard(line, EBoardLayout::Standard);
    ASSERT_EQ(view.courts.size(), 8u);
    EXPECT_TRUE(view.hasClock);
    EXPECT_EQ(view.clock, "12:05");
    EXPECT_EQ(view.homeTeamScore + "-" + view.visitorTeamScore, " 3-12");
    EXPECT_EQ(view.homeTeamName, "Westfiel");
    EXPECT_EQ(view.visitorTeamName, "Eastbro");
    const CBoardCourtView& c1 = view.courts[0];
    EXPECT_FALSE(c1.blank);
    EXPECT_EQ(c1.homeGame, "AD");
    EXPECT_EQ(c1.visitorName, "Bea Brown");
    EXPECT_TRUE(c1.homeName.empty());
    EXPECT_TRUE(view.courts[1].blank);
    // Direct boards are placed by controller number: controller 3 is at index 2 and controller 1
    // at index 0, while no position has controller 2, so that court stays dark.
    const CBoardCourtView& c3 = view.courts[2];
    EXPECT_EQ(c3.homeGame + "|" + c3.homeSets + "|" + c3.visitorGame + "|" + c3.visitorSets,
              "40|62 |15|43 ");
    EXPECT_TRUE(c3.homeServes);
    EXPECT_FALSE(c3.visitorServes);
    EXPECT_EQ(c3.homeName, "Anna Adams");
    // This layout gives driver 254 no place on a court, so its text is handed on as it came.
    EXPECT_EQ(view.otherDrivers, "driver 254 digits 16 option 1 \"0220zelt000     \"\n");
}

// The six-court layouts: the digit text the output builds, on drivers 11 and on, read back.
TEST(BoardPicture, OutdoorLayoutsReadBack) {
    Venue v;
    struct Case {
        EBoardLayout layout;
        std::string text;
        std::string picture;
    };
    const Case cases[] = {
        {EBoardLayout::Brenmoor, BuildBrenmoorOutdoorDigits(v.cfg, false),
         "scoreboards (Brenmoor outdoor):\n"
         "court 1: home game AD sets _ _ _ | visitor game __ sets _ _ _ | home team score  3\n"
         "court 2: home game __ sets _ _ _ | visitor game __ sets _ _ _\n"
         "court 3: home game 40 sets 6 2 _ | visitor game 15 sets 4 3 _ | visitor team score 12\n"
         "court 4: home game __ sets _ _ _ | visitor game __ sets _ _ _ | home team score  3\n"
         "court 5: home game __ sets _ _ _ | visitor game __ sets _ _ _\n"
         "court 6: home game __ sets _ _ _ | visitor game __ sets _ _ _ | visitor team score 12\n"},
        {EBoardLayout::Zorrin, BuildZorrinDigits(v.cfg, false),
         "scoreboards (Zorrin):\n"
         "team scores  3 - 12\n"
         "court 1: home game AD sets _ _ _ | visitor game __ sets _ _ _\n"
         "court 2: home game __ sets _ _ _ | visitor game __ sets _ _ _\n"
         "court 3: home game 40 sets 6 2 _ | visitor game 15 sets 4 3 _\n"
         "court 4: home game __ sets _ _ _ | visitor game __ sets _ _ _\n"
         "court 5: home game __ sets _ _ _ | visitor game __ sets _ _ _\n"
         "court 6: home game __ sets _ _ _ | visitor game __ sets _ _ _\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.substr(0, 30));
        // A new picture for each layout keeps the digits of one case out of the next, since both
        // sets of frames start at driver 11.
        CMdpLinePicture line;
        const auto frames = MakeDigitFrames(11, c.text);
        ASSERT_TRUE(frames);
        for (const auto& f : *frames) ASSERT_TRUE(line.Apply(f));
        EXPECT_EQ(DescribeMdpBoard(line, c.layout), c.picture);
        // The window's view: court 3 and the team scores sit where the layout puts them.
        const CBoardView view = ViewMdpBoard(line, c.layout);
        ASSERT_EQ(view.courts.size(), 6u);
        EXPECT_EQ(view.courts[2].homeGame + view.courts[2].visitorGame, "4015");
        EXPECT_EQ(view.courts[2].homeSets + "|" + view.courts[2].visitorSets, "62 |43 ");
        EXPECT_EQ(view.courts[0].homeGame, "AD");
        // The view calls court 2 blank, though the description above writes out its empty digits
        // as __ and _.
        EXPECT_TRUE(view.courts[1].blank);
        EXPECT_EQ(view.homeTeamScore + "-" + view.visitorTeamScore, " 3-12");
        EXPECT_FALSE(view.hasClock);
    }
}

TEST(BoardPicture, DeclaredDriversWithoutTextsReadAsBlank) {
    // What a monitor sees first when the program opens a standard output: the declarations.
    CMdpLinePicture line;
    // Only one driver at each of 11, 20 and 230 is declared and no text follows, so the checks
    // below look for single lines and not for the whole description.
    for (const auto& [address, size] : {std::pair{11, 16}, std::pair{20, 16}, std::pair{230, 96}})
        ASSERT_TRUE(line.Apply(*MakeDeclareFrame(address, size, 1)));
    const std::string text = DescribeMdpBoard(line, EBoardLayout::Standard);
    EXPECT_NE(text.find("court 1: blank\n"), std::string::npos) << text;
    EXPECT_NE(text.find("team names blank\n"), std::string::npos) << text;
}
}  // namespace
