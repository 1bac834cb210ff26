// Fuzz target of the score history's line decoder and the match rules: any bytes, cut into
// lines, through DecodeHistoryRecord, then every record through the match tracker (forgetting old
// matches now and then, as a long run does), and the matches into their JSON and CSV forms. A
// match on a court the configuration cannot have, a winner on a match that did not end with its
// winner mark, or JSON that does not parse is a failure.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "history/match_result_form.h"
#include "history/match_results.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<CHistoryRecord> records;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (auto r = DecodeHistoryRecord(text.substr(start, end - start))) records.push_back(*r);
        start = end + 1;
    }
    CMatchTracker tracker(CourtsBefore(records, {}));
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (const std::size_t m : tracker.Apply(records[i]))
            if (m >= tracker.Results().size()) std::abort();
        if (i % 7 == 6) tracker.Forget(records[i].nTimeMs);
    }
    const std::vector<CZelTenPlayer> players{CZelTenPlayer(1, "A\xE9"), CZelTenPlayer(2, "\"")};
    for (const std::vector<CMatchResult>& matches : {tracker.Results(), DeriveMatches(records)}) {
        for (const CMatchResult& m : matches) {
            if (m.nCourt < 1 || m.nCourt > kMaxDsplyPositions) std::abort();
            if (m.winner != EMatchWinner::kNone && m.end != EMatchEnd::kWinner) std::abort();
        }
        if (!nlohmann::json::accept(EncodeMatchResults("2026-12-18", matches, players)))
            std::abort();
        EncodeMatchResultsCsv(matches, players);
    }
    return 0;
}
