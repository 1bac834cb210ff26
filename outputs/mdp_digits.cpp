/*
 * Turns scores into texts of fixed width, so that each digit keeps its place whatever the value,
 * with the flash applied last, over the finished digits.
 */
#include "outputs/mdp_digits.h"

#include "match/display_position.h"

std::string MdpTwoDigits(int nValue) {
    if (nValue < 0) return "  ";
    const int v = nValue % 100;
    std::string out(2, ' ');
    // 105 leaves 5 and shows as " 5": the lost hundred leaves no zero in the tens.
    if (v >= 10) out[0] = static_cast<char>('0' + v / 10);
    out[1] = static_cast<char>('0' + v % 10);
    return out;
}

char MdpSetDigit(int nScore) {
    if (nScore < 0) return ' ';
    return static_cast<char>('0' + nScore % 10);
}

std::string MdpGameDigits(int nHomeGame, int nVisitorGame) {
    // The home code is tested first, so home deuce wins over a visitor advantage.
    if (nHomeGame == kGameAdvantage) return "AD  ";
    if (nHomeGame == kGameDeuce) return "SDSD";
    if (nVisitorGame == kGameAdvantage) return "  AD";
    if (nVisitorGame == kGameDeuce) return "SDSD";
    return MdpTwoDigits(nHomeGame) + MdpTwoDigits(nVisitorGame);
}

CMdpCourtDigits MdpCourtDigits(const CZelTenDsplyPosition& dp, bool bFlashPhase) {
    CMdpCourtDigits d;
    d.game = MdpGameDigits(dp.GetHomeGame(), dp.GetVisitorGame());
    for (int i = 0; i < 3; ++i) {
        d.homeSets += MdpSetDigit(dp.GetHomeSetScore(i));
        d.visitorSets += MdpSetDigit(dp.GetVisitorSetScore(i));
    }
    if (!bFlashPhase) return d;
    const int f = dp.GetFlashItem();
    if (f == 1) d.game = "    ";
    if (f >= 2 && f <= 4) {
        // Items 2 to 4 become indexes 0 to 2, the whole of each three-character text.
        const int set = f - 2;
        // A set at 6 and -1 is not blank, so both its digits go dark.
        const bool blank = dp.GetHomeSetScore(set) == -1 && dp.GetVisitorSetScore(set) == -1;
        d.homeSets[set] = d.visitorSets[set] = blank ? '8' : ' ';
    }
    return d;
}
