#pragma once
// The outside forms of match results (docs/results.md): the JSON object of one match, the JSON
// document of a day's matches (zeltennis-cfg results --format json and the live feed's results
// topic), and the CSV of a day (File > Export Results... and --format csv). The one place that
// writes them. Player names come from the configuration's list (Latin-1) and are written as
// UTF-8, otherwise exactly as the list holds them.
#include <cstdint>
#include <string>
#include <vector>

#include "config/player.h"
#include "history/match_results.h"

// "2026-12-18T20:31:05.123Z" (the history's form) and "2026-12-18T21:31:05.123+01:00" (the
// process's time zone).
std::string ResultTimeUtc(std::int64_t nTimeMs);
std::string ResultTimeLocal(std::int64_t nTimeMs);

// "2-2026-12-18T20:31:05.123Z": the court and the match's first record; the same match keeps it
// when it ends again.
std::string MatchId(const CMatchResult& m);
// The name of player nNumber in the list; empty when the list has no such player.
std::string PlayerName(const std::vector<CZelTenPlayer>& players, int nNumber);

// One match as a JSON object on one line.
std::string EncodeMatchResult(const CMatchResult& m, const std::vector<CZelTenPlayer>& players);
// {"schema":1,"date":"2026-12-18","matches":[...]}: the matches in the order given.
std::string EncodeMatchResults(const std::string& strLocalDate,
                               const std::vector<CMatchResult>& matches,
                               const std::vector<CZelTenPlayer>& players);

// The CSV of the matches: a UTF-8 byte order mark, a header row, one row per match, lines
// ending in CR LF, every text field quoted.
std::string EncodeMatchResultsCsv(const std::vector<CMatchResult>& matches,
                                  const std::vector<CZelTenPlayer>& players);
