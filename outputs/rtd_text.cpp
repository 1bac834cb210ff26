#include "outputs/rtd_text.h"

#include "config/configuration.h"

std::string RtdLeft(const std::string& text, int w) {
    std::string out = text.substr(0, static_cast<std::size_t>(w));
    // The controller reads a fixed layout: a control character from a damaged file must not
    // reach the line, so it is shown as a space.
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) c = ' ';
    }
    out.resize(static_cast<std::size_t>(w), ' ');
    return out;
}

std::string RtdRight(int nValue, int w) {
    std::string digits = nValue == -1 ? " " : nValue == -2 ? "8" : std::to_string(nValue);
    if (digits.size() > static_cast<std::size_t>(w))
        digits = digits.substr(digits.size() - static_cast<std::size_t>(w));
    return std::string(static_cast<std::size_t>(w) - digits.size(), ' ') + digits;
}

std::string RtdGameField(int nHome, int nVisitor) {
    if (nHome == kGameAdvantage) return "AD  ";
    if (nVisitor == kGameAdvantage) return "  AD";
    if (nHome == kGameDeuce || nVisitor == kGameDeuce) return "SDSD";
    return RtdRight(nHome, 2) + RtdRight(nVisitor, 2);
}

namespace {

std::string CourtLabel(int nRecord, int nPositions) {
    if (nPositions == 10 && nRecord >= 7 && nRecord <= 9) return RtdRight(nRecord - 6, 2);
    if (nPositions == 11 && nRecord >= 7 && nRecord <= 10) return RtdRight(nRecord + 1, 2);
    return "  ";
}

// The field that the flash phase changes, by controller type and flash item: 1 the game,
// 2 to 4 sets 1 to 3, 5 the winner marks, 6 nothing (but counted), 0 none (not counted).
int FlashSlot(int nControllerType, int f) {
    if (nControllerType == kControllerOrvale) return (f >= 1 && f <= 4) ? f + 1 : 0;
    if (f >= 1 && f <= 4) return f;
    if (f == 5) return 6;
    return 0;
}

std::string PlayerName(const CZelTenConfiguration& cfg, int nNumber) {
    return RtdLeft(cfg.GetPlayer(cfg.FindPlayerByNumber(nNumber)).GetName(), 15);
}

std::string CourtRecord(const CZelTenConfiguration& cfg, int n, bool bFlashPhase,
                        CRtdPicture& picture) {
    const CZelTenDsplyPosition dp = cfg.GetDsplyPosition(n);
    if (!dp.GetEnabled()) picture.disabled.push_back(n);
    const int slot = bFlashPhase ? FlashSlot(cfg.GetControllerType(), dp.GetFlashItem()) : 0;

    const std::string homeInd = RtdLeft(cfg.GetHomeIndicator(), 1);
    const std::string visitorInd = RtdLeft(cfg.GetVisitorIndicator(), 1);
    std::string r = CourtLabel(n, cfg.GetNumDsplyPositions());
    r += dp.GetEnabled() ? "*" : " ";
    r += PlayerName(cfg, dp.GetHomePlayer(0));
    r += PlayerName(cfg, dp.GetHomePlayer(1));
    r += PlayerName(cfg, dp.GetVisitorPlayer(0));
    r += PlayerName(cfg, dp.GetVisitorPlayer(1));
    r += slot == 1 ? "    " : RtdGameField(dp.GetHomeGame(), dp.GetVisitorGame());
    for (int set = 0; set < 3; ++set) {
        const int home = dp.GetHomeSetScore(set);
        const int visitor = dp.GetVisitorSetScore(set);
        if (slot == set + 2)
            r += (home == -1 && visitor == -1) ? "88" : "  ";
        else
            r += RtdRight(home, 1) + RtdRight(visitor, 1);
    }
    const bool homeWon = dp.GetHomeWinner() != 0;
    const bool visitorWon = dp.GetVisitorWinner() != 0;
    if (slot == 5) {
        r += (!homeWon && !visitorWon) ? "***" : "   ";
    } else {
        r += homeWon ? "*" : " ";
        r += visitorWon ? "*" : " ";
        r += (homeWon && visitorWon) ? "*" : homeWon ? homeInd : visitorWon ? visitorInd : " ";
    }
    const bool homeServes = dp.GetHomeServe() != 0;
    const bool visitorServes = !homeServes && dp.GetVisitorServe() != 0;
    r += homeServes ? "*" : " ";
    r += visitorServes ? "*" : " ";
    r += homeServes ? homeInd : visitorServes ? visitorInd : " ";
    r.append(kRtdRecordLength - r.size(), ' ');

    if (bFlashPhase && slot != 0) picture.counted.push_back({n, dp.GetFlashItem()});
    return r;
}
}  // namespace

CRtdPicture BuildRtdText(const CZelTenConfiguration& snapshot, bool bFlashPhase) {
    CRtdPicture picture;
    const int positions = snapshot.GetNumDsplyPositions();

    bool teamDark = false;
    if (bFlashPhase && snapshot.GetControllerType() == kControllerBrenmoor)
        for (int i = 0; i < positions && !teamDark; ++i)
            teamDark = snapshot.GetDsplyPosition(i).GetFlashItem() == 6;

    std::string& t = picture.text;
    t.reserve(kRtdTextLength);
    t += RtdLeft(snapshot.GetHomeTeamName(), 15);
    t += teamDark ? "  " : RtdRight(snapshot.GetHomeTeamScore(), 2);
    t += RtdLeft(snapshot.GetVisitorTeamName(), 15);
    t += teamDark ? "  " : RtdRight(snapshot.GetVisitorTeamScore(), 2);
    t.append(kRtdHeaderLength - t.size(), ' ');

    for (int n = 0; n < kRtdRecords; ++n) {
        if (n >= positions)
            t.append(kRtdRecordLength, ' ');
        else
            t += CourtRecord(snapshot, n, bFlashPhase, picture);
    }
    return picture;
}
