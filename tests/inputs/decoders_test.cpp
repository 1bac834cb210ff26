// The pure decoders of outside bytes: decimal fields, switch numbers, converted console text and
// the name of the day's input log.
#include <locale.h>
#include <clocale>

#include <gtest/gtest.h>

#include "input_frames.h"
#include "inputs/console_text_reader.h"
#include "inputs/decimal_text.h"
#include "inputs/input_log.h"
#include "inputs/input_types.h"
#include "inputs/switch_number.h"

// Leading blanks and tabs are skipped, one sign may follow, and digits are read up to the first
// other character: "12x9" gives 12. Text without a digit at that point gives 0, so "- 4" is 0
// because the sign must touch its number. Values beyond int are clamped to its ends instead of
// wrapping.
TEST(DecimalText, ReadsLikeTheDevicesWriteNumbers) {
    const struct {
        std::string_view text;
        int value;
    } cases[] = {
        {"7", 7},
        {"007", 7},
        {"  12", 12},
        {" 6", 6},
        {"1 ", 1},
        {"  ", 0},
        {"", 0},
        {"-3", -3},
        {"+4", 4},
        {"- 4", 0},
        {"12x9", 12},
        {"AD", 0},
        {"\t\n5", 5},
        {"40", 40},
        {"99999999999999", 2147483647},
        {"-99999999999999", -2147483647 - 1},
    };
    // The quotes in the failure message make blank and empty texts visible.
    for (const auto& c : cases)
        EXPECT_EQ(ParseDecimalText(c.text), c.value) << "'" << c.text << "'";
}

// Switch numbers count from 1, four to a controller. The results follow offset = (n - 1) / 4,
// rounded toward zero, and button = n - 4 * offset: 8 gives 7 / 4 = 1 and 8 - 4 = 4. Numbers below
// 1 give no error but may yield a button outside 1 to 4, or a negative offset as for -3, so
// callers have to check both. For the lowest int, n - 1 itself would not fit into an int.
TEST(SwitchNumber, SplitsIntoControllerOffsetAndButton) {
    const struct {
        int n, offset, button;
    } cases[] = {
        {1, 0, 1},
        {2, 0, 2},
        {4, 0, 4},
        {5, 1, 1},
        {8, 1, 4},
        {9, 2, 1},
        {32, 7, 4},
        {33, 8, 1},
        {0, 0, 0},
        {-1, 0, -1},
        {-3, -1, 1},
        {-4, -1, 0},
        {-2147483647 - 1, -536870912, 0},
    };
    for (const auto& c : cases) {
        const CSwitchPress p = SplitSwitchNumber(c.n);
        EXPECT_EQ(p.nOffset, c.offset) << c.n;
        EXPECT_EQ(p.nButton, c.button) << c.n;
    }
}

namespace {
using namespace console_text;
CDisplayedCourt Read(const RtdText& t) { return ReadDisplayedCourt(t.Array()); }
}  // namespace

// Only the last two characters of a field count: "xxAD" is an advantage, "AD  " is blank and gives
// 0. The two fields are judged together. AD comes first and sets the other side to 40 whatever it
// holds, with home winning if both carry it. Then 6A on either side makes both 0, then SD makes
// both 98; otherwise each field is read as a number.
TEST(ConsoleText, GameFields) {
    const struct {
        std::string_view home, visitor;
        int homeGame, visitorGame;
    } cases[] = {
        {"  15", "  30", 15, 30},
        {"  40", "  AD", 40, 99},
        {"  AD", "  40", 99, 40},
        {"  AD", "  AD", 99, 40},
        {"  AD", "  6A", 99, 40},
        {"  6A", "  30", 0, 0},
        {"  15", "  6A", 0, 0},
        {"   7", "   5", 7, 5},
        {"    ", "    ", 0, 0},
        {"xxAD", "1234", 99, 40},
        {"AD  ", "  15", 0, 15},
        // Deuce from a console stays deuce (98 on both sides), whichever field carries it.
        {"  SD", "  SD", 98, 98},
        {"  40", "  SD", 98, 98},
        {"  SD", "  6A", 0, 0},
        {"  AD", "  SD", 99, 40},
    };
    for (const auto& c : cases) {
        const CDisplayedCourt s =
            Read(RtdText().Put(kHomeGame, c.home).Put(kVisitorGame, c.visitor));
        EXPECT_EQ(s.nHomeGame, c.homeGame) << c.home << "|" << c.visitor;
        EXPECT_EQ(s.nVisitorGame, c.visitorGame) << c.home << "|" << c.visitor;
    }
}

// Each set takes two characters, and -1 means no score, as distinct from a played 0. In " 6121 "
// the pairs are " 6", "12" and "1 "; the last has a tens digit but no units, so it is -1 and not
// 1.
TEST(ConsoleText, SetScoresBlankWhenTheUnitsCharacterIsASpace) {
    const struct {
        std::string_view sets;
        std::array<int, 3> scores;
    } cases[] = {
        {" 6121 ", {6, 12, -1}},
        {"      ", {-1, -1, -1}},
        {" 0 0 0", {0, 0, 0}},
        {"07 3  ", {7, 3, -1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(RtdText().Put(kHomeSets, c.sets)).arrHomeSets, c.scores) << c.sets;
        EXPECT_EQ(Read(RtdText().Put(kVisitorSets, c.sets)).arrVisitorSets, c.scores) << c.sets;
    }
    // The two sides are read from their own positions.
    const CDisplayedCourt s = Read(RtdText().Put(kHomeSets, " 6 4").Put(kVisitorSets, " 2 6 1"));
    // Home put only four of its six characters; the rest stay blank, hence the -1 for the third
    // set.
    EXPECT_EQ(s.arrHomeSets, (std::array<int, 3>{6, 4, -1}));
    EXPECT_EQ(s.arrVisitorSets, (std::array<int, 3>{2, 6, 1}));
}

TEST(ConsoleText, MarksAreSingleCharactersAtTheirPositions) {
    const CDisplayedCourt none = Read(RtdText());
    EXPECT_FALSE(none.bHomeServe || none.bVisitorServe || none.bHomeWinner || none.bVisitorWinner ||
                 none.bNextDsplyPosition);
    EXPECT_EQ(none.arrHomeSets, (std::array<int, 3>{-1, -1, -1}));

    // The two winner marks lie side by side, so "**" put at the home position sets both.
    const CDisplayedCourt all = Read(RtdText()
                                         .Put(kHomeServe, ">")
                                         .Put(kVisitorServe, ">")
                                         .Put(kHomeWinner, "**")
                                         .Put(kNextCourt, "*"));
    EXPECT_TRUE(all.bHomeServe && all.bVisitorServe && all.bHomeWinner && all.bVisitorWinner &&
                all.bNextDsplyPosition);

    // Neighbouring positions do not count.
    const CDisplayedCourt off = Read(RtdText()
                                         .Put(kHomeServe + 1, ">")
                                         .Put(kVisitorServe - 1, ">")
                                         .Put(kHomeWinner - 1, "*")
                                         .Put(kHomeServe, "<"));
    // The "<" stands at the right position for the home serve but is the wrong character, so it
    // does not count either.
    EXPECT_FALSE(off.bHomeServe || off.bVisitorServe || off.bHomeWinner || off.bVisitorWinner);
}

// Both scores are read from one run of four characters, two for home and then two for visitor.
// Unlike a set score, a blank team score is 0 and not -1.
TEST(ConsoleText, TeamScores) {
    EXPECT_EQ(ReadDisplayedTeamScores(RtdText().Put(kHomeTeam, " 3 7").Array()),
              (CDisplayedTeamScores{3, 7}));
    EXPECT_EQ(ReadDisplayedTeamScores(RtdText().Put(kHomeTeam, "1210").Array()),
              (CDisplayedTeamScores{12, 10}));
    EXPECT_EQ(ReadDisplayedTeamScores(RtdText().Array()), (CDisplayedTeamScores{0, 0}));
}

TEST(InputLog, FileNameIsTheShortDateWithDashes) {
    // The short date of the C locale is mm/dd/yy.
    locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    // With a null locale, uselocale would only report the current one and change nothing, and the
    // names below would depend on the machine's settings.
    ASSERT_NE(c, nullptr);
    locale_t previous = uselocale(c);
    std::tm date{};
    // tm_year counts from 1900 and tm_mon from 0, so month 11 is December.
    date.tm_year = 2007 - 1900;
    date.tm_mon = 11;
    date.tm_mday = 17;
    EXPECT_EQ(InputLogFileName(date), "Input.12-17-07.LOG");
    date.tm_year = 2026 - 1900;
    date.tm_mon = 0;
    date.tm_mday = 5;
    EXPECT_EQ(InputLogFileName(date), "Input.01-05-26.LOG");
    // The thread must leave the locale before it is freed. The checks above are EXPECTs, so a
    // failed one still gets here.
    uselocale(previous);
    freelocale(c);
}

// Every named type has its behaviour, and each check judges a whole frame over its bytes: a
// switch frame is no console frame, a console frame with a wrong check byte is none either.
TEST(InputTypes, EveryNamedTypeHasItsEntryAndItsCheck) {
    const InputTypeTable& types = InputTypes();
    EXPECT_EQ(types.types.size(), static_cast<std::size_t>(kInputTypeCount));
    for (int n = 0; n < kInputTypeCount; ++n) {
        SCOPED_TRACE(kInputTypeNames[n].pszName);
        const InputType* type = types.Find(n);
        // This has to be an ASSERT, since the pointer is dereferenced right after.
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->pfnCheckFrame != nullptr && type->pfnDecodeFrame != nullptr);
        EXPECT_GT(type->nFrameLength, 2);
    }
    const Bytes sw = SwitchFrame(5);
    const Bytes console = ConsoleFrame(0x0D, '4');
    Bytes badCheck = console;
    // Byte 22 is the last of the frame, its check byte; one flipped bit is enough to spoil it.
    badCheck[22] ^= 0x01;
    const InputType& switches = *types.Find(kInputSwitch);
    const InputType& kestrix = *types.Find(kInputKestrix);
    EXPECT_TRUE(switches.pfnCheckFrame(sw));
    EXPECT_FALSE(switches.pfnCheckFrame(console));
    EXPECT_TRUE(kestrix.pfnCheckFrame(console));
    EXPECT_FALSE(kestrix.pfnCheckFrame(badCheck));
    // Without its last byte the frame is refused for being too short, though the 22 bytes left are
    // all correct.
    EXPECT_FALSE(kestrix.pfnCheckFrame(std::span(console).first(22)));
}
