/*
 * Holds the state of one scoreboard as plain fields and changes it in two ways: setters that store
 * a value as given, and scoring operations that derive the next value from the current ones. The
 * scoring operations depend on each other through the fields: set scores decide the current set,
 * which decides whether a point counts as a tie-break point. The class has no lock of its own; the
 * switch decoder and the flash bookkeeping change live records while holding the lock of the
 * configuration that owns them.
 */
#pragma once
// One court scoreboard as the system sees it: which controller drives it, who plays, and the live
// match state that the scoreboards show. The scoring operations carry the tennis rules.
#include <cstdint>
#include <vector>

#include "platform/win_types.h"

class CArchive;

// Scoring systems of the configuration.
inline constexpr int kScoringStandard = 0;
inline constexpr int kScoringNoAd = 1;
inline constexpr int kScoringCollegiate = 2;
// Game codes with a meaning of their own.
inline constexpr int kGameAdvantage = 99;  // Standard
inline constexpr int kGameDeuce = 98;      // No-Ad and Collegiate

class CZelTenDsplyPosition {
  public:
    CZelTenDsplyPosition();
    CZelTenDsplyPosition(const CZelTenDsplyPosition& other);
    CZelTenDsplyPosition& operator=(const CZelTenDsplyPosition& other);
    virtual ~CZelTenDsplyPosition() = default;

    void SetDefaults();
    // Stored form: version word 7 and the seventeen fields; loading accepts versions 1 to 7.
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

  private:
    int m_nController = 0;
    BOOL m_bEnabled = FALSE;
    std::vector<std::int32_t> m_arrHomePlayers;
    std::vector<std::int32_t> m_arrVisitorPlayers;
    std::vector<std::int32_t> m_arrHomeSetScores;
    std::vector<std::int32_t> m_arrVisitorSetScores;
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
};
