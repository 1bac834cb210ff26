#include <gtest/gtest.h>

#include "outputs/mdp_outdoor.h"
#include "outputs/mdp_standard.h"
#include "recording_mdp.h"
#include "venue.h"

namespace {
// Court 3: 40-15, sets 6-4 and 2-3, home serving, home player Anna, visitor blanked (-1).
// Court 1: home advantage, no home player (0), visitor Bea.
struct StandardVenue : TestVenue {
    // Position 0 holds court 3 and position 1 court 1, so a builder that wrote in position order
    // would put the two in the wrong places.
    StandardVenue() {
        Positions(3);
        CZelTenDsplyPosition& c3 = Court(0, 3);
        c3.SetHomeGame(40);
        c3.SetVisitorGame(15);
        c3.SetHomeSetScore(0, 6);
        c3.SetVisitorSetScore(0, 4);
        c3.SetHomeSetScore(1, 2);
        c3.SetVisitorSetScore(1, 3);
        c3.SetHomeServe(1);
        c3.SetHomePlayer(0, 1);
        c3.SetVisitorPlayer(0, -1);
        CZelTenDsplyPosition& c1 = Court(1, 1);
        c1.SetHomeGame(kGameAdvantage);
        c1.SetVisitorGame(40);
        c1.SetVisitorPlayer(0, 2);
        At(2).SetController(5);  // court 5 is not enabled: no position
    }
};
const std::string kCourt1 = "AD" + Spaces(14);
// Within a court's 16 digits, 0-1 are the home game, 2-4 the home sets, 7 the serve digit (6 while
// home serves), 8-9 the visitor game and 10-12 the visitor sets. Here that is 40, 6 and 2, then
// 15, 4 and 3, with the third set blank.
const std::string kCourt3 = "4062   61543    ";
}  // namespace

TEST(MdpStandard, OnePassWritesEveryDriverInOrder) {
    StandardVenue v;
    RecordingMdp lib;
    const CLocalTime noon{2026, 12, 18, 12, 5, 0};
    const auto shown = RunStandardMdpPass(lib, 7, v.cfg, noon, false, 48, 32);
    EXPECT_TRUE(shown.empty());

    const std::vector<MdpCall> calls = lib.Calls();
    std::vector<std::string> heads;
    for (const MdpCall& c : calls) {
        EXPECT_EQ(c.port, 7);
        heads.push_back(c.Head());
    }
    EXPECT_EQ(heads, (std::vector<std::string>{
                         "SetDigitString 11 1",
                         "SetDigitString 20 1",
                         "SetSegment 20 3 7 1",
                         "SetSegment 20 4 7 1",
                         // Court 1's home player is 0: no player, nothing written.
                         "SetMatrixString 223 48 1 82",
                         "SetMatrixString 221 96 1 82",
                         "SetMatrixString 223 96 1 82",
                         "SetMatrixString 230 32 1 82",
                         "SetMatrixString 230 64 1 82",
                         "SetDigitString 254 1",
                     }));
    // A hard stop, because the lines below index the calls up to 9.
    ASSERT_EQ(calls.size(), 10u);
    EXPECT_EQ(calls[0].text, kCourt1 + Spaces(16) + kCourt3 + Spaces(80));
    EXPECT_EQ(calls[1].text, "1205 312" + Spaces(120));
    EXPECT_EQ(calls[4].text, "Anna Adams" + Spaces(6));  // 42 columns used of 48
    EXPECT_EQ(calls[5].text, "Bea Brown" + Spaces(10));
    // One space per column. An empty name put through FitToColumns would come out as 49 spaces, so
    // the length tells the two paths apart.
    EXPECT_EQ(calls[6].text, Spaces(48));  // player -1: the half is blanked, not fitted
    // "Westfield" needs 35 columns: the "d" does not fit in 32; "Westfiel" uses 31.
    EXPECT_EQ(calls[7].text, "Westfiel ");
    // The seven letters take 4+3+3+3+3+4+3 = 23 columns and the six gaps between them 6 more; the
    // 3 columns left of 32 become three spaces.
    EXPECT_EQ(calls[8].text, "Eastbro   ");
    EXPECT_EQ(calls[9].text, "0220zelt000");
}

// An advantage shows AD on its own side and blanks the opponent's number. A deuce code on either
// side shows SD on both, whatever the other side holds. Plain numbers are right-aligned in two
// digits.
TEST(MdpStandard, GameDigitsAndVisitorAdvantage) {
    struct Case {
        int home, visitor;
        const char* homeDigits;
        const char* visitorDigits;
    } cases[] = {
        {kGameAdvantage, 40, "AD", "  "},
        {40, kGameAdvantage, "  ", "AD"},
        {kGameDeuce, kGameDeuce, "SD", "SD"},
        {3, kGameDeuce, "SD", "SD"},
        {0, 15, " 0", "15"},
        {12, 7, "12", " 7"},
    };
    for (const Case& c : cases) {
        TestVenue v;
        v.Positions(1);
        v.Court(0, 1).SetHomeGame(c.home);
        v.At(0).SetVisitorGame(c.visitor);
        const std::string d = BuildStandardCourtDigits(v.cfg, false);
        EXPECT_EQ(d.substr(0, 2), c.homeDigits) << c.home << "/" << c.visitor;
        EXPECT_EQ(d.substr(8, 2), c.visitorDigits) << c.home << "/" << c.visitor;
    }
}

// Hours 0 and 12 both show as 12 and later hours lose 12, so 23:59 reads 1159. The hour is padded
// with a blank, the minute with a zero.
TEST(MdpStandard, TimeOfDayOnTheTwelveHourDial) {
    struct Case {
        int hour, minute;
        const char* digits;
    } cases[] = {{12, 5, "1205"},  {0, 5, "1205"},  {9, 30, " 930"},
                 {23, 59, "1159"}, {10, 0, "1000"}, {13, 7, " 107"}};
    for (const Case& c : cases) {
        CLocalTime t;
        t.hour = c.hour;
        t.minute = c.minute;
        EXPECT_EQ(BuildTimeAndTeamText(t, 0, 0, false).substr(0, 4), c.digits) << c.hour;
    }
    CLocalTime t;
    t.hour = 9;
    t.minute = 30;
    EXPECT_EQ(BuildTimeAndTeamText(t, 7, 10, false), " 930 710" + Spaces(120));
    // The flag darkens the four team score digits after the time; the time stays and the length is
    // 128 in both cases.
    EXPECT_EQ(BuildTimeAndTeamText(t, 7, 10, true), " 930" + Spaces(124));
}

TEST(MdpStandard, FlashPhaseOfEachBrenmoorItem) {
    struct Case {
        int item;
        std::string court3;  // the 16 digits of court 3 in the flash phase
        bool teamDark;
    } cases[] = {
        {1, "  62   6  43    ", false},
        {2, "40 2   615 3    ", false},  // set 1 played: dark
        {4, "40628  615438   ", false},  // set 3 not played: lit
        {5, "4062    1543    ", false},  // home serves: the serve digit goes dark
        {6, kCourt3, true},
        {9, kCourt3, false},
    };
    for (const Case& c : cases) {
        StandardVenue v;
        v.cfg.SetControllerType(kControllerBrenmoor);
        v.At(0).SetFlashItem(c.item);
        RecordingMdp lib;
        const auto shown = RunStandardMdpPass(lib, 1, v.cfg, CLocalTime{}, true, 48, 48);
        EXPECT_EQ(lib.DigitTexts(1, 11).at(0).substr(32, 16), c.court3) << c.item;
        EXPECT_EQ(lib.DigitTexts(1, 20).at(0).substr(4, 4), c.teamDark ? "    " : " 312") << c.item;
        EXPECT_EQ(lib.DigitTexts(1, 20).at(0).substr(0, 4), "1200") << c.item;
        // Every non-zero item is counted, whatever it shows.
        ASSERT_EQ(shown.size(), 1u) << c.item;
        EXPECT_EQ(shown[0].nDsplyPosition, 0);
        EXPECT_EQ(shown[0].nFlashItem, c.item);
        // The normal phase shows the plain picture and counts nothing.
        lib.Clear();
        EXPECT_TRUE(RunStandardMdpPass(lib, 1, v.cfg, CLocalTime{}, false, 48, 48).empty());
        EXPECT_EQ(lib.DigitTexts(1, 11).at(0).substr(32, 16), kCourt3);
    }
    // Nobody serving: item 5 lights the serve digit.
    StandardVenue v;
    v.cfg.SetControllerType(kControllerBrenmoor);
    v.At(0).SetHomeServe(0);
    v.At(0).SetFlashItem(5);
    EXPECT_EQ(BuildStandardCourtDigits(v.cfg, true).substr(32 + 7, 1), "8");
}

// Each court has 16 digits: five for the home game and sets, five for the visitor, two for a team
// score and four blanks. Courts 1 and 4 carry the home team score, 3 and 6 the visitor's, and
// these appear even where the court has no position.
TEST(MdpOutdoor, BrenmoorOutdoorText) {
    TestVenue v;
    v.cfg.SetHomeTeamScore(3);
    v.cfg.SetVisitorTeamScore(12);
    v.Positions(2);
    CZelTenDsplyPosition& c2 = v.Court(0, 2);
    c2.SetHomeGame(30);
    c2.SetVisitorGame(40);
    c2.SetHomeSetScore(0, 5);
    c2.SetVisitorSetScore(0, 7);
    c2.SetHomeServe(1);  // no serve digit on this layout
    v.Court(1, 6).SetVisitorGame(kGameAdvantage);
    const std::string text = BuildBrenmoorOutdoorDigits(v.cfg, false);
    ASSERT_EQ(text.size(), 96u);
    EXPECT_EQ(text, Spaces(10) + " 3" + Spaces(4)            // court 1: home team score only
                        + "305  407  " + Spaces(6)           // court 2
                        + Spaces(10) + "12" + Spaces(4)      // court 3: visitor team score
                        + Spaces(10) + " 3" + Spaces(4)      // court 4: no position
                        + Spaces(16)                         // court 5
                        + "     AD   " + "12" + Spaces(4));  // court 6
    EXPECT_EQ(text.substr(48, 10), Spaces(10));
    EXPECT_EQ(text.substr(58, 2), " 3");
}

TEST(MdpOutdoor, ZorrinText) {
    TestVenue v;
    v.cfg.SetHomeTeamScore(12);
    v.cfg.SetVisitorTeamScore(7);
    v.Positions(2);
    CZelTenDsplyPosition& c2 = v.Court(0, 2);
    c2.SetHomeGame(30);
    c2.SetVisitorGame(0);
    c2.SetHomeSetScore(0, 6);
    c2.SetVisitorSetScore(0, 1);
    CZelTenDsplyPosition& c5 = v.Court(1, 5);
    c5.SetHomeGame(15);
    c5.SetVisitorGame(15);
    c5.SetHomeSetScore(2, 4);
    c5.SetVisitorSetScore(2, 3);
    const std::string text = BuildZorrinDigits(v.cfg, false);
    ASSERT_EQ(text.size(), 80u);
    // Digits 0-3 are the team scores and courts begin at 16 with ten digits each, five per side.
    // Digit 31 is skipped, so court 2 has its home side at 26 and its visitor side at 32 instead
    // of 31; court 5 straddles digit 63 in the same way.
    std::string expected(80, ' ');
    expected.replace(0, 4, "12 7");
    expected.replace(26, 5, "306  ");
    expected.replace(32, 5, " 01  ");
    expected.replace(58, 5, "15  4");
    expected.replace(64, 5, "15  3");
    EXPECT_EQ(text, expected);
    for (int i : {31, 47, 63, 79}) EXPECT_EQ(text[i], ' ') << i;
}

TEST(MdpOutdoor, ZorrinCourtFieldsDoNotOverlap) {
    // Every court with 88-88 games and 8-8 sets: each field lands at its own digits, and the
    // four unused digits stay blank.
    TestVenue v;
    // A team score of -1 is blank, which leaves the first 16 digits empty and the courts alone in
    // the picture.
    v.cfg.SetHomeTeamScore(-1);
    v.cfg.SetVisitorTeamScore(-1);
    v.Positions(6);
    for (int c = 1; c <= 6; ++c) {
        CZelTenDsplyPosition& dp = v.Court(c - 1, c);
        dp.SetHomeGame(88);
        dp.SetVisitorGame(88);
        for (int s = 0; s < 3; ++s) {
            dp.SetHomeSetScore(s, 8);
            dp.SetVisitorSetScore(s, 8);
        }
    }
    const std::string text = BuildZorrinDigits(v.cfg, false);
    std::string expected = Spaces(16);
    for (int i = 16; i < 80; ++i)
        expected += (i == 31 || i == 47 || i == 63 || i == 79) ? ' ' : '8';
    EXPECT_EQ(text, expected);
}

TEST(MdpOutdoor, TeamScoreFlashItemsDifferByLayout) {
    TestVenue v;
    v.cfg.SetControllerType(kControllerBrenmoor);
    v.cfg.SetHomeTeamScore(12);
    v.cfg.SetVisitorTeamScore(7);
    v.Positions(1);
    v.Court(0, 1).SetFlashItem(5);
    EXPECT_EQ(BuildZorrinDigits(v.cfg, true).substr(0, 4), "    ");
    EXPECT_EQ(BuildZorrinDigits(v.cfg, false).substr(0, 4), "12 7");
    EXPECT_EQ(BuildBrenmoorOutdoorDigits(v.cfg, true), BuildBrenmoorOutdoorDigits(v.cfg, false));
    v.At(0).SetFlashItem(6);
    const std::string dark = BuildBrenmoorOutdoorDigits(v.cfg, true);
    for (int c : {0, 2, 3, 5}) EXPECT_EQ(dark.substr(16 * c + 10, 2), "  ") << c;
    EXPECT_EQ(BuildZorrinDigits(v.cfg, true), BuildZorrinDigits(v.cfg, false));
    // The game flash blanks the game on both layouts.
    v.At(0).SetFlashItem(1);
    EXPECT_EQ(BuildBrenmoorOutdoorDigits(v.cfg, true).substr(0, 10), Spaces(2) + "   " + Spaces(5));
    EXPECT_EQ(BuildZorrinDigits(v.cfg, true).substr(16, 10), Spaces(10));
    EXPECT_EQ(BuildZorrinDigits(v.cfg, false).substr(16, 10), " 0    0   ");
}

// An Orvale controller selects set 1, set 2, set 3 and the winner (items 1 to 4): every direct
// layout flashes that set, and nothing for the winner, which none of them shows; every item is
// counted all the same. Court 1 (the Brenmoor item 1 would blank its game): game 30-15, set 1
// 6-4, set 2 2-3, set 3 not played.
TEST(MdpLayouts, OrvaleItemsFlashTheirSetOnEveryDirectLayout) {
    struct Case {
        int item;
        const char* homeSets;  // court 1's home sets in the flash phase, the visitor's alike
        const char* visitorSets;
    } cases[] = {
        {1, " 2 ", " 3 "},                     // set 1 played: dark
        {2, "6  ", "4  "}, {3, "628", "438"},  // set 3 not played: lit
        {4, "62 ", "43 "},                     // the winner: nothing dark
        {5, "62 ", "43 "},                     // no such item: nothing dark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.item));
        TestVenue v;
        v.cfg.SetControllerType(kControllerOrvale);
        v.Positions(1);
        CZelTenDsplyPosition& dp = v.Court(0, 1);
        dp.SetHomeGame(30);
        dp.SetVisitorGame(15);
        dp.SetHomeSetScore(0, 6);
        dp.SetVisitorSetScore(0, 4);
        dp.SetHomeSetScore(1, 2);
        dp.SetVisitorSetScore(1, 3);
        dp.SetFlashItem(c.item);
        const std::string standard = BuildStandardCourtDigits(v.cfg, true);
        EXPECT_EQ(standard.substr(0, 16),
                  std::string("30") + c.homeSets + "   " + "15" + c.visitorSets + "   ");
        const std::string brenmoor = BuildBrenmoorOutdoorDigits(v.cfg, true);
        EXPECT_EQ(brenmoor.substr(0, 10), std::string("30") + c.homeSets + "15" + c.visitorSets);
        const std::string zorrin = BuildZorrinDigits(v.cfg, true);
        EXPECT_EQ(zorrin.substr(16, 10), std::string("30") + c.homeSets + "15" + c.visitorSets);
        // Team scores never flash with an Orvale controller.
        EXPECT_EQ(BuildTimeAndTeamText(CLocalTime{}, 3, 12, false).substr(4, 4), " 312");
        EXPECT_EQ(zorrin.substr(0, 4), " 312");
        EXPECT_EQ(brenmoor.substr(10, 2), " 3");
        RecordingMdp lib;
        const auto shown = RunStandardMdpPass(lib, 1, v.cfg, CLocalTime{}, true, 48, 48);
        EXPECT_EQ(lib.DigitTexts(1, 20).at(0).substr(4, 4), " 312");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].nFlashItem, c.item);
    }
}
