/*
 * Turns match results into the JSON texts of the two results topics, leaving the match objects
 * themselves to the history encoders.
 */
#include "feed/feed_results.h"

#include "history/match_result_form.h"

std::string EncodeFeedResults(const std::string& strLocalDate, const std::vector<CMatchResult>& day,
                              const std::vector<CZelTenPlayer>& players) {
    std::vector<CMatchResult> finished;
    for (const CMatchResult& m : day)
        if (m.end != EMatchEnd::kPlaying) finished.push_back(m);
    return EncodeMatchResults(strLocalDate, finished, players);
}

// substr(1) drops the encoder's opening brace, so {"id":7} becomes {"schema":1,"id":7}.
std::string EncodeFeedMatchEnded(const CMatchResult& match,
                                 const std::vector<CZelTenPlayer>& players) {
    // The match object is never empty: "{" then its first key.
    return "{\"schema\":1," + EncodeMatchResult(match, players).substr(1);
}
