#pragma once
// One court scoreboard as the system sees it: which controller drives it, who plays, and the live
// match state that the scoreboards show. The scoring operations carry the tennis rules.
#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/stored_fields.h"
#include "platform/win_types.h"

class CArchive;

// Scoring systems of the configuration.
inline constexpr int kScoringStandard = 0;
inline constexpr int kScoringNoAd = 1;
inline constexpr int kScoringCollegiate = 2;
// Game codes with a meaning of their own.
inline constexpr int kGameAdvantage = 99;  // Standard
inline constexpr int kGameDeuce = 98;      // No-Ad and Collegiate

// The stored fields of a display position, declared once (platform/stored_fields.h): each
// member with its default, then its entry in the table in the order of the file form (the court
// fields of a change and the history's keys follow the same order). A default-made struct is a
// cleared display position.
struct CZelTenDsplyPositionFields {
    int m_nController = 0;
    BOOL m_bEnabled = FALSE;
    std::vector<std::int32_t> m_arrHomePlayers{0, 0};
    std::vector<std::int32_t> m_arrVisitorPlayers{0, 0};
    std::vector<std::int32_t> m_arrHomeSetScores{-1, -1, -1};  // -1: the set has not begun
    std::vector<std::int32_t> m_arrVisitorSetScores{-1, -1, -1};
    BOOL m_bHomeWinner = FALSE;
    BOOL m_bVisitorWinner = FALSE;
    // At -1 the switch decoder applies no button to this position.
    int m_nSelectedItem = 1;
    int m_nFlashItem = 0;
    int m_nFlashCount = 0;
    int m_nMatchType = 0;
    int m_nHomeGame = 0;
    int m_nVisitorGame = 0;
    int m_nControllerPage = 1;
    BOOL m_bHomeServe = FALSE;
    BOOL m_bVisitorServe = FALSE;

    static constexpr auto Fields() {
        using F = CZelTenDsplyPositionFields;
        // The ranges are what the Display Position editor accepts.
        return std::tuple{
            StoredField("controller", "controller number", &F::m_nController)
                .Limit(LimitRange(0, 99)),
            StoredField("enabled", "enabled mark", &F::m_bEnabled).Flags(kFieldMark),
            StoredField("homePlayers", "home player", &F::m_arrHomePlayers).Entries(2),
            StoredField("visitorPlayers", "visitor player", &F::m_arrVisitorPlayers).Entries(2),
            StoredField("homeSetScores", "home set", &F::m_arrHomeSetScores).Entries(3),
            StoredField("visitorSetScores", "visitor set", &F::m_arrVisitorSetScores).Entries(3),
            StoredField("homeWinner", "home winner mark", &F::m_bHomeWinner).Flags(kFieldMark),
            StoredField("visitorWinner", "visitor winner mark", &F::m_bVisitorWinner)
                .Flags(kFieldMark),
            StoredField("selectedItem", "selected item", &F::m_nSelectedItem)
                .Since(3)
                .Flags(kFieldRunState),
            StoredField("flashItem", "flash item", &F::m_nFlashItem).Since(2).Flags(kFieldRunState),
            StoredField("flashCount", "flash count", &F::m_nFlashCount)
                .Since(2)
                .Flags(kFieldRunState),
            StoredField("matchType", "match type", &F::m_nMatchType)
                .Since(4)
                .Limit(LimitTable(2, "match type", "0 singles, 1 doubles pro set")),
            StoredField("homeGame", "home game score", &F::m_nHomeGame)
                .Since(5)
                .Limit(LimitRange(0, 99)),
            StoredField("visitorGame", "visitor game score", &F::m_nVisitorGame)
                .Since(5)
                .Limit(LimitRange(0, 99)),
            StoredField("controllerPage", "controller page", &F::m_nControllerPage)
                .Since(6)
                .Flags(kFieldRunState),
            StoredField("homeServe", "home serve mark", &F::m_bHomeServe)
                .Since(7)
                .Flags(kFieldMark),
            StoredField("visitorServe", "visitor serve mark", &F::m_bVisitorServe)
                .Since(7)
                .Flags(kFieldMark),
        };
    }
    bool operator==(const CZelTenDsplyPositionFields&) const = default;
};
static_assert(DeclaresEveryMember<CZelTenDsplyPositionFields>());

// Copies carry every stored field (the stored part is all there is) and own their lists.
class CZelTenDsplyPosition : private CZelTenDsplyPositionFields {
  public:
    using Stored = CZelTenDsplyPositionFields;
    // The newest version of the record's stored form: the version word it is written with.
    static constexpr std::uint32_t kVersion = NewestFieldVersion<Stored>();

    CZelTenDsplyPosition() = default;
    CZelTenDsplyPosition(const CZelTenDsplyPosition& other) = default;
    CZelTenDsplyPosition& operator=(const CZelTenDsplyPosition& other) = default;
    virtual ~CZelTenDsplyPosition() = default;

    // The stored fields, for the users that walk the table (file, JSON form, check, changes,
    // history); the same rules as for the record apply (under the configuration's lock for a
    // live record).
    const Stored& StoredFields() const { return *this; }
    Stored& StoredFields() { return *this; }

    void SetDefaults();
    // The run state (kFieldRunState: the controller's selection and page, the flashing) back to
    // its defaults, as at a start.
    void ResetRunState();
    // Stored form: version word kVersion and the fields of the table; loading accepts every
    // version from 1.
    virtual void Serialize(CArchive& ar);

    int GetController() const { return m_nController; }
    BOOL SetController(const int& v) {
        m_nController = v;
        return TRUE;
    }
    int GetEnabled() const { return m_bEnabled; }
    // Stored as given, not reduced to TRUE or FALSE: 1 and 2 both count as enabled, yet make two
    // records unequal.
    BOOL SetEnabled(const int& v) {
        m_bEnabled = v;
        return TRUE;
    }

    // Index checks use the real size of each list, so a short list read from a file is safe.
    int GetHomePlayer(int i) const;
    BOOL SetHomePlayer(int i, const int& value);
    int GetVisitorPlayer(int i) const;
    BOOL SetVisitorPlayer(int i, const int& value);
    int GetHomeSetScore(int i) const;
    BOOL SetHomeSetScore(int i, const int& value);
    int GetVisitorSetScore(int i) const;
    BOOL SetVisitorSetScore(int i, const int& value);

    int GetHomeWinner() const { return m_bHomeWinner; }
    // Leaves the visitor mark alone, so both marks can end up set. ToggleHomeWinner clears the
    // visitor mark when it sets this one.
    BOOL SetHomeWinner(const int& v) {
        m_bHomeWinner = v;
        return TRUE;
    }
    int GetVisitorWinner() const { return m_bVisitorWinner; }
    BOOL SetVisitorWinner(const int& v) {
        m_bVisitorWinner = v;
        return TRUE;
    }
    int GetSelectedItem() const { return m_nSelectedItem; }
    BOOL SetSelectedItem(const int& v) {
        m_nSelectedItem = v;
        return TRUE;
    }
    int GetFlashItem() const { return m_nFlashItem; }
    // 0 means that nothing flashes. The count is a separate field, so ending a flash takes
    // SetFlashItem(0) and SetFlashCount(0) together.
    BOOL SetFlashItem(const int& v) {
        m_nFlashItem = v;
        return TRUE;
    }
    int GetFlashCount() const { return m_nFlashCount; }
    BOOL SetFlashCount(const int& v) {
        m_nFlashCount = v;
        return TRUE;
    }
    BOOL IncFlashCount() {
        ++m_nFlashCount;
        return TRUE;
    }
    int GetMatchType() const { return m_nMatchType; }
    BOOL SetMatchType(const int& v) {
        m_nMatchType = v;
        return TRUE;
    }
    int GetHomeGame() const { return m_nHomeGame; }
    BOOL SetHomeGame(const int& v) {
        m_nHomeGame = v;
        return TRUE;
    }
    int GetVisitorGame() const { return m_nVisitorGame; }
    BOOL SetVisitorGame(const int& v) {
        m_nVisitorGame = v;
        return TRUE;
    }
    int GetControllerPage() const { return m_nControllerPage; }
    BOOL SetControllerPage(const int& v) {
        m_nControllerPage = v;
        return TRUE;
    }
    int GetHomeServe() const { return m_bHomeServe; }
    BOOL SetHomeServe(const int& v) {
        m_bHomeServe = v;
        return TRUE;
    }
    int GetVisitorServe() const { return m_bVisitorServe; }
    BOOL SetVisitorServe(const int& v) {
        m_bVisitorServe = v;
        return TRUE;
    }

    // Whole lists, as stored (a file may hold lists of other sizes than 2 and 3).
    const std::vector<std::int32_t>& GetHomePlayers() const { return m_arrHomePlayers; }
    const std::vector<std::int32_t>& GetVisitorPlayers() const { return m_arrVisitorPlayers; }
    const std::vector<std::int32_t>& GetHomeSetScores() const { return m_arrHomeSetScores; }
    const std::vector<std::int32_t>& GetVisitorSetScores() const { return m_arrVisitorSetScores; }
    void SetHomePlayers(std::vector<std::int32_t> v) { m_arrHomePlayers = std::move(v); }
    void SetVisitorPlayers(std::vector<std::int32_t> v) { m_arrVisitorPlayers = std::move(v); }
    // Takes a list of any length, which also changes the valid indexes: after a two-entry list,
    // SetHomeSetScore(2, v) returns FALSE and the third set reads as -1.
    void SetHomeSetScores(std::vector<std::int32_t> v) { m_arrHomeSetScores = std::move(v); }
    void SetVisitorSetScores(std::vector<std::int32_t> v) { m_arrVisitorSetScores = std::move(v); }

    // Scoring.
    BOOL HomePoint(int nScoringSystem);
    // A point may change both codes: in Standard, a visitor point at home 99 and visitor 40 leaves
    // both at 40. A game won from visitor 40 and home 15 sets only the visitor to 0; the 15 stays
    // until something else changes it.
    BOOL VisitorPoint(int nScoringSystem);
    // With a maximum of 7 a score runs from -1 through 0 up to 7, then back to -1. Returns TRUE
    // even when nSet is out of range and nothing changes.
    BOOL IncHomeSetScore(int nSet, int nMaxSetScore);
    BOOL IncVisitorSetScore(int nSet, int nMaxSetScore);
    BOOL ToggleHomeWinner();
    BOOL ToggleVisitorWinner();
    BOOL ToggleHomeServe();
    BOOL ToggleVisitorServe();
    BOOL NextControllerPage();
    // The set before the first blank one, blank meaning that both scores are -1: 6-4, 2-1 and a
    // blank third set give 1. A blank first set gives 0, three filled sets give 2.
    int GetCurrentSet() const;
    // Worked out from the set scores at each call, so correcting a set score also changes how the
    // next point counts.
    BOOL IsTieBreak() const;

    // Compares the flash and controller fields too, not just the score, and lists by length as
    // well as content.
    bool operator==(const CZelTenDsplyPosition& other) const = default;
};

// The same match on both: every stored field alike but the run state (kFieldRunState).
bool SameMatchState(const CZelTenDsplyPosition& a, const CZelTenDsplyPosition& b);
