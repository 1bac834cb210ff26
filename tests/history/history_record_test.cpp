// The history's line form: exact lines for both kinds of source, lines that come back as they
// went, and lines a kill or a careless editor left behind refused.
#include "history/history_record.h"

#include <gtest/gtest.h>

namespace {
// 2026-12-18 20:31:05.123 UTC
constexpr std::int64_t kTime = 1797625865123;

// Both directions are checked against literal text, so a change in key order, number form or time
// format fails here even if the encoder and the decoder still agree with each other.
TEST(HistoryRecord, LinesOfBothSourcesAreExactAndReadBack) {
    CHistoryRecord court;
    court.nTimeMs = kTime;
    // The values are the kind, the input, the controller and the window. An input source is
    // written with its two numbers, and the empty window does not appear in the line.
    court.source = {CHistorySource::EKind::Input, 1, 3, ""};
    court.nCourt = 2;
    court.changes = {{"homeGame", 30, 40}, {"visitorSetScores[0]", -1, 0}};
    // nCourt stays at its default here, which the line shows as "court":null, while the record
    // above writes its court as the number 2.
    CHistoryRecord teams;
    // One millisecond more turns .123 into .124 in the expected line, so rounding the time to
    // seconds or hundredths would be noticed.
    teams.nTimeMs = kTime + 1;
    teams.source.kind = CHistorySource::EKind::Operator;
    teams.source.window = "main window";
    teams.changes = {{"homeTeamScore", 3, 4}};
    const struct {
        const CHistoryRecord& record;
        const char* line;
    } cases[] = {
        {court,
         R"({"time":"2026-12-18T20:31:05.123Z","source":{"kind":"input","input":1,"controller":3},)"
         R"("court":2,"before":{"homeGame":30,"visitorSetScores[0]":-1},)"
         R"("after":{"homeGame":40,"visitorSetScores[0]":0}})"},
        {teams,
         R"({"time":"2026-12-18T20:31:05.124Z","source":{"kind":"operator","window":"main window"},)"
         R"("court":null,"before":{"homeTeamScore":3},"after":{"homeTeamScore":4}})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeHistoryRecord(c.record), c.line);
        // The decoder returns an optional. A refused line gives an empty one, which never equals a
        // record, so this also checks that the line was accepted.
        EXPECT_EQ(DecodeHistoryRecord(c.line), c.record);
    }
    // The file is named after the UTC date of the time, in the same year-month-day order as in the
    // lines.
    EXPECT_EQ(HistoryFileName(kTime), "History.2026-12-18.jsonl");
}

TEST(HistoryRecord, BrokenLinesAreRefused) {
    CHistoryRecord record;
    record.nTimeMs = kTime;
    record.nCourt = 1;
    record.changes = {{"homeGame", 0, 15}};
    const std::string good = EncodeHistoryRecord(record);
    // The whole line has to be readable first. Otherwise the half line below could be refused for
    // a reason that has nothing to do with the cut.
    ASSERT_TRUE(DecodeHistoryRecord(good));
    // The handwritten objects are each valid JSON with one thing wrong: a time that is no time, an
    // unknown kind, a field in before that is missing from after, a court given as text, or a
    // number outside int. For example 3000000000 is above 2147483647, and -3000000000 is below
    // -2147483648.
    for (
        const std::string& bad : {
            // Half of the text ends before the closing brace of the outer object, so it is no
            // complete JSON value.
            good.substr(0, good.size() / 2),  // cut by a kill
            std::string("not json"),
            std::string("[1,2]"),
            std::string(
                R"({"time":"yesterday","source":{"kind":"input","input":1,"controller":1},"court":1,"before":{},"after":{}})"),
            std::string(
                R"({"time":"2026-12-18T20:31:05.123Z","source":{"kind":"ghost"},"court":1,"before":{},"after":{}})"),
            std::string(
                R"({"time":"2026-12-18T20:31:05.123Z","source":{"kind":"operator","window":"x"},"court":1,"before":{"homeGame":0},"after":{}})"),
            std::string(
                R"({"time":"2026-12-18T20:31:05.123Z","source":{"kind":"operator","window":"x"},"court":"one","before":{},"after":{}})"),
            // Numbers that are no int: converting them would be undefined, truncating them wrong.
            std::string(
                R"({"time":"2026-12-18T20:31:05.123Z","source":{"kind":"operator","window":"x"},"court":1,"before":{"homeGame":1e99},"after":{"homeGame":0}})"),
            std::string(
                R"({"time":"2026-12-18T20:31:05.123Z","source":{"kind":"operator","window":"x"},"court":1,"before":{"homeGame":0},"after":{"homeGame":1.5}})"),
            std::string(
                R"({"time":"2026-12-18T20:31:05.123Z","source":{"kind":"operator","window":"x"},"court":3000000000,"before":{},"after":{}})"),
            std::string(
                R"({"time":"2026-12-18T20:31:05.123Z","source":{"kind":"input","input":-3000000000,"controller":1},"court":1,"before":{},"after":{}})"),
        })
        EXPECT_FALSE(DecodeHistoryRecord(bad)) << bad;
}

// DiffCourt must give nothing for the three values set first. Otherwise moving a selection on a
// controller would fill the history with records that change no score.
TEST(HistoryRecord, TheScoreAndTheMarksAreFollowedNotTheControllersSelection) {
    CZelTenDsplyPosition before;
    CZelTenDsplyPosition after = before;
    after.SetSelectedItem(3);
    after.SetFlashItem(2);
    after.SetControllerPage(2);
    EXPECT_TRUE(DiffCourt(before, after).empty());
    after.HomePoint(0);
    // A blank set score is -1, and the first increment makes it 0, not 1. The expected change is
    // therefore -1 to 0.
    after.IncVisitorSetScore(1, 7);
    after.ToggleHomeWinner();
    after.SetHomePlayer(1, 7);
    // In the order of the record's declaration.
    const std::vector<CHistoryChange> expected = {{"homePlayers[1]", 0, 7},
                                                  {"visitorSetScores[1]", -1, 0},
                                                  {"homeWinner", 0, 1},
                                                  {"homeGame", 0, 15}};
    // The vectors are compared in order. HomePoint was called first, yet homeGame comes last,
    // because the order of the calls plays no part in the result.
    EXPECT_EQ(DiffCourt(before, after), expected);
}
}  // namespace

// Takes a court a to a court b purely through field names: the differences are listed, then set
// one by one on a copy of a, which must end up equal to b.
TEST(HistoryFields, EveryFieldOfADifferenceCanBeReadAndSetByItsName) {
    CZelTenDsplyPosition a, b;
    b.SetController(7);
    b.SetEnabled(TRUE);
    for (int i = 0; i < 2; ++i) {
        b.SetHomePlayer(i, 10 + i);
        b.SetVisitorPlayer(i, 20 + i);
    }
    for (int i = 0; i < 3; ++i) {
        b.SetHomeSetScore(i, 6);
        // For i = 0 this sets 0, which still differs from the blank -1, so all three visitor sets
        // count as changed.
        b.SetVisitorSetScore(i, i);
    }
    b.SetHomeGame(40);
    b.SetVisitorGame(15);
    b.SetHomeServe(TRUE);
    b.SetVisitorWinner(TRUE);
    b.SetMatchType(1);
    const std::vector<CHistoryChange> changes = DiffCourt(a, b);
    // Controller and enabled make 2, the four players 6, the six set scores 12, the two game codes
    // 14, and serve, winner and match type 17. A field that DiffCourt leaves out would lower the
    // count.
    EXPECT_EQ(changes.size(), 17u);
    CZelTenDsplyPosition c = a;
    for (const CHistoryChange& change : changes) {
        // The old value is read from a, which stays untouched, while the new one is written to c
        // and read back from there.
        EXPECT_EQ(CourtFieldValue(a, change.field), change.nBefore) << change.field;
        EXPECT_TRUE(SetCourtFieldValue(c, change.field, change.nAfter)) << change.field;
        EXPECT_EQ(CourtFieldValue(c, change.field), change.nAfter) << change.field;
    }
    EXPECT_TRUE(DiffCourt(c, b).empty());
    // The refused names are an empty one, an index on a plain field, indexes one past the end
    // (sets run from 0 to 2, players from 0 to 1), an array without an index, and two values that
    // DiffCourt does not follow.
    for (const char* bad : {"", "homeGame[0]", "homeSetScores[3]", "homePlayers[2]", "flashItem",
                            "homeSetScores", "selectedItem"}) {
        EXPECT_FALSE(CourtFieldValue(a, bad).has_value()) << bad;
        EXPECT_FALSE(SetCourtFieldValue(c, bad, 1)) << bad;
    }
    // A refused name must leave the court as it was, so c still equals b after all the failed
    // calls.
    EXPECT_TRUE(DiffCourt(c, b).empty());
}
