#include "outputs/rtd_text.h"

#include <algorithm>
#include <mutex>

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

// The fitted names of the snapshot's players by number, looked up once per text rather than once
// per name. A number held twice resolves to the first player that holds it, as
// FindPlayerByNumber does; an unknown number is the default player's empty name.
class CPlayerNames {
  public:
    explicit CPlayerNames(const CZelTenConfiguration& cfg) {
        const int n = cfg.GetNumPlayers();
        m_names.reserve(static_cast<std::size_t>(n));
        m_order.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const CZelTenPlayer player = cfg.GetPlayer(i);
            m_names.push_back(RtdLeft(player.GetName(), 15));
            m_order.emplace_back(player.GetNumber(), i);
        }
        std::sort(m_order.begin(), m_order.end());
    }
    const std::string& Find(int nNumber) const {
        const auto it =
            std::lower_bound(m_order.begin(), m_order.end(), std::pair<int, int>(nNumber, -1));
        return it != m_order.end() && it->first == nNumber
                   ? m_names[static_cast<std::size_t>(it->second)]
                   : m_blank;
    }

  private:
    std::vector<std::string> m_names;          // fitted, in list order
    std::vector<std::pair<int, int>> m_order;  // (number, list index), sorted
    std::string m_blank = std::string(15, ' ');
};

void CourtRecord(const CZelTenConfiguration& cfg, const CPlayerNames& names, int n,
                 bool bFlashPhase, int nFlashItem, const std::string& homeInd,
                 const std::string& visitorInd, CRtdPicture& picture) {
    // Read in place, under the snapshot's lock that the caller holds: a copy of each record
    // would cost more than the record's text. Nothing is written through the pointer.
    const CZelTenDsplyPosition& dp = *const_cast<CZelTenConfiguration&>(cfg).GetDsplyPositionPtr(n);
    if (!dp.GetEnabled()) picture.disabled.push_back(n);
    const int slot = bFlashPhase ? FlashSlot(cfg.GetControllerType(), nFlashItem) : 0;

    std::string& r = picture.text;
    const std::size_t start = r.size();
    r += CourtLabel(n, cfg.GetNumDsplyPositions());
    r += dp.GetEnabled() ? '*' : ' ';
    r += names.Find(dp.GetHomePlayer(0));
    r += names.Find(dp.GetHomePlayer(1));
    r += names.Find(dp.GetVisitorPlayer(0));
    r += names.Find(dp.GetVisitorPlayer(1));
    if (slot == 1)
        r.append(4, ' ');
    else
        r += RtdGameField(dp.GetHomeGame(), dp.GetVisitorGame());
    for (int set = 0; set < 3; ++set) {
        const int home = dp.GetHomeSetScore(set);
        const int visitor = dp.GetVisitorSetScore(set);
        if (slot == set + 2) {
            r += (home == -1 && visitor == -1) ? "88" : "  ";
        } else {
            r += RtdRight(home, 1);
            r += RtdRight(visitor, 1);
        }
    }
    const bool homeWon = dp.GetHomeWinner() != 0;
    const bool visitorWon = dp.GetVisitorWinner() != 0;
    if (slot == 5) {
        r += (!homeWon && !visitorWon) ? "***" : "   ";
    } else {
        r += homeWon ? '*' : ' ';
        r += visitorWon ? '*' : ' ';
        r += (homeWon && visitorWon) ? std::string("*")
             : homeWon               ? homeInd
             : visitorWon            ? visitorInd
                                     : std::string(" ");
    }
    const bool homeServes = dp.GetHomeServe() != 0;
    const bool visitorServes = !homeServes && dp.GetVisitorServe() != 0;
    r += homeServes ? '*' : ' ';
    r += visitorServes ? '*' : ' ';
    r += homeServes ? homeInd : visitorServes ? visitorInd : std::string(" ");
    r.append(start + kRtdRecordLength - r.size(), ' ');

    if (bFlashPhase && slot != 0) picture.counted.push_back({n, nFlashItem});
}
}  // namespace

CRtdPicture BuildRtdText(const CZelTenConfiguration& snapshot, bool bFlashPhase,
                         const std::vector<int>* pFlashItems) {
    CRtdPicture picture;
    // One lock for the whole text instead of one per field read.
    std::lock_guard lock(snapshot.GetLock());
    const int positions = snapshot.GetNumDsplyPositions();
    auto flashItem = [&](int n) {
        if (pFlashItems == nullptr)
            return const_cast<CZelTenConfiguration&>(snapshot)
                .GetDsplyPositionPtr(n)
                ->GetFlashItem();
        return n < static_cast<int>(pFlashItems->size()) ? (*pFlashItems)[n] : 0;
    };

    bool teamDark = false;
    if (bFlashPhase && snapshot.GetControllerType() == kControllerBrenmoor)
        for (int i = 0; i < positions && !teamDark; ++i) teamDark = flashItem(i) == 6;

    std::string& t = picture.text;
    t.reserve(kRtdTextLength);
    t += RtdLeft(snapshot.GetHomeTeamName(), 15);
    t += teamDark ? "  " : RtdRight(snapshot.GetHomeTeamScore(), 2);
    t += RtdLeft(snapshot.GetVisitorTeamName(), 15);
    t += teamDark ? "  " : RtdRight(snapshot.GetVisitorTeamScore(), 2);
    t.append(kRtdHeaderLength - t.size(), ' ');

    const CPlayerNames names(snapshot);
    const std::string homeInd = RtdLeft(snapshot.GetHomeIndicator(), 1);
    const std::string visitorInd = RtdLeft(snapshot.GetVisitorIndicator(), 1);
    for (int n = 0; n < kRtdRecords; ++n) {
        if (n >= positions)
            t.append(kRtdRecordLength, ' ');
        else
            CourtRecord(snapshot, names, n, bFlashPhase, bFlashPhase ? flashItem(n) : 0, homeInd,
                        visitorInd, picture);
    }
    return picture;
}
