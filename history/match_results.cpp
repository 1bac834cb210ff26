#include "history/match_results.h"

#include "config/configuration.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <string_view>

namespace {
int SetScore(const CZelTenDsplyPosition& dp, bool home, int set) {
    return home ? dp.GetHomeSetScore(set) : dp.GetVisitorSetScore(set);
}

bool SetsBlank(const CZelTenDsplyPosition& dp) {
    for (int s = 0; s < 3; ++s)
        if (dp.GetHomeSetScore(s) != -1 || dp.GetVisitorSetScore(s) != -1) return false;
    return true;
}

bool HasScore(const CZelTenDsplyPosition& dp) {
    return !SetsBlank(dp) || dp.GetHomeGame() != 0 || dp.GetVisitorGame() != 0;
}

bool SameScore(const CZelTenDsplyPosition& a, const CZelTenDsplyPosition& b) {
    for (int s = 0; s < 3; ++s)
        if (a.GetHomeSetScore(s) != b.GetHomeSetScore(s) ||
            a.GetVisitorSetScore(s) != b.GetVisitorSetScore(s))
            return false;
    return a.GetHomeGame() == b.GetHomeGame() && a.GetVisitorGame() == b.GetVisitorGame();
}

bool HasWinnerMark(const CZelTenDsplyPosition& dp) {
    return dp.GetHomeWinner() != 0 || dp.GetVisitorWinner() != 0;
}

EMatchWinner WinnerOf(const CZelTenDsplyPosition& dp) {
    const bool home = dp.GetHomeWinner() != 0, visitor = dp.GetVisitorWinner() != 0;
    if (home == visitor) return EMatchWinner::kNone;
    return home ? EMatchWinner::kHome : EMatchWinner::kVisitor;
}

// 0 and -1 both mean nobody.
std::set<int> SidePlayers(const CZelTenDsplyPosition& dp, bool home) {
    std::set<int> players;
    for (int i = 0; i < 2; ++i) {
        const int p = home ? dp.GetHomePlayer(i) : dp.GetVisitorPlayer(i);
        if (p > 0) players.insert(p);
    }
    return players;
}

bool HasPlayers(const CZelTenDsplyPosition& dp) {
    return !SidePlayers(dp, true).empty() || !SidePlayers(dp, false).empty();
}

// Other players came on: someone who played on a side is no longer on it, and the court is not
// left without players. Players set on a court that had none, or a partner added, are not.
bool OtherPlayers(const CZelTenDsplyPosition& before, const CZelTenDsplyPosition& after) {
    if (!HasPlayers(after)) return false;
    for (const bool home : {true, false}) {
        const std::set<int> now = SidePlayers(after, home);
        for (const int p : SidePlayers(before, home))
            if (!now.count(p)) return true;
    }
    return false;
}

// The score at the start of a match: sets 2 and 3 blank, set 1 at no more than one game a side.
bool AtStart(const CZelTenDsplyPosition& dp) {
    for (int s = 1; s < 3; ++s)
        if (dp.GetHomeSetScore(s) != -1 || dp.GetVisitorSetScore(s) != -1) return false;
    return dp.GetHomeSetScore(0) <= 1 && dp.GetVisitorSetScore(0) <= 1;
}

// Wide: a history line may hold any whole number.
long long Games(const CZelTenDsplyPosition& dp) {
    long long n = 0;
    for (int s = 0; s < 3; ++s)
        for (const bool home : {true, false}) n += std::max(0, SetScore(dp, home, s));
    return n;
}

// A court the configuration can have; a history line naming another (edited by hand, damaged)
// changes nothing.
bool KnownCourt(int nCourt) { return nCourt >= 1 && nCourt <= kMaxDsplyPositions; }

// A console (or the operator) starting the next match without clearing the court first. Two
// games at least, so that a correction of set 1 early in a match (2-0 to 1-0) is not taken for
// a new match.
bool BackToStart(const CZelTenDsplyPosition& before, const CZelTenDsplyPosition& after) {
    return AtStart(after) && !AtStart(before) && Games(before) - Games(after) >= 2;
}

void Take(CMatchResult& m, const CZelTenDsplyPosition& dp) {
    m.nController = dp.GetController();
    m.nMatchType = dp.GetMatchType();
    if (HasPlayers(dp)) {
        for (int i = 0; i < 2; ++i) {
            m.homePlayers[static_cast<std::size_t>(i)] = dp.GetHomePlayer(i);
            m.visitorPlayers[static_cast<std::size_t>(i)] = dp.GetVisitorPlayer(i);
        }
    }
    for (int s = 0; s < 3; ++s) {
        m.homeSets[static_cast<std::size_t>(s)] = dp.GetHomeSetScore(s);
        m.visitorSets[static_cast<std::size_t>(s)] = dp.GetVisitorSetScore(s);
    }
}

void Touch(CMatchResult& m, std::int64_t nTimeMs) {
    if (m.nFirstMs == 0) m.nFirstMs = nTimeMs;
    m.nLastMs = nTimeMs;
}

}  // namespace

const char* MatchEndText(EMatchEnd e) {
    switch (e) {
        case EMatchEnd::kPlaying:
            return "playing";
        case EMatchEnd::kWinner:
            return "winner";
        case EMatchEnd::kCleared:
            return "cleared";
        case EMatchEnd::kAbandoned:
            return "abandoned";
    }
    return "playing";
}

void PrintTo(const CMatchResult& m, std::ostream* os) {
    *os << "court " << m.nCourt << " players " << m.homePlayers[0] << "/" << m.homePlayers[1]
        << " v " << m.visitorPlayers[0] << "/" << m.visitorPlayers[1] << " sets";
    for (std::size_t s = 0; s < 3; ++s) *os << " " << m.homeSets[s] << "-" << m.visitorSets[s];
    *os << " winner "
        << (m.winner == EMatchWinner::kHome      ? "home"
            : m.winner == EMatchWinner::kVisitor ? "visitor"
                                                 : "none")
        << " " << MatchEndText(m.end) << " start "
        << (m.nStartMs ? std::to_string(*m.nStartMs) : std::string("?")) << " first " << m.nFirstMs
        << " last " << m.nLastMs;
}

CMatchTracker::CMatchTracker(std::vector<CZelTenDsplyPosition> courts) {
    m_courts.resize(courts.size());
    for (std::size_t i = 0; i < courts.size(); ++i) {
        Court& c = m_courts[i];
        c.dp = courts[i];
        if (!HasScore(c.dp)) continue;
        if (HasWinnerMark(c.dp)) {
            c.state = EState::kFinished;  // before the records: nothing to report
            continue;
        }
        CMatchResult m;
        m.nCourt = static_cast<int>(i) + 1;
        Take(m, c.dp);
        c.nResult = static_cast<int>(m_results.size());
        c.state = EState::kPlaying;
        m_results.push_back(m);
    }
}

void CMatchTracker::Begin(Court& court, int nCourt, const CZelTenDsplyPosition& dp,
                          std::int64_t nTimeMs) {
    CMatchResult m;
    m.nCourt = nCourt;
    m.nStartMs = nTimeMs;
    Take(m, dp);
    Touch(m, nTimeMs);
    court.nResult = static_cast<int>(m_results.size());
    court.state = EState::kPlaying;
    m_results.push_back(m);
}

void CMatchTracker::Finish(Court& court, const CZelTenDsplyPosition& dp, std::int64_t nTimeMs,
                           std::vector<std::size_t>& ended) {
    CMatchResult& m = m_results[static_cast<std::size_t>(court.nResult)];
    m.end = EMatchEnd::kWinner;
    m.winner = WinnerOf(dp);
    Touch(m, nTimeMs);
    court.state = EState::kFinished;
    ended.push_back(static_cast<std::size_t>(court.nResult));
}

void CMatchTracker::Step(Court& court, int nCourt, const CZelTenDsplyPosition& next,
                         std::int64_t nTimeMs, bool bFromInput, std::vector<std::size_t>& ended) {
    const CZelTenDsplyPosition prev = court.dp;
    court.dp = next;
    if (DiffCourt(prev, next).empty()) return;
    const bool scored = HasScore(next);
    const bool moved = !SameScore(prev, next);
    const bool newMatch = OtherPlayers(prev, next) || BackToStart(prev, next);
    auto end = [&](EMatchEnd how) {
        m_results[static_cast<std::size_t>(court.nResult)].end = how;
        ended.push_back(static_cast<std::size_t>(court.nResult));
        court.state = EState::kIdle;
    };
    switch (court.state) {
        case EState::kPlaying: {
            CMatchResult& m = m_results[static_cast<std::size_t>(court.nResult)];
            if (!scored) {
                // A switch controller's point that wins the first game returns the game codes
                // to 0 before the set score is given: the match goes on.
                if (bFromInput && SetsBlank(prev) && SetsBlank(next)) {
                    Take(m, next);
                    Touch(m, nTimeMs);
                } else {
                    end(EMatchEnd::kCleared);
                }
                return;
            }
            if (newMatch) {
                end(EMatchEnd::kAbandoned);
                Begin(court, nCourt, next, nTimeMs);
            } else {
                Take(m, next);
                Touch(m, nTimeMs);
            }
            if (HasWinnerMark(next)) Finish(court, next, nTimeMs, ended);
            return;
        }
        case EState::kFinished: {
            if (!scored) {
                court.state = EState::kIdle;
                return;
            }
            if (newMatch) {
                if (!moved) {
                    court.state = EState::kIdle;  // the next score change begins the match
                    return;
                }
                Begin(court, nCourt, next, nTimeMs);
                if (HasWinnerMark(next)) Finish(court, next, nTimeMs, ended);
                return;
            }
            if (!HasWinnerMark(next)) {
                // The winner mark taken back: the match goes on (one that finished before the
                // records goes on with its start unknown).
                if (court.nResult < 0) {
                    CMatchResult m;
                    m.nCourt = nCourt;
                    court.nResult = static_cast<int>(m_results.size());
                    m_results.push_back(m);
                }
                CMatchResult& m = m_results[static_cast<std::size_t>(court.nResult)];
                m.end = EMatchEnd::kPlaying;
                m.winner = EMatchWinner::kNone;
                Take(m, next);
                Touch(m, nTimeMs);
                court.state = EState::kPlaying;
                return;
            }
            if (court.nResult < 0) return;
            // The winner still set: a correction of the final score keeps the end; the mark
            // moved to the other side ends the match again.
            CMatchResult& m = m_results[static_cast<std::size_t>(court.nResult)];
            Take(m, next);
            if (WinnerOf(next) != m.winner) Finish(court, next, nTimeMs, ended);
            return;
        }
        case EState::kIdle:
            if (scored && moved) {
                Begin(court, nCourt, next, nTimeMs);
                if (HasWinnerMark(next)) Finish(court, next, nTimeMs, ended);
            }
            return;
    }
}

std::vector<std::size_t> CMatchTracker::Apply(const CHistoryRecord& record) {
    std::vector<std::size_t> ended;
    if (!KnownCourt(record.nCourt)) return ended;
    const std::size_t index = static_cast<std::size_t>(record.nCourt - 1);
    if (index >= m_courts.size()) m_courts.resize(index + 1);
    Court& court = m_courts[index];
    // What the record says the court held first: the same as what it holds, unless the file was
    // changed while no history was written.
    CZelTenDsplyPosition before = court.dp;
    for (const CHistoryChange& c : record.changes) SetCourtFieldValue(before, c.field, c.nBefore);
    Step(court, record.nCourt, before, record.nTimeMs, false, ended);
    CZelTenDsplyPosition after = court.dp;
    for (const CHistoryChange& c : record.changes) SetCourtFieldValue(after, c.field, c.nAfter);
    Step(court, record.nCourt, after, record.nTimeMs,
         record.source.kind == CHistorySource::EKind::Input, ended);
    return ended;
}

void CMatchTracker::Forget(std::int64_t nBeforeMs) {
    std::vector<int> moved(m_results.size(), -1);
    std::vector<CMatchResult> kept;
    std::vector<bool> current(m_results.size(), false);
    for (const Court& c : m_courts)
        if (c.nResult >= 0) current[static_cast<std::size_t>(c.nResult)] = true;
    for (std::size_t i = 0; i < m_results.size(); ++i) {
        const CMatchResult& m = m_results[i];
        const bool old = m.end != EMatchEnd::kPlaying && m.nLastMs < nBeforeMs;
        if (old && !current[i]) continue;
        moved[i] = static_cast<int>(kept.size());
        kept.push_back(m);
    }
    for (Court& c : m_courts)
        if (c.nResult >= 0) c.nResult = moved[static_cast<std::size_t>(c.nResult)];
    m_results = std::move(kept);
}

std::vector<CZelTenDsplyPosition> CourtsBefore(const std::vector<CHistoryRecord>& records,
                                               const std::vector<CZelTenDsplyPosition>& after) {
    std::vector<CZelTenDsplyPosition> courts = after;
    struct Seen {
        std::map<std::string, int> values;  // the fields changed so far, as they stand
        bool bJumped = false;               // a record did not start from what the court held
    };
    std::vector<Seen> seen(courts.size());
    const CZelTenDsplyPosition cleared;
    for (const CHistoryRecord& r : records) {
        if (!KnownCourt(r.nCourt)) continue;
        const std::size_t i = static_cast<std::size_t>(r.nCourt - 1);
        if (i >= courts.size()) {
            courts.resize(i + 1);
            seen.resize(i + 1);
        }
        Seen& s = seen[i];
        for (const CHistoryChange& c : r.changes) {
            const auto it = s.values.find(c.field);
            if (it != s.values.end() && it->second != c.nBefore) s.bJumped = true;
        }
        for (const CHistoryChange& c : r.changes) {
            if (!s.values.count(c.field)) {
                // A field first changed after the court jumped (the file was changed while the
                // program was stopped) held what is unknown before the jump: the value of a
                // cleared court is the guess that starts no match of its own.
                const int start =
                    s.bJumped ? CourtFieldValue(cleared, c.field).value_or(0) : c.nBefore;
                SetCourtFieldValue(courts[i], c.field, start);
            }
            s.values[c.field] = c.nAfter;
        }
    }
    return courts;
}

std::vector<CMatchResult> DeriveMatches(const std::vector<CHistoryRecord>& records,
                                        const std::vector<CZelTenDsplyPosition>& after) {
    CMatchTracker tracker(CourtsBefore(records, after));
    for (const CHistoryRecord& r : records) tracker.Apply(r);
    return tracker.Results();
}

std::string LocalDate(std::int64_t nTimeMs) {
    const std::time_t seconds = static_cast<std::time_t>(nTimeMs / 1000);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday);
    return text;
}

std::optional<std::int64_t> LocalDayStart(const std::string& strLocalDate) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (strLocalDate.size() != 10 ||
        std::sscanf(strLocalDate.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || m < 1 ||
        m > 12 || d < 1 || d > 31)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // 31 February and the like come back as another day.
    if (t == static_cast<std::time_t>(-1) || tm.tm_mday != d || tm.tm_mon != m - 1)
        return std::nullopt;
    return static_cast<std::int64_t>(t) * 1000;
}

std::vector<CMatchResult> MatchesOfDay(const std::vector<CMatchResult>& matches,
                                       const std::string& strLocalDate) {
    std::vector<CMatchResult> day;
    for (const CMatchResult& m : matches)
        if (m.nLastMs != 0 && LocalDate(m.nLastMs) == strLocalDate) day.push_back(m);
    return day;
}
