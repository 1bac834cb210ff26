/*
 * Turns the fixed positions of the display text into a court state or a pair of team scores. The
 * game fields are checked for letter codes before they are read as numbers, while serve, winner
 * and next-court marks are single-character comparisons. Nothing is kept between calls.
 */
#include "inputs/console_text_reader.h"

#include <string_view>

#include "inputs/decimal_text.h"
#include "match/display_position.h"

namespace {
using Text = std::span<const std::uint8_t, kConsoleTextSize>;
using namespace console_text;

// The view borrows the bytes of rtd and checks no bounds, so start + count must stay within
// kConsoleTextSize.
std::string_view Field(Text rtd, int start, int count) {
    return {reinterpret_cast<const char*>(rtd.data()) + start, static_cast<std::size_t>(count)};
}
bool EndsWith(Text rtd, int lastTwo, char a, char b) {
    return rtd[lastTwo] == static_cast<std::uint8_t>(a) &&
           rtd[lastTwo + 1] == static_cast<std::uint8_t>(b);
}
int SetScore(Text rtd, int tens) {
    // The units character decides: " 6" gives 6 and "10" gives 10, while a blank set gives -1,
    // distinct from a played 0.
    if (rtd[tens + 1] == ' ') return -1;
    return ParseDecimalText(Field(rtd, tens, 2));
}
}  // namespace

CDisplayedCourt ReadDisplayedCourt(Text rtd) {
    CDisplayedCourt s;
    const int homeEnd = kHomeGame + 2, visitorEnd = kVisitorGame + 2;
    if (EndsWith(rtd, homeEnd, 'A', 'D')) {
        s.nHomeGame = 99;
        s.nVisitorGame = 40;
    } else if (EndsWith(rtd, visitorEnd, 'A', 'D')) {
        s.nHomeGame = 40;
        s.nVisitorGame = 99;
    } else if (EndsWith(rtd, homeEnd, '6', 'A') || EndsWith(rtd, visitorEnd, '6', 'A')) {
        s.nHomeGame = 0;
        s.nVisitorGame = 0;
    } else if (EndsWith(rtd, homeEnd, 'S', 'D') || EndsWith(rtd, visitorEnd, 'S', 'D')) {
        // Deuce of No-Ad or Collegiate scoring: read as a number it would become 0-0.
        s.nHomeGame = kGameDeuce;
        s.nVisitorGame = kGameDeuce;
    } else {
        s.nHomeGame = ParseDecimalText(Field(rtd, kHomeGame, 4));
        s.nVisitorGame = ParseDecimalText(Field(rtd, kVisitorGame, 4));
    }
    s.bHomeServe = rtd[kHomeServe] == '>';
    s.bVisitorServe = rtd[kVisitorServe] == '>';
    for (int set = 0; set < 3; ++set) {
        s.arrHomeSets[set] = SetScore(rtd, kHomeSets + 2 * set);
        s.arrVisitorSets[set] = SetScore(rtd, kVisitorSets + 2 * set);
    }
    s.bHomeWinner = rtd[kHomeWinner] == '*';
    s.bVisitorWinner = rtd[kVisitorWinner] == '*';
    s.bNextDsplyPosition = rtd[kNextCourt] == '*';
    return s;
}

CDisplayedTeamScores ReadDisplayedTeamScores(Text rtd) {
    return {ParseDecimalText(Field(rtd, kHomeTeam, 2)),
            ParseDecimalText(Field(rtd, kVisitorTeam, 2))};
}
