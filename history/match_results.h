#pragma once
// The matches played on the courts, derived from the score history alone: a pure fold over
// history records, court by court, in the order of the records. The rules (docs/results.md):
//
// - A court has a score when one of its six set scores is not -1 or one of its game codes is not
//   0; without one it is blank.
// - A match begins at the record after which a court without a match under way has a score that
//   this record moved (its first score after being blank, or the first score change after the
//   last match ended and the players changed).
// - It ends when a winner mark is set ("winner"), when the court becomes blank ("cleared"), or
//   when the court begins a new match while it is under way ("abandoned"): other players come
//   on (someone who played on a side is no longer on it, and the court is not left without
//   players), or the score goes back to the start of a match (sets 2 and 3 blank, set 1 at 0 or
//   1 game a side) from a score at least two games longer.
// - Not an end: the players of a match that had none are set, or a partner is added; a switch
//   controller's game won in the first game of a match (the game codes return to 0 before the
//   set score is given: the court looks blank for a moment).
// - A winner mark taken back (both marks off, the score not back at the start, the same players)
//   reopens the match; set again, or moved to the other side, it ends the match again.
//
// The records of a day do not say what a court held before its first change of the day; the
// courts' state at the start is given (CourtsBefore works it out from the records and the state
// after them). A record whose `before` differs from what the court held (the file was changed
// while the program was not running) moves the court there first, as a change of its own.
//
// Ownership: plain values; a tracker owns its courts and its results.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "history/history_record.h"
#include "match/display_position.h"

enum class EMatchEnd { kPlaying, kWinner, kCleared, kAbandoned };
enum class EMatchWinner { kNone, kHome, kVisitor };

struct CMatchResult {
    int nCourt = 0;       // display position + 1, as in the history
    int nController = 0;  // the court's controller number at the match's last record
    int nMatchType = 0;   // 0 singles (normal scoring), 1 doubles (pro set)
    std::array<int, 2> homePlayers{0, 0}, visitorPlayers{0, 0};        // numbers; 0 or -1: nobody
    std::array<int, 3> homeSets{-1, -1, -1}, visitorSets{-1, -1, -1};  // -1: set not played
    EMatchWinner winner = EMatchWinner::kNone;                         // both marks set: none
    EMatchEnd end = EMatchEnd::kPlaying;
    // Milliseconds since 1970 (UTC). Start: the record that began the match; null when it was
    // under way before the first record read. First: the match's first record (its start when
    // known; 0 while no record has touched it). Last: its last record, which is its end once it
    // has ended (the winner mark; for a cleared or abandoned match its last change before that).
    std::optional<std::int64_t> nStartMs;
    std::int64_t nFirstMs = 0;
    std::int64_t nLastMs = 0;
    bool operator==(const CMatchResult&) const = default;
};

// "winner", "cleared", "abandoned", "playing".
const char* MatchEndText(EMatchEnd end);

// For test messages.
void PrintTo(const CMatchResult& m, std::ostream* os);

class CMatchTracker {
  public:
    // courts[i]: court i + 1 as it stood before the first record to come (courts not given are
    // blank). A court with a score and no winner mark has a match under way, its start unknown;
    // one with a winner mark has finished a match before the records (no result).
    explicit CMatchTracker(std::vector<CZelTenDsplyPosition> courts = {});

    // Applies one record (team-score records, and records of a court beyond the configuration's
    // 40, change nothing); the indices in Results() of the matches it ended. A match can end more
    // than once (its winner taken back and set again).
    std::vector<std::size_t> Apply(const CHistoryRecord& record);

    // Every match so far, in the order they began (matches under way have end kPlaying).
    const std::vector<CMatchResult>& Results() const { return m_results; }

    // Forgets the ended matches whose last record is older than nBeforeMs (a long run keeps the
    // last days only). Indices returned before are no longer valid.
    void Forget(std::int64_t nBeforeMs);

  private:
    enum class EState { kIdle, kPlaying, kFinished };
    struct Court {
        CZelTenDsplyPosition dp;
        EState state = EState::kIdle;
        int nResult = -1;  // index in m_results of its current or last match; -1: none
    };
    void Step(Court& court, int nCourt, const CZelTenDsplyPosition& next, std::int64_t nTimeMs,
              bool bFromInput, std::vector<std::size_t>& ended);
    void Begin(Court& court, int nCourt, const CZelTenDsplyPosition& dp, std::int64_t nTimeMs);
    void Finish(Court& court, const CZelTenDsplyPosition& dp, std::int64_t nTimeMs,
                std::vector<std::size_t>& ended);

    std::vector<Court> m_courts;  // index: court - 1
    std::vector<CMatchResult> m_results;
};

// The courts as they stood before the first of `records`: a field holds the `before` of the
// first record that changes it; a field that no record changes holds its value in `after` (the
// courts as they stand after the last record, i.e. the configuration file), or a cleared
// court's value where `after` has no such court. A field first changed only after a record that
// did not start from what the court held (the file changed between two runs) holds a cleared
// court's value: what it held before that is not known.
std::vector<CZelTenDsplyPosition> CourtsBefore(const std::vector<CHistoryRecord>& records,
                                               const std::vector<CZelTenDsplyPosition>& after);

// Every match of the records: a tracker from CourtsBefore(records, after), given every record.
std::vector<CMatchResult> DeriveMatches(const std::vector<CHistoryRecord>& records,
                                        const std::vector<CZelTenDsplyPosition>& after = {});

// "2026-12-18": the local date (the process's time zone) of a time.
std::string LocalDate(std::int64_t nTimeMs);
// The start of a local date given as "YYYY-MM-DD" (milliseconds since 1970); null for a text
// that is no such date.
std::optional<std::int64_t> LocalDayStart(const std::string& strLocalDate);
// The matches of a local day: those whose last record falls on it (an ended match on the day it
// ended, a match under way on the day of its latest change), in the order they began.
std::vector<CMatchResult> MatchesOfDay(const std::vector<CMatchResult>& matches,
                                       const std::string& strLocalDate);
