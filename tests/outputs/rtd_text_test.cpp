/*
 * Checks, character by character, the fixed-width text that BuildRtdText makes from a venue
 * configuration: a 100-character header, then forty position records of 100 characters. The tests
 * start from the teams and players of TestVenue, add display positions, change their fields and
 * compare slices of the text. A record holds the court label at 0, the enabled star at 2, four
 * names from 3, the game at 63, three sets from 67, the winner mark at 73 and the serve mark at
 * 76. Passing true builds the flash phase, whose effect depends on the controller type and the
 * flash item.
 */
#include "outputs/rtd_text.h"

#include <gtest/gtest.h>

#include "config/configuration.h"
#include "venue.h"

namespace {
struct RtdVenue : TestVenue {
    // The first 100 skips the header, so n = 2 reads characters 300 to 399. The text is built anew
    // on each call and so shows changes made since the last one.
    std::string Record(int n, bool flash = false) const {
        return BuildRtdText(cfg, flash).text.substr(100 + 100 * n, 100);
    }
};

// The widths 15, 2, 15, 2 and 66 add up to 100. Scores are right-aligned in two characters, hence
// the blank before the 3.
const std::string kHeader =
    "Westfield      "
    " 3"
    "Eastbrook      "
    "12" +
    Spaces(66);
}  // namespace

TEST(RtdText, NoDisplayPositionsIsTheHeaderAndFortyBlankRecords) {
    RtdVenue v;
    const CRtdPicture p = BuildRtdText(v.cfg, false);
    EXPECT_EQ(p.text, kHeader + Spaces(4000));
    EXPECT_TRUE(p.counted.empty());
    // The blank records are padding, not positions, so they are not reported as disabled.
    EXPECT_TRUE(p.disabled.empty());
}

TEST(RtdText, ThreePositionsFillThreeRecordsOfAFullLengthText) {
    RtdVenue v;
    v.Positions(3);
    CZelTenDsplyPosition& dp = v.At(0);
    dp.SetEnabled(1);
    dp.SetHomePlayer(0, 1);
    dp.SetHomePlayer(1, 2);
    dp.SetVisitorPlayer(0, 3);
    dp.SetVisitorPlayer(1, 4);
    dp.SetHomeGame(40);
    dp.SetVisitorGame(15);
    dp.SetHomeSetScore(0, 6);
    dp.SetVisitorSetScore(0, 4);
    dp.SetHomeSetScore(1, 2);
    dp.SetVisitorSetScore(1, 3);
    dp.SetHomeServe(1);
    v.At(1).SetEnabled(1);
    v.At(1).SetHomeWinner(1);
    v.At(2).SetHomePlayer(0, 77);  // no such player: an empty name

    const CRtdPicture p = BuildRtdText(v.cfg, false);
    ASSERT_EQ(p.text.size(), 4100u);
    EXPECT_EQ(p.text.substr(0, 100), kHeader);
    // Home names come before visitor names, each padded to 15. Then 4015 is the game, 64 and 23
    // are the sets, two blanks stand for the unplayed third set, three for no winner, and the
    // serve mark follows.
    EXPECT_EQ(p.text.substr(100, 100),
              "  *Anna Adams     Bea Brown      Cleo Clark     Dina Dunn      "
              "40156423     * H" +
                  Spaces(21));
    // A position without players leaves 60 blanks for the names, while its untouched game still
    // prints a 0 for each side.
    EXPECT_EQ(p.text.substr(200, 100), "  *" + Spaces(60) + " 0 0      * H   " + Spaces(21));
    EXPECT_EQ(p.text.substr(300, 100), "   " + Spaces(60) + " 0 0            " + Spaces(21));
    EXPECT_EQ(p.text.substr(400), Spaces(3700));
    EXPECT_EQ(p.disabled, std::vector<int>{2});
}

// Each side has two characters, home first. When both sides carry the advantage code, home takes
// it and the visitor half stays blank.
TEST(RtdText, GameField) {
    struct Case {
        int home, visitor;
        const char* field;
    } cases[] = {
        {kGameAdvantage, 40, "AD  "},
        {40, kGameAdvantage, "  AD"},
        {kGameDeuce, kGameDeuce, "SDSD"},
        {0, 15, " 015"},
        {7, 6, " 7 6"},
        {kGameAdvantage, kGameAdvantage, "AD  "},
        {123, 5, "23 5"},  // a damaged code shows its last two digits, never more
    };
    for (const Case& c : cases) {
        RtdVenue v;
        v.Positions(1);
        v.At(0).SetHomeGame(c.home);
        v.At(0).SetVisitorGame(c.visitor);
        EXPECT_EQ(v.Record(0).substr(63, 4), c.field) << c.home << "/" << c.visitor;
    }
}

TEST(RtdText, ServeMarksAndIndicators) {
    struct Case {
        int home, visitor;
        const char* marks;
    } cases[] = {{1, 0, "* H"}, {0, 1, " *V"}, {0, 0, "   "}, {1, 1, "* H"}};
    for (const Case& c : cases) {
        RtdVenue v;
        v.Positions(1);
        v.At(0).SetHomeServe(c.home);
        v.At(0).SetVisitorServe(c.visitor);
        EXPECT_EQ(v.Record(0).substr(76, 3), c.marks) << c.home << "/" << c.visitor;
    }
}

// Both flags together give three stars, where the serve mark would favour home. The flash phase
// lights the same three stars when nobody has won.
TEST(RtdText, WinnerMarks) {
    struct Case {
        int home, visitor;
        const char* marks;
    } cases[] = {{1, 0, "* H"}, {0, 1, " *V"}, {0, 0, "   "}, {1, 1, "***"}};
    for (const Case& c : cases) {
        RtdVenue v;
        v.Positions(1);
        v.At(0).SetHomeWinner(c.home);
        v.At(0).SetVisitorWinner(c.visitor);
        EXPECT_EQ(v.Record(0).substr(73, 3), c.marks) << c.home << "/" << c.visitor;
    }
}

TEST(RtdText, NamesAreCutToFifteenAndControlCharactersBlanked) {
    RtdVenue v;
    v.cfg.InsertPlayer(-1, CZelTenPlayer(9, "Maximiliana Longname"));  // 20 characters
    v.cfg.SetHomeTeamName("North\tEnd\r\nClub");
    v.Positions(1);
    v.At(0).SetVisitorPlayer(1, 9);
    const std::string text = BuildRtdText(v.cfg, false).text;
    // The second visitor name starts at 3 + 3 * 15 = 48 within the record.
    EXPECT_EQ(text.substr(100 + 48, 15), "Maximiliana Lon");
    // A blanked character keeps its place: the tab leaves one blank, the carriage return and line
    // feed two.
    EXPECT_EQ(text.substr(0, 15), "North End  Club");
}

// With ten positions, records 7 to 9 are labelled 1 to 3; with eleven, records 7 to 10 carry their
// own one-based numbers.
TEST(RtdText, CourtLabelsForTenAndElevenPositions) {
    RtdVenue v;
    v.Positions(10);
    std::string labels;
    for (int n = 0; n < 10; ++n) labels += v.Record(n).substr(0, 2) + "|";
    EXPECT_EQ(labels, "  |  |  |  |  |  |  | 1| 2| 3|");
    v.Positions(11);
    labels.clear();
    for (int n = 0; n < 11; ++n) labels += v.Record(n).substr(0, 2) + "|";
    EXPECT_EQ(labels, "  |  |  |  |  |  |  | 8| 9|10|11|");
    v.Positions(9);
    EXPECT_EQ(v.Record(7).substr(0, 2), "  ");
}

// An item number depends on the controller: item 1 is the game for Brenmoor but the first set for
// Orvale. A set with scores goes dark, while an empty one shows 88, since blanking it would change
// nothing. Brenmoor item 5 alters no character yet is still counted.
TEST(RtdText, FlashPhaseBlanksTheSelectedFieldOrLightsAnEmptySet) {
    // Set 1 played 6-4, sets 2 and 3 not yet; game 30-15; nobody has won.
    struct Case {
        int controller, item;
        int offset, width;
        const char* normal;
        const char* flashed;
        bool counted;
    } cases[] = {
        {kControllerBrenmoor, 1, 63, 4, "3015", "    ", true},
        {kControllerBrenmoor, 2, 67, 2, "64", "  ", true},
        {kControllerBrenmoor, 3, 69, 2, "  ", "88", true},
        {kControllerBrenmoor, 4, 71, 2, "  ", "88", true},
        {kControllerBrenmoor, 5, 63, 16, "301564          ", "301564          ", true},
        {kControllerOrvale, 1, 67, 2, "64", "  ", true},
        {kControllerOrvale, 2, 69, 2, "  ", "88", true},
        {kControllerOrvale, 4, 73, 3, "   ", "***", true},
        {kControllerOrvale, 5, 63, 16, "301564          ", "301564          ", false},
        {kControllerOrvale, 6, 63, 16, "301564          ", "301564          ", false},
    };
    for (const Case& c : cases) {
        RtdVenue v;
        v.cfg.SetControllerType(c.controller);
        v.Positions(1);
        CZelTenDsplyPosition& dp = v.At(0);
        dp.SetEnabled(1);
        dp.SetHomeGame(30);
        dp.SetVisitorGame(15);
        dp.SetHomeSetScore(0, 6);
        dp.SetVisitorSetScore(0, 4);
        dp.SetFlashItem(c.item);
        const std::string label = std::to_string(c.controller) + "/" + std::to_string(c.item);
        EXPECT_EQ(v.Record(0, false).substr(c.offset, c.width),
                  std::string(c.normal).substr(0, c.width))
            << label;
        const CRtdPicture flashed = BuildRtdText(v.cfg, true);
        EXPECT_EQ(flashed.text.substr(100 + c.offset, c.width),
                  std::string(c.flashed).substr(0, c.width))
            << label;
        EXPECT_EQ(flashed.counted.size(), c.counted ? 1u : 0u) << label;
        EXPECT_EQ(flashed.text.substr(0, 100), kHeader) << label;  // the header never flashes here
        // Outside the flash phase nothing is counted.
        EXPECT_TRUE(BuildRtdText(v.cfg, false).counted.empty()) << label;
    }
}

TEST(RtdText, WinnerFlashIsDarkWhenSomeoneHasWon) {
    RtdVenue v;
    v.Positions(1);
    v.At(0).SetHomeWinner(1);
    v.At(0).SetFlashItem(4);  // Orvale: the winner mark
    EXPECT_EQ(BuildRtdText(v.cfg, true).text.substr(173, 3), "   ");
}

TEST(RtdText, TeamScoresFlashOnlyForBrenmoorItemSixAndAreNeverCounted) {
    RtdVenue v;
    v.Positions(2);
    // The item sits on the second position, so looking at the first one alone would miss it.
    v.At(1).SetFlashItem(6);
    v.cfg.SetControllerType(kControllerBrenmoor);
    CRtdPicture p = BuildRtdText(v.cfg, true);
    EXPECT_EQ(p.text.substr(0, 100),
              "Westfield      "
              "  "
              "Eastbrook      "
              "  " +
                  Spaces(66));
    EXPECT_TRUE(p.counted.empty());
    EXPECT_EQ(BuildRtdText(v.cfg, false).text.substr(0, 100), kHeader);
    v.cfg.SetControllerType(kControllerOrvale);
    EXPECT_EQ(BuildRtdText(v.cfg, true).text.substr(0, 100), kHeader);
}

// A value of -1 gives blanks and -2 gives eights. A number too wide for its field keeps its last
// digits, so 12 in one character is 2.
TEST(RtdText, FittingRules) {
    EXPECT_EQ(RtdRight(-1, 2), "  ");
    EXPECT_EQ(RtdRight(-2, 1), "8");
    EXPECT_EQ(RtdRight(12, 1), "2");
    EXPECT_EQ(RtdLeft("ab", 4), "ab  ");
}
