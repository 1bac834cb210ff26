#pragma once
// The match results on the live feed (docs/live-feed.md): the retained `results` topic holds the
// day's finished matches, and `results/ended` carries one message, not retained, for each match
// as it ends. Their match objects are those of zeltennis-cfg results (history/match_result_form.h).
// Pure: matches in, text out.
#include <string>
#include <vector>

#include "config/player.h"
#include "history/match_results.h"

inline constexpr char kFeedResultsTopic[] = "results";
inline constexpr char kFeedMatchEndedTopic[] = "results/ended";

// results: {"schema":1,"date":"2026-12-18","matches":[...]}, the matches of `day` that have
// ended, in the order they began.
std::string EncodeFeedResults(const std::string& strLocalDate, const std::vector<CMatchResult>& day,
                              const std::vector<CZelTenPlayer>& players);
// results/ended: {"schema":1,"id":...}, the match object with the schema in front.
std::string EncodeFeedMatchEnded(const CMatchResult& match,
                                 const std::vector<CZelTenPlayer>& players);
