#include "outputs/mdp_outdoor.h"

#include "config/configuration.h"
#include "outputs/mdp_digits.h"
#include "outputs/mdp_standard.h"

std::string BuildBrenmoorOutdoorDigits(const CZelTenConfiguration& snapshot, bool bFlashPhase) {
    const bool teamDark =
        MdpTeamScoresDark(snapshot, bFlashPhase, kMdpOutdoorCourts, EMdpFlash::kTeamScores);
    std::string text(kBrenmoorOutdoorLength, ' ');
    for (int c = 1; c <= kMdpOutdoorCourts; ++c) {
        const std::size_t base = 16 * static_cast<std::size_t>(c - 1);
        const int index = snapshot.FindDsplyPositionByController(c);
        if (index >= 0) {
            const CZelTenDsplyPosition dp = snapshot.GetDsplyPosition(index);
            const CMdpCourtDigits d = MdpCourtDigits(dp, MdpCourtFlash(snapshot, dp, bFlashPhase));
            text.replace(base, 2, d.game, 0, 2);
            text.replace(base + 2, 3, d.homeSets);
            text.replace(base + 5, 2, d.game, 2, 2);
            text.replace(base + 7, 3, d.visitorSets);
        }
        // Courts 1 and 4 carry the home team score, 3 and 6 the visitor's, with or without a
        // match on them.
        int score = -1;
        if (c == 1 || c == 4) score = snapshot.GetHomeTeamScore();
        if (c == 3 || c == 6) score = snapshot.GetVisitorTeamScore();
        if ((c == 1 || c == 3 || c == 4 || c == 6) && !teamDark)
            text.replace(base + 10, 2, MdpTwoDigits(score));
    }
    return text;
}

namespace {
// Where each court's fields start on the Zorrin drivers: home game, home sets, visitor game,
// visitor sets. Digits 31, 47, 63 and 79 are never used.
struct CZorrinCourt {
    int homeGame, homeSets, visitorGame, visitorSets;
};
// Offsets count from 0. Court 2 fills 26 to 30, skips 31 and goes on from 32 to 36, so that no
// field is split between two 16-digit drivers.
constexpr CZorrinCourt kZorrinCourts[kMdpOutdoorCourts] = {
    {16, 18, 21, 23}, {26, 28, 32, 34}, {37, 39, 42, 44},
    {48, 50, 53, 55}, {58, 60, 64, 66}, {69, 71, 74, 76},
};
}  // namespace

std::string BuildZorrinDigits(const CZelTenConfiguration& snapshot, bool bFlashPhase) {
    // Zorrin boards have no serve digit: a Brenmoor controller's item 5 flashes the team scores
    // there, and its page of team scores (item 6) nothing.
    const bool teamDark =
        MdpTeamScoresDark(snapshot, bFlashPhase, kMdpOutdoorCourts, EMdpFlash::kServe);
    std::string text(kZorrinLength, ' ');
    if (!teamDark)
        text.replace(0, 4,
                     MdpTwoDigits(snapshot.GetHomeTeamScore()) +
                         MdpTwoDigits(snapshot.GetVisitorTeamScore()));
    for (int c = 1; c <= kMdpOutdoorCourts; ++c) {
        const int index = snapshot.FindDsplyPositionByController(c);
        if (index < 0) continue;
        const CZelTenDsplyPosition dp = snapshot.GetDsplyPosition(index);
        const CMdpCourtDigits d = MdpCourtDigits(dp, MdpCourtFlash(snapshot, dp, bFlashPhase));
        const CZorrinCourt& z = kZorrinCourts[c - 1];
        text.replace(z.homeGame, 2, d.game, 0, 2);
        text.replace(z.homeSets, 3, d.homeSets);
        text.replace(z.visitorGame, 2, d.game, 2, 2);
        text.replace(z.visitorSets, 3, d.visitorSets);
    }
    return text;
}
