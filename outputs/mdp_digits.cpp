/*
 * Turns scores into the characters the direct layouts write to their digit drivers. MdpCourtDigits
 * builds a court's normal texts from the game and set helpers, then overwrites the field its flash
 * selects. The helpers keep fixed widths (four for a game, two for a number, one for a set), so
 * callers can place the pieces by offset.
 */
#include "outputs/mdp_digits.h"

#include "config/configuration.h"
#include "match/display_position.h"

EMdpFlash MdpFlashOf(int nControllerType, int nFlashItem) {
    if (nControllerType == kControllerOrvale) {
        switch (nFlashItem) {
            case 1:
                return EMdpFlash::kSet1;
            case 2:
                return EMdpFlash::kSet2;
            case 3:
                return EMdpFlash::kSet3;
            case 4:
                return EMdpFlash::kWinner;
            default:
                return EMdpFlash::kNone;
        }
    }
    // Every type other than Orvale is read here, with the sets one item later: item 2 is set 2
    // above but set 1 here.
    switch (nFlashItem) {
        case 1:
            return EMdpFlash::kGame;
        case 2:
            return EMdpFlash::kSet1;
        case 3:
            return EMdpFlash::kSet2;
        case 4:
            return EMdpFlash::kSet3;
        case 5:
            return EMdpFlash::kServe;
        case 6:
            return EMdpFlash::kTeamScores;
        default:
            return EMdpFlash::kNone;
    }
}

std::string MdpTwoDigits(int nValue) {
    if (nValue < 0) return "  ";
    // 107 gives v = 7 and so " 7", the same text as 7 itself.
    const int v = nValue % 100;
    std::string out(2, ' ');
    if (v >= 10) out[0] = static_cast<char>('0' + v / 10);
    out[1] = static_cast<char>('0' + v % 10);
    return out;
}

char MdpSetDigit(int nScore) {
    if (nScore < 0) return ' ';
    return static_cast<char>('0' + nScore % 10);
}

std::string MdpGameDigits(int nHomeGame, int nVisitorGame) {
    // Home codes are tested first, and a code fills all four characters, so a number on the other
    // side is not shown beside it.
    if (nHomeGame == kGameAdvantage) return "AD  ";
    if (nHomeGame == kGameDeuce) return "SDSD";
    if (nVisitorGame == kGameAdvantage) return "  AD";
    if (nVisitorGame == kGameDeuce) return "SDSD";
    return MdpTwoDigits(nHomeGame) + MdpTwoDigits(nVisitorGame);
}

CMdpCourtDigits MdpCourtDigits(const CZelTenDsplyPosition& dp, EMdpFlash flash) {
    CMdpCourtDigits d;
    d.game = MdpGameDigits(dp.GetHomeGame(), dp.GetVisitorGame());
    for (int i = 0; i < 3; ++i) {
        d.homeSets += MdpSetDigit(dp.GetHomeSetScore(i));
        d.visitorSets += MdpSetDigit(dp.GetVisitorSetScore(i));
    }
    if (flash == EMdpFlash::kGame) d.game = "    ";
    if (flash == EMdpFlash::kSet1 || flash == EMdpFlash::kSet2 || flash == EMdpFlash::kSet3) {
        const int set = flash == EMdpFlash::kSet1 ? 0 : flash == EMdpFlash::kSet2 ? 1 : 2;
        // Both sides must be exactly -1 for the "8"; a set at 6 to -1 goes dark on both sides.
        const bool blank = dp.GetHomeSetScore(set) == -1 && dp.GetVisitorSetScore(set) == -1;
        d.homeSets[set] = d.visitorSets[set] = blank ? '8' : ' ';
    }
    return d;
}
