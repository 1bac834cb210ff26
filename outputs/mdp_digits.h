#pragma once
// Digit texts shared by the direct driver layouts: the game score, a set score, a team score.
// Drivers show "0" to "9", space, "A", "D" and "S"; every value that cannot be shown becomes
// spaces, never another character.
#include <string>

class CZelTenDsplyPosition;

// Four characters: home game (2), visitor game (2), from the game codes: home advantage "AD  ",
// home deuce code "SDSD", otherwise the home number and then by the visitor code: advantage
// "  AD" over the home digits, deuce "SDSD", else the visitor number.
std::string MdpGameDigits(int nHomeGame, int nVisitorGame);
// Two digits: tens (a space below 10) and units; values from 100 show their last two digits,
// negative values two spaces.
std::string MdpTwoDigits(int nValue);
// One digit: the units of a score; -1 (not played) and other negative values a space.
char MdpSetDigit(int nScore);

// What a court's flash item makes flash on the direct layouts. The item is the controller's
// selection, so it reads by controller type: an Orvale controller selects set 1, set 2, set 3 and
// the winner (items 1 to 4); a Brenmoor controller the game, sets 1 to 3 and the serve (items 1
// to 5), and its page of team scores is flashed as item 6. Each layout shows what it has of
// these; the rest darkens nothing (the direct layouts show no winner mark, for instance).
enum class EMdpFlash {
    kNone,
    kGame,
    kSet1,
    kSet2,
    kSet3,
    kWinner,      // Orvale item 4
    kServe,       // Brenmoor item 5
    kTeamScores,  // Brenmoor item 6, the page of team scores
};
// kNone for item 0 and for items the controller type does not have.
EMdpFlash MdpFlashOf(int nControllerType, int nFlashItem);

// The flash phase's picture of one court: which fields are dark, or lit when empty.
struct CMdpCourtDigits {
    std::string game;         // 4: home 2, visitor 2
    std::string homeSets;     // 3
    std::string visitorSets;  // 3
};
// The digits of one court; in the flash phase (flash not kNone) the game is blank, or a set
// shows "8" on both sides when neither side has a score there, else it is blank.
CMdpCourtDigits MdpCourtDigits(const CZelTenDsplyPosition& dp, EMdpFlash flash);
