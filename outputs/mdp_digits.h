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

// The flash phase's picture of one court: which fields are dark, or lit when empty.
struct CMdpCourtDigits {
    std::string game;         // 4: home 2, visitor 2
    std::string homeSets;     // 3
    std::string visitorSets;  // 3
};
// The digits of one court; in the flash phase, item 1 blanks the game, items 2 to 4 show set
// 1 to 3 as "8" on both sides when neither side has a score there, else blank it.
CMdpCourtDigits MdpCourtDigits(const CZelTenDsplyPosition& dp, bool bFlashPhase);
