// The outside forms of a match result: the JSON object and document and the CSV, byte for byte,
// with names that need care (Latin-1 letters, quotes and commas) and a match still under way.
#include "history/match_result_form.h"

#include <gtest/gtest.h>

#include "local_zone.h"

namespace {
// 2026-12-18 20:31:05.123 UTC
constexpr std::int64_t kTime = 1797625865123;

// The names are Latin-1 bytes, \xEB and \xE9, while the expected outputs hold the same letters as
// UTF-8, so the encoders have to convert them. The second name brings quotes and a comma, which
// JSON and CSV escape differently.
std::vector<CZelTenPlayer> Players() {
    return {CZelTenPlayer(4, "Zo\xEB An\xE9"), CZelTenPlayer(9, "Bo \"Big\" Sun, Jr.")};
}

// Covers the player cases in one match: 4 and 9 are in the list, 0 stands for nobody and becomes
// null in JSON, and 77 keeps its number with an empty name. The match type stays at its default,
// which is written as singles.
CMatchResult Finished() {
    CMatchResult m;
    m.nCourt = 2;
    m.nController = 3;
    m.homePlayers = {4, 0};
    m.visitorPlayers = {9, 77};  // 77: no such player in the list
    m.homeSets = {6, 2, 7};
    m.visitorSets = {4, 6, 5};
    m.winner = EMatchWinner::kHome;
    m.end = EMatchEnd::kWinner;
    m.nStartMs = kTime;
    m.nFirstMs = kTime;
    // One hour, 23 minutes and 45 seconds are 5025 seconds, which takes 20:31:05.123 to
    // 21:54:50.123 UTC.
    m.nLastMs = kTime + ((1 * 60 + 23) * 60 + 45) * 1000;
    return m;
}

// Winner and end keep their defaults, written as null and "playing" in JSON. The sets not given
// are blank and become null rather than -1.
CMatchResult UnderWay() {
    CMatchResult m;
    m.nCourt = 1;
    m.nMatchType = 1;
    m.homeSets = {1, -1, -1};
    // The id cannot come from a missing start, so it uses this time: court 1 and 20:31:06.123 give
    // 1-2026-12-18T20:31:06.123Z.
    m.nFirstMs = kTime + 1000;  // under way before the records: no start
    m.nLastMs = kTime + 2000;
    return m;
}

// Runs in the fixed zone because the local times are part of the text: 20:31 UTC has to appear as
// 21:31 with +01:00 on any machine.
TEST_F(CentralEurope, JsonOfAMatchAndOfADay) {
    const std::string finished =
        R"({"id":"2-2026-12-18T20:31:05.123Z","court":2,"controller":3,"matchType":"singles",)"
        R"("home":{"players":[{"number":4,"name":"Zoë Ané"},null],"sets":[6,2,7]},)"
        R"("visitor":{"players":[{"number":9,"name":"Bo \"Big\" Sun, Jr."},{"number":77,"name":""}],"sets":[4,6,5]},)"
        R"("winner":"home","ended":"winner",)"
        R"("start":"2026-12-18T20:31:05.123Z","startLocal":"2026-12-18T21:31:05.123+01:00",)"
        R"("end":"2026-12-18T21:54:50.123Z","endLocal":"2026-12-18T22:54:50.123+01:00",)"
        R"("durationSeconds":5025})";
    // The match has a last record, but it has not ended, so end and duration are null instead of
    // being taken from that record.
    const std::string underWay =
        R"({"id":"1-2026-12-18T20:31:06.123Z","court":1,"controller":0,"matchType":"doubles",)"
        R"("home":{"players":[null,null],"sets":[1,null,null]},)"
        R"("visitor":{"players":[null,null],"sets":[null,null,null]},)"
        R"("winner":null,"ended":"playing","start":null,"startLocal":null,"end":null,)"
        R"("endLocal":null,"durationSeconds":null})";
    EXPECT_EQ(EncodeMatchResult(Finished(), Players()), finished);
    EXPECT_EQ(EncodeMatchResult(UnderWay(), Players()), underWay);
    // The document is built from the two strings checked above, so a match must look the same
    // alone and inside the list, in the order given.
    EXPECT_EQ(EncodeMatchResults("2026-12-18", {Finished(), UnderWay()}, Players()),
              R"({"schema":1,"date":"2026-12-18","matches":[)" + finished + "," + underWay + "]}");
    // A day without matches still gives a full document with an empty array, not an empty string
    // or null.
    EXPECT_EQ(EncodeMatchResults("2026-12-19", {}, {}),
              R"({"schema":1,"date":"2026-12-19","matches":[]})");
}

// Text cells are quoted with inner quotes doubled, and numbers are bare. Nobody leaves both player
// cells empty, while the unknown 77 gives a quoted empty name. Set columns go in pairs by set, so
// 6-4, 2-6, 7-5 becomes 6,4,2,6,7,5.
TEST_F(CentralEurope, CsvOpensInASpreadsheet) {
    EXPECT_EQ(
        EncodeMatchResultsCsv({Finished(), UnderWay()}, Players()),
        "\xEF\xBB\xBF"
        "date,court,controller,match type,home player 1,home player 1 name,home player 2,home "
        "player 2 name,visitor player 1,visitor player 1 name,visitor player 2,visitor player 2 "
        "name,home set 1,visitor set 1,home set 2,visitor set 2,home set 3,visitor set 3,winner,"
        "ended,start (UTC),end (UTC),start (local),end (local),duration,id\r\n"
        "\"2026-12-18\",2,3,\"singles\",4,\"Zoë Ané\",,,9,\"Bo \"\"Big\"\" Sun, Jr.\",77,\"\","
        "6,4,2,6,7,5,\"home\",\"winner\",\"2026-12-18T20:31:05.123Z\","
        "\"2026-12-18T21:54:50.123Z\",\"2026-12-18T21:31:05.123+01:00\","
        "\"2026-12-18T22:54:50.123+01:00\",\"1:23:45\",\"2-2026-12-18T20:31:05.123Z\"\r\n"
        "\"2026-12-18\",1,0,\"doubles\",,,,,,,,,1,,,,,,,\"playing\",,,,,,"
        "\"1-2026-12-18T20:31:06.123Z\"\r\n");
    // The header alone for a day without matches.
    const std::string empty = EncodeMatchResultsCsv({}, {});
    // The three bytes are the UTF-8 byte order mark, by which a spreadsheet can tell the encoding
    // of the names. It is there even without matches.
    EXPECT_EQ(empty.substr(0, 3), "\xEF\xBB\xBF");
    // The first line break found is also the last two bytes, which proves that there is exactly
    // one line and that it is ended properly.
    EXPECT_EQ(empty.find("\r\n"), empty.size() - 2);
}
}  // namespace
