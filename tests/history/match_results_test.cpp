// The match rules over history records: whole matches played the way a switch controller plays
// them (one record per press, as the history writer writes them), a winner taken back, a court
// cleared mid-match, a restart of the program, a match over midnight read from two day files,
// and a console that sends whole scores.
#include "history/match_results.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <sstream>

#include "history/history_files.h"
#include "local_zone.h"

namespace {
// Times are milliseconds since 1970 in UTC. The other times of these tests are offsets from this
// midnight, so an expected time can be worked out by hand.
constexpr std::int64_t kDay = 1797552000000;  // 2026-12-18 00:00 UTC
constexpr std::int64_t kMinute = 60000;
constexpr std::int64_t kTen = kDay + 10 * 60 * kMinute;  // 10:00 UTC

// One court played step by step; every step is one record from the state before it to the
// state after it, a minute after the last one.
class CourtPlay {
  public:
    // The start state is what the court shows before the first step, and it leaves no record
    // itself. The first step carries exactly nTimeMs, as the clock moves on only after a step.
    explicit CourtPlay(int nCourt, std::int64_t nTimeMs,
                       CZelTenDsplyPosition start = CZelTenDsplyPosition())
        : m_nCourt(nCourt), m_nTime(nTimeMs), m_dp(std::move(start)) {}

    // The controller gets the same number as the court. The input is 1 throughout.
    CourtPlay& Input(const std::function<void(CZelTenDsplyPosition&)>& change) {
        return Step(change, {CHistorySource::EKind::Input, 1, m_nCourt, ""});
    }
    CourtPlay& Operator(const std::function<void(CZelTenDsplyPosition&)>& change,
                        const std::string& window = "Display Position editor") {
        CHistorySource source;
        source.kind = CHistorySource::EKind::Operator;
        source.window = window;
        return Step(change, source);
    }
    // Both numbers are set inside one step, so they make one record. Tests rely on this when they
    // take Records()[1] as the first score after the players.
    CourtPlay& Players(int home, int visitor) {
        return Operator([&](CZelTenDsplyPosition& dp) {
            dp.SetHomePlayer(0, home);
            dp.SetVisitorPlayer(0, visitor);
        });
    }
    // The set-score button of an Orvale controller: blank becomes 0, then one game more.
    CourtPlay& Game(bool home, int set) {
        return Input([&](CZelTenDsplyPosition& dp) {
            home ? dp.IncHomeSetScore(set, 7) : dp.IncVisitorSetScore(set, 7);
        });
    }
    // "6-4 3-6": the games of each set given in turn until each side has its score.
    CourtPlay& Sets(const std::string& score) {
        // The scores are totals to reach, not games to add. After "1-1", asking for "2-1" is a
        // single press for home, and sets that already have their score give no press at all. A
        // score above the asked one is not lowered.
        std::istringstream in(score);
        std::string set;
        for (int s = 0; in >> set; ++s) {
            // A missing side becomes -1, the value of a blank score. No score is below that, so
            // the side gets no press: "2-" counts home up to 2 and leaves the visitor blank.
            const std::string hs = set.substr(0, set.find('-')), vs = set.substr(set.find('-') + 1);
            const int h = hs.empty() ? -1 : std::stoi(hs), v = vs.empty() ? -1 : std::stoi(vs);
            // The state is read again after each press, since Game changes m_dp through Step. For
            // "3-2" from blank the score goes 0-, 0-0, 1-0, 1-1, 2-1, 2-2, 3-2, which makes seven
            // records.
            while (m_dp.GetHomeSetScore(s) < h || m_dp.GetVisitorSetScore(s) < v) {
                if (m_dp.GetHomeSetScore(s) < h) Game(true, s);
                if (m_dp.GetVisitorSetScore(s) < v) Game(false, s);
            }
        }
        return *this;
    }
    // The mark is toggled, so a second call for the same side takes the winner back.
    CourtPlay& Winner(bool home) {
        return Input([&](CZelTenDsplyPosition& dp) {
            home ? dp.ToggleHomeWinner() : dp.ToggleVisitorWinner();
        });
    }
    // The whole court goes back to its default in one record, players included, so the next match
    // has to set its players again.
    CourtPlay& Clear() {
        return Operator([](CZelTenDsplyPosition& dp) { dp = CZelTenDsplyPosition(); }, "Clear All");
    }
    // Moves the clock without writing anything. The pause comes on top of the minute that the last
    // step already added.
    CourtPlay& Pause(std::int64_t ms) {
        m_nTime += ms;
        return *this;
    }

    // Needs at least one record, as back() on an empty vector is undefined. A step that changed
    // nothing does not count, so this may be older than the last call.
    std::int64_t Last() const { return m_records.back().nTimeMs; }
    const std::vector<CHistoryRecord>& Records() const { return m_records; }
    const CZelTenDsplyPosition& State() const { return m_dp; }

  private:
    CourtPlay& Step(const std::function<void(CZelTenDsplyPosition&)>& change,
                    const CHistorySource& source) {
        // The change works on a copy, so that the state before it is still there for DiffCourt.
        CZelTenDsplyPosition after = m_dp;
        change(after);
        CHistoryRecord r;
        r.nTimeMs = m_nTime;
        r.source = source;
        r.nCourt = m_nCourt;
        // Must come before m_dp is overwritten, or the two states would be equal and no step would
        // ever give a record.
        r.changes = DiffCourt(m_dp, after);
        m_dp = after;
        // The clock moves even when nothing changed, so the time of a later record depends on the
        // number of steps, not on the number of records.
        m_nTime += kMinute;
        if (!r.changes.empty()) m_records.push_back(r);
        return *this;
    }

    int m_nCourt;
    // The time the next step will get, already one minute past the last step.
    std::int64_t m_nTime;
    CZelTenDsplyPosition m_dp;
    std::vector<CHistoryRecord> m_records;
};

// "6-4 3-6 -": home and visitor games per set ("-" or a missing side: blank).
void ReadSets(const std::string& score, CMatchResult& m) {
    std::istringstream in(score);
    std::string set;
    // Reads at most three sets, the size of the arrays. Sets that are not named keep the default
    // of the result, which is blank.
    for (std::size_t s = 0; s < 3 && in >> set; ++s) {
        const std::size_t dash = set.find('-');
        const std::string h = set.substr(0, dash), v = set.substr(dash + 1);
        // A "-" alone gives two empty strings and so -1 on both sides, the same as leaving the set
        // out.
        m.homeSets[s] = h.empty() ? -1 : std::stoi(h);
        m.visitorSets[s] = v.empty() ? -1 : std::stoi(v);
    }
}

// Builds an expected result. The second player of each side is 0, so it fits singles only. The
// start is separate from the first record because a match that was already under way has a first
// record but no start.
CMatchResult Match(int court, int home, int visitor, const std::string& sets, EMatchWinner winner,
                   EMatchEnd end, std::optional<std::int64_t> start, std::int64_t first,
                   std::int64_t last, int controller = 0) {
    CMatchResult m;
    m.nCourt = court;
    m.nController = controller;
    m.homePlayers = {home, 0};
    m.visitorPlayers = {visitor, 0};
    ReadSets(sets, m);
    m.winner = winner;
    m.end = end;
    m.nStartMs = start;
    m.nFirstMs = first;
    m.nLastMs = last;
    return m;
}

std::vector<CHistoryRecord> Joined(const std::vector<const CourtPlay*>& plays) {
    std::vector<CHistoryRecord> all;
    for (const CourtPlay* p : plays)
        all.insert(all.end(), p->Records().begin(), p->Records().end());
    // A tracker needs the records in the order of time, as one history would hold them. The stable
    // sort keeps records with equal times in the order in which the plays were given.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.nTimeMs < b.nTimeMs; });
    return all;
}

using EW = EMatchWinner;
using EE = EMatchEnd;

struct Fixture {
    std::vector<CHistoryRecord> records;
    // The courts as they stand after the last record, with court n at index n - 1. Left empty when
    // the records alone say enough.
    std::vector<CZelTenDsplyPosition> after;
};

// Each case plays a court, hands over its records and states the matches they must give. The whole
// result is compared, so a wrong first or last time fails just like a wrong score.
TEST(MatchResults, WholeMatchesWinnersTakenBackAndCourtsCleared) {
    struct Case {
        const char* name;
        // Fills the records (and the courts after them, where the file knows more than the
        // records); gives the matches expected.
        std::function<std::vector<CMatchResult>(Fixture&)> play;
    };
    const Case cases[] = {
        {"three sets",
         [](Fixture& f) {
             CourtPlay c(2, kTen);
             c.Players(4, 9);
             // The match starts with the first score, not with the players set a minute before.
             // The press makes home 0, and Sets carries on from there. With 12, 11 and 14 presses
             // for the three sets, the winner is set at 10:38.
             const std::int64_t first = c.Pause(0).Game(true, 0).Last();
             c.Sets("6-4 3-6 7-5").Winner(true);
             f.records = c.Records();
             return std::vector{
                 Match(2, 4, 9, "6-4 3-6 7-5", EW::kHome, EE::kWinner, first, first, c.Last())};
         }},
        {"two sets, the visitor wins",
         [](Fixture& f) {
             CourtPlay c(1, kTen);
             c.Players(1, 2).Sets("2-6 5-7").Winner(false);
             f.records = c.Records();
             // Record 0 sets the players, so record 1 is the first score. The cases below use the
             // same index for the same reason.
             const std::int64_t first = c.Records()[1].nTimeMs;
             return std::vector{
                 Match(1, 1, 2, "2-6 5-7 -", EW::kVisitor, EE::kWinner, first, first, c.Last())};
         }},
        {"the winner mark on the wrong side, taken back, set again",
         [](Fixture& f) {
             CourtPlay c(1, kTen);
             c.Players(1, 2).Sets("6-4 6-4");
             // The first mark ends the match and the second call takes the end back. The later
             // records must go on with this same match instead of opening another.
             c.Winner(false).Winner(false);  // set and taken back: the match goes on
             // The first two sets are repeated because the position in the text names the set.
             // They are already reached, so the one press here turns home's third set from blank
             // to 0.
             c.Sets("6-4 6-4 0-");           // a game given in set 3 by mistake
             // The button only counts up, so blanking a score takes an operator's edit. The
             // expected third set is blank again.
             c.Operator([](CZelTenDsplyPosition& dp) { dp.SetHomeSetScore(2, -1); });
             c.Winner(false).Winner(true);  // the mark moves to the home side in one record
             f.records = c.Records();
             const std::int64_t first = c.Records()[1].nTimeMs;
             return std::vector{
                 Match(1, 1, 2, "6-4 6-4 -", EW::kHome, EE::kWinner, first, first, c.Last())};
         }},
        {"cleared in the middle, then the next match",
         [](Fixture& f) {
             CourtPlay c(3, kTen);
             c.Players(5, 6).Sets("3-2");
             // Both times are taken before the clear. The cleared match ends with its last score,
             // and the ten minutes of pause make it plain if the time of the clear were used
             // instead.
             const std::int64_t first = c.Records()[1].nTimeMs, last = c.Last();
             c.Pause(10 * kMinute).Clear();
             c.Players(7, 8).Sets("1-0");
             // "1-0" takes three presses (0-, 0-0, 1-0), so the third record from the end is the
             // first score of the new match. The players set before it are not its start.
             const std::int64_t second = c.Records()[c.Records().size() - 3].nTimeMs;
             f.records = c.Records();
             return std::vector{
                 Match(3, 5, 6, "3-2", EW::kNone, EE::kCleared, first, first, last),
                 Match(3, 7, 8, "1-0", EW::kNone, EE::kPlaying, second, second, c.Last())};
         }},
        {"the program restarted in the middle (a pause in the records, then on)",
         [](Fixture& f) {
             CourtPlay c(1, kTen);
             c.Players(1, 2).Sets("6-4 2-");
             // Forty minutes without records do not end a match. Sets goes on from 2-blank in the
             // second set, and the expected start is still that of the first score.
             c.Pause(40 * kMinute).Sets("6-4 6-3").Winner(true);
             f.records = c.Records();
             const std::int64_t first = c.Records()[1].nTimeMs;
             return std::vector{
                 Match(1, 1, 2, "6-4 6-3 -", EW::kHome, EE::kWinner, first, first, c.Last())};
         }},
        {"restarted after the file was changed while the program was stopped",
         [](Fixture& f) {
             CourtPlay c(1, kTen);
             c.Players(1, 2).Sets("6-4 2-");
             f.records = c.Records();
             // The next run's first record starts from 3-0 in set 2, not from 2-blank.
             CZelTenDsplyPosition edited = c.State();
             edited.SetHomeSetScore(1, 3);
             edited.SetVisitorSetScore(1, 0);
             // A second play stands for the next run. Its first press takes home from 3 to 4, so
             // that record's before says 3 where the earlier records ended at 2. The gap must be
             // accepted without starting a new match.
             CourtPlay next(1, c.Last() + 30 * kMinute, edited);
             next.Sets("6-4 6-3").Winner(true);
             // Appending is enough to keep the order of time, as the second play starts half an
             // hour after the last record of the first.
             f.records.insert(f.records.end(), next.Records().begin(), next.Records().end());
             const std::int64_t first = c.Records()[1].nTimeMs;
             return std::vector{
                 Match(1, 1, 2, "6-4 6-3 -", EW::kHome, EE::kWinner, first, first, next.Last())};
         }},
        {"a match under way before the first record",
         [](Fixture& f) {
             CZelTenDsplyPosition underWay;
             underWay.SetHomePlayer(0, 3);
             underWay.SetVisitorPlayer(0, 4);
             underWay.SetHomeSetScore(0, 5);
             underWay.SetVisitorSetScore(0, 5);
             // From 5-5 only two presses and the winner are recorded. The before values show a
             // score, so the match has no known start, while its first time is that of the first
             // record.
             CourtPlay c(2, kTen, underWay);
             c.Sets("7-5").Winner(true);
             f.records = c.Records();
             // No record mentions the players, so 3 and 4 can only come from here. The default
             // court in front puts court 2 at index 1.
             f.after = {CZelTenDsplyPosition(), c.State()};
             return std::vector{Match(2, 3, 4, "7-5", EW::kHome, EE::kWinner, std::nullopt,
                                      c.Records()[0].nTimeMs, c.Last())};
         }},
        {"players set after the first point, then other players on a scored court",
         [](Fixture& f) {
             CourtPlay c(1, kTen);
             // Setting players on a court that had none belongs to the match already begun. Its
             // first time is therefore record 0, the first score, and not the record with the
             // players.
             c.Sets("1-1").Players(1, 2).Sets("2-1");
             const std::int64_t first = c.Records()[0].nTimeMs, last = c.Last();
             c.Players(3, 4).Sets("2-2");
             f.records = c.Records();
             // "2-2" is one press after the change of players, so the second record from the end
             // is that change. It starts the new match itself, because the score stays on the
             // court, and the old match is abandoned with its last score before it.
             const std::int64_t second = c.Records()[c.Records().size() - 2].nTimeMs;
             return std::vector{
                 Match(1, 1, 2, "2-1", EW::kNone, EE::kAbandoned, first, first, last),
                 Match(1, 3, 4, "2-2", EW::kNone, EE::kPlaying, second, second, c.Last())};
         }},
        {"a set corrected down early in a match is no new match",
         [](Fixture& f) {
             CourtPlay c(1, kTen);
             c.Players(1, 2).Sets("2-0");
             // Going from 2-0 to 1-0 lowers a score without bringing the court back to its start.
             // The correction counts as part of the match, so it also gives the last time.
             c.Operator([](CZelTenDsplyPosition& dp) { dp.SetHomeSetScore(0, 1); });
             f.records = c.Records();
             const std::int64_t first = c.Records()[1].nTimeMs;
             return std::vector{
                 Match(1, 1, 2, "1-0", EW::kNone, EE::kPlaying, first, first, c.Last())};
         }},
        {"a switch controller's first game: the codes go back to 0 before the set is given",
         [](Fixture& f) {
             CourtPlay c(1, kTen);
             c.Players(1, 2);
             // After the fourth point the game code is 0 and all sets are still blank, just as on
             // a fresh court. This must not be taken for a new match, so the expected start stays
             // at the first point.
             for (int p = 0; p < 4; ++p)
                 c.Input([](CZelTenDsplyPosition& dp) { dp.HomePoint(0); });  // 15 30 40 0
             // Two presses are needed for one game: the first makes the blank 0, the second makes
             // it 1.
             c.Input([](CZelTenDsplyPosition& dp) { dp.IncHomeSetScore(0, 7); });
             c.Input([](CZelTenDsplyPosition& dp) { dp.IncHomeSetScore(0, 7); });
             f.records = c.Records();
             const std::int64_t first = c.Records()[1].nTimeMs;
             return std::vector{
                 Match(1, 1, 2, "1-", EW::kNone, EE::kPlaying, first, first, c.Last())};
         }},
    };
    for (const Case& c : cases) {
        Fixture f;
        // The case fills f while it runs, so this has to come before DeriveMatches reads it.
        const std::vector<CMatchResult> expected = c.play(f);
        EXPECT_EQ(DeriveMatches(f.records, f.after), expected) << c.name;
    }
}

TEST(MatchResults, EveryEndIsToldAndCourtsKeepApart) {
    // The second court runs one second behind, so the records of the courts alternate in the
    // joined list and no two have the same time.
    CourtPlay one(1, kTen), two(2, kTen + 1000);
    // Three calls set the mark, take it back and set it again. With 16 presses before them they
    // fall on 10:17, 10:18 and 10:19.
    one.Players(1, 2).Sets("6-0 6-0").Winner(true).Winner(true).Winner(true);
    // The first winner here comes after 18 presses, at 10:19:01, one second after court 1 ends
    // again. That is why it is told last.
    two.Players(3, 4).Sets("6-1 6-1").Winner(false).Clear().Players(5, 6).Sets("1-");
    // Works record by record, as a running program would. Apply returns indexes into Results() for
    // the matches ended by that record, so they are used at once, before another call can move the
    // results.
    CMatchTracker tracker;
    std::vector<std::pair<int, EMatchEnd>> told;
    for (const CHistoryRecord& r : Joined({&one, &two}))
        for (const std::size_t i : tracker.Apply(r))
            told.emplace_back(tracker.Results()[i].nCourt, tracker.Results()[i].end);
    // Court 1 ends, is taken back and ends again; court 2 ends once, its clear ends nothing.
    EXPECT_EQ(told, (std::vector<std::pair<int, EMatchEnd>>{
                        {1, EE::kWinner}, {1, EE::kWinner}, {2, EE::kWinner}}));
    // One match on court 1, although it ended twice, and two on court 2. They stand in the order
    // of their first scores, 10:01:00 and 10:01:01 for the first two.
    ASSERT_EQ(tracker.Results().size(), 3u);
    EXPECT_EQ(tracker.Results()[0].nCourt, 1);
    EXPECT_EQ(tracker.Results()[1].visitorSets, (std::array<int, 3>{1, 1, -1}));
    // A long run forgets old matches, but each court's latest stays (a winner may still be
    // taken back, a match goes on).
    tracker.Forget(kDay + 2 * 24 * 60 * kMinute);
    // The limit is two days after kDay, later than every record, so age alone would drop all
    // three. Just the finished first match of court 2 goes, and the one after it moves down to
    // index 1.
    ASSERT_EQ(tracker.Results().size(), 2u);
    EXPECT_EQ(tracker.Results()[0].nCourt, 1);
    EXPECT_EQ(tracker.Results()[1].homePlayers, (std::array<int, 2>{5, 0}));
    two.Sets("2-");
    // The earlier records of court 2 have been applied already, so the loop picks the one new
    // press by its time, which is unique within a play.
    for (const CHistoryRecord& r : two.Records())
        if (r.nTimeMs == two.Last()) tracker.Apply(r);
    // The press must reach the match kept by Forget, at its new index, instead of opening a new
    // one.
    EXPECT_EQ(tracker.Results()[1].homeSets[0], 2);
}

// A field named in the records starts from the before of its first record. A field they never name
// has not changed, so its present value is also the old one.
TEST(MatchResults, ACourtsStateBeforeTheRecordsComesFromTheirFirstBeforeOrTheFile) {
    CourtPlay c(1, kTen);
    c.Sets("2-1");
    // The file now: the players were set on another day; the game codes never changed.
    CZelTenDsplyPosition now = c.State();
    now.SetHomePlayer(0, 7);
    now.SetVisitorPlayer(0, 8);
    now.SetController(4);
    // Home's first set is 2 in the given state, but the first record says it was blank. The
    // players and the controller appear in no record and are taken over as they are.
    const std::vector<CZelTenDsplyPosition> before = CourtsBefore(c.Records(), {now});
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].GetHomePlayer(0), 7);
    EXPECT_EQ(before[0].GetHomeSetScore(0), -1);  // the first record's before
    // The same state has to reach the derived matches too, or the match would have neither players
    // nor controller.
    const std::vector<CMatchResult> matches = DeriveMatches(c.Records(), {now});
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].homePlayers, (std::array<int, 2>{7, 0}));
    EXPECT_EQ(matches[0].nController, 4);
}

TEST(MatchResults, LinesNoProgramWritesChangeNothingOrStayOneMatch) {
    // A history file edited by hand: a court no configuration has, and scores of any size.
    const char* lines[] = {
        R"({"time":"2026-12-18T10:00:00.000Z","source":{"kind":"input","input":1,"controller":1},"court":2147483647,"before":{"homeGame":0},"after":{"homeGame":15}})",
        R"({"time":"2026-12-18T10:00:01.000Z","source":{"kind":"input","input":1,"controller":1},"court":41,"before":{"homeGame":0},"after":{"homeGame":15}})",
        R"({"time":"2026-12-18T10:00:02.000Z","source":{"kind":"input","input":1,"controller":1},"court":1,"before":{"homeSetScores[0]":-1,"visitorSetScores[0]":-1,"homeSetScores[1]":-1},"after":{"homeSetScores[0]":2147483647,"visitorSetScores[0]":2147483647,"homeSetScores[1]":2147483647}})",
        R"({"time":"2026-12-18T10:00:03.000Z","source":{"kind":"input","input":1,"controller":1},"court":1,"before":{"homeSetScores[0]":2147483647,"homeSetScores[1]":2147483647,"visitorSetScores[0]":2147483647},"after":{"homeSetScores[0]":0,"homeSetScores[1]":-1,"visitorSetScores[0]":-2147483648}})",
    };
    std::vector<CHistoryRecord> records;
    // The lines are odd but well formed, as 2147483647 and -2147483648 still fit an int. value()
    // throws on a refused line, so the test cannot go on with fewer records than it lists.
    for (const char* line : lines) records.push_back(DecodeHistoryRecord(line).value());
    const std::vector<CMatchResult> matches = DeriveMatches(records);
    // Both matches are on court 1; the courts 41 and 2147483647 give none. The third line sets
    // several scores to the largest int, so adding even 1 to one of them would overflow, which is
    // undefined in C++.
    ASSERT_EQ(matches.size(), 2u);  // the score went back to the start: a new match
    EXPECT_EQ(matches[0].nCourt, 1);
    // Home's first set goes to 0 rather than blank, so the old match counts as abandoned, not as
    // cleared.
    EXPECT_EQ(matches[0].end, EE::kAbandoned);
    EXPECT_EQ(matches[1].homeSets, (std::array<int, 3>{0, -1, -1}));
}

TEST(MatchResults, AConsoleSendingWholeScores) {
    // Every frame carries the whole court: games, sets, serve and winner change together. The
    // last point of the match sets the set score and the winner at once, and the next match
    // begins on the next frame without the court being cleared.
    const char* lines[] = {
        R"({"time":"2026-12-18T10:00:00.000Z","source":{"kind":"operator","window":"Display Position editor"},"court":4,"before":{"homePlayers[0]":0,"visitorPlayers[0]":0},"after":{"homePlayers[0]":11,"visitorPlayers[0]":12}})",
        R"({"time":"2026-12-18T10:01:00.000Z","source":{"kind":"input","input":2,"controller":4},"court":4,"before":{"homeGame":0,"homeServe":0},"after":{"homeGame":15,"homeServe":1}})",
        R"({"time":"2026-12-18T10:30:00.000Z","source":{"kind":"input","input":2,"controller":4},"court":4,"before":{"homeGame":15,"visitorGame":0,"homeSetScores[0]":-1,"visitorSetScores[0]":-1},"after":{"homeGame":40,"visitorGame":30,"homeSetScores[0]":5,"visitorSetScores[0]":3}})",
        R"({"time":"2026-12-18T10:40:00.000Z","source":{"kind":"input","input":2,"controller":4},"court":4,"before":{"homeGame":40,"visitorGame":30,"homeSetScores[0]":5,"homeSetScores[1]":-1,"visitorSetScores[1]":-1},"after":{"homeGame":0,"visitorGame":0,"homeSetScores[0]":6,"homeSetScores[1]":5,"visitorSetScores[1]":5}})",
        R"({"time":"2026-12-18T11:05:00.000Z","source":{"kind":"input","input":2,"controller":4},"court":4,"before":{"homeSetScores[1]":5,"visitorSetScores[1]":5,"homeWinner":0},"after":{"homeSetScores[1]":7,"visitorSetScores[1]":6,"homeWinner":1}})",
        R"({"time":"2026-12-18T11:20:00.000Z","source":{"kind":"input","input":2,"controller":4},"court":4,"before":{"homeGame":0,"homeSetScores[0]":6,"homeSetScores[1]":7,"visitorSetScores[0]":3,"visitorSetScores[1]":6,"homeServe":1,"visitorServe":0,"homeWinner":1},"after":{"homeGame":15,"homeSetScores[0]":-1,"homeSetScores[1]":-1,"visitorSetScores[0]":-1,"visitorSetScores[1]":-1,"homeServe":0,"visitorServe":1,"homeWinner":0}})",
    };
    std::vector<CHistoryRecord> records;
    for (const char* line : lines) {
        std::optional<CHistoryRecord> r = DecodeHistoryRecord(line);
        // The line is shown when it is refused, and the test stops there, before the empty
        // optional could be read.
        ASSERT_TRUE(r) << line;
        records.push_back(*r);
    }
    // The first line only sets the players at 10:00. The match starts with the first point at
    // 10:01.
    const std::int64_t start = kTen + kMinute;
    // The winner at 11:05 is 65 minutes after ten. The frame at 11:20 takes the winner back,
    // blanks the sets and gives 15 all at once. That must be read as a new match for the same
    // players and not as a winner taken back, so its start, first and last time are all 80 minutes
    // after ten.
    EXPECT_EQ(DeriveMatches(records),
              (std::vector{Match(4, 11, 12, "6-3 7-6", EW::kHome, EE::kWinner, start, start,
                                 kTen + 65 * kMinute),
                           Match(4, 11, 12, "-", EW::kNone, EE::kPlaying, kTen + 80 * kMinute,
                                 kTen + 80 * kMinute, kTen + 80 * kMinute)}));
}

TEST_F(CentralEurope, AMatchOverMidnightIsOneMatchOfTheDayItEnded) {
    // 23:30 UTC on 18 December is 00:30 local on the 19th: the match starts on the 18th local,
    // goes over the local midnight and over the UTC midnight, into the next day's file.
    CourtPlay c(1, kDay + (22 * 60 + 50) * kMinute);
    // The first score is at 22:51 UTC and the 18 presses end at 23:08, already past local
    // midnight. With the pause the next press falls on 00:09 UTC, and after eight of them the
    // winner is set at 00:17 on the 19th.
    c.Players(1, 2).Sets("6-4 5-").Pause(60 * kMinute).Sets("6-4 7-5").Winner(true);
    // Guards the set-up: if the play ended before midnight UTC, there would be one file and the
    // rest would prove nothing about two.
    ASSERT_GT(c.Last(), kDay + 24 * 60 * kMinute);
    QTemporaryDir dir;
    // The file is chosen from the time of each record and opened for appending, so records of one
    // UTC day gather in one file. The stream closes at the end of the statement, so the text is on
    // disk before the reading below.
    for (const CHistoryRecord& r : c.Records())
        std::ofstream(
            dir.filePath(QString::fromStdString(HistoryFileName(r.nTimeMs))).toStdString(),
            std::ios::app)
            << EncodeHistoryRecord(r) << "\n";
    // Reading from the start of the 18th takes both files. The result must equal the played
    // records in order, across the change of file.
    const std::vector<CHistoryRecord> records = ReadHistorySince(dir.path().toStdString(), kDay);
    EXPECT_EQ(records, c.Records());
    // From the next UTC midnight on, the file of the 18th is no longer wanted, which leaves one.
    EXPECT_EQ(HistoryFilesSince(dir.path().toStdString(), kDay + 24 * 60 * kMinute).size(), 1u);

    const std::vector<CMatchResult> matches = DeriveMatches(records);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].homeSets, (std::array<int, 3>{6, 7, -1}));
    EXPECT_EQ(LocalDate(*matches[0].nStartMs), "2026-12-18");
    // The start is on the 18th in local time, but the match is listed under the day of its end
    // alone, so no match shows up on two days.
    EXPECT_TRUE(MatchesOfDay(matches, "2026-12-18").empty());
    EXPECT_EQ(MatchesOfDay(matches, "2026-12-19"), matches);
    // Local midnight is one hour ahead of UTC in winter, so the 19th begins at 23:00 UTC on the
    // 18th.
    EXPECT_EQ(LocalDayStart("2026-12-19"), kDay + 23 * 60 * kMinute);
    // The form is right but February has no 31st day. It must be refused, not rolled over into
    // March as mktime would do.
    EXPECT_FALSE(LocalDayStart("2026-02-31"));
    EXPECT_FALSE(LocalDayStart("19.12.2026"));
}
}  // namespace
