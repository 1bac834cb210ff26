/*
 * Turns finished or running matches into text for other programs, as JSON or as CSV rows. Both
 * JSON encoders go through MatchJson, so a match looks the same alone and within a day's document,
 * while the CSV encoder builds its rows itself from the same time, name, winner and id helpers.
 * What is not known or does not apply becomes null in JSON and an empty field in CSV. The
 * functions keep no state between calls; the local times depend on the process's time zone.
 */
#include "history/match_result_form.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>

#include "platform/latin1.h"

namespace {
using Json = nlohmann::ordered_json;

std::string TimeText(std::int64_t ms, bool local) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    if (local)
        localtime_r(&seconds, &tm);
    else
        gmtime_r(&seconds, &tm);
    // snprintf returns the length the full text would have, even when it had to cut it, and the
    // string below is built from that length. The buffer must therefore stay well above the usual
    // 23 characters.
    char text[80];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d",
                                tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                tm.tm_sec, static_cast<int>(ms % 1000));
    std::string out(text, static_cast<std::size_t>(n));
    if (!local) return out + "Z";
    const long offset = tm.tm_gmtoff / 60;  // minutes east of UTC
    // The sign is split off so that the division and the remainder are both positive: -210 minutes
    // gives "-03:30".
    const long a = offset < 0 ? -offset : offset;
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', a / 60, a % 60);
    return out + text;
}

// Hours are not wrapped into days and the milliseconds are dropped: 5,025,000 ms is 5025 s,
// written "1:23:45".
std::string Duration(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

bool Ended(const CMatchResult& m) { return m.end != EMatchEnd::kPlaying; }

// A match already under way before the first record has no start, so an end alone is not enough.
// Callers dereference nStartMs only after this holds.
bool HasDuration(const CMatchResult& m) { return m.nStartMs && Ended(m); }

const char* WinnerText(EMatchWinner w) {
    return w == EMatchWinner::kHome ? "home" : w == EMatchWinner::kVisitor ? "visitor" : "";
}

// Null stands for an empty place (0 or -1). A number missing from the list still gives an object,
// with an empty name. The name must be UTF-8 by here, because dump() throws on invalid bytes.
Json PlayerJson(const std::vector<CZelTenPlayer>& players, int nNumber) {
    if (nNumber <= 0) return nullptr;
    return Json{{"number", nNumber}, {"name", Latin1ToUtf8(PlayerName(players, nNumber))}};
}

Json SideJson(const std::vector<CZelTenPlayer>& players, const std::array<int, 2>& numbers,
              const std::array<int, 3>& sets) {
    Json side;
    side["players"] =
        Json::array({PlayerJson(players, numbers[0]), PlayerJson(players, numbers[1])});
    Json s = Json::array();
    // -1 becomes null, so a set not played stays distinct from a set score of 0.
    for (const int v : sets) s.push_back(v == -1 ? Json(nullptr) : Json(v));
    side["sets"] = s;
    return side;
}

Json MatchJson(const CMatchResult& m, const std::vector<CZelTenPlayer>& players) {
    Json j;
    j["id"] = MatchId(m);
    j["court"] = m.nCourt;
    j["controller"] = m.nController;
    j["matchType"] = m.nMatchType == 0 ? "singles" : "doubles";
    j["home"] = SideJson(players, m.homePlayers, m.homeSets);
    j["visitor"] = SideJson(players, m.visitorPlayers, m.visitorSets);
    const char* winner = WinnerText(m.winner);
    j["winner"] = *winner ? Json(winner) : Json(nullptr);
    j["ended"] = MatchEndText(m.end);
    j["start"] = m.nStartMs ? Json(ResultTimeUtc(*m.nStartMs)) : Json(nullptr);
    j["startLocal"] = m.nStartMs ? Json(ResultTimeLocal(*m.nStartMs)) : Json(nullptr);
    // While a match is being played nLastMs is just its latest change, so it is not given out as
    // an end.
    j["end"] = Ended(m) ? Json(ResultTimeUtc(m.nLastMs)) : Json(nullptr);
    j["endLocal"] = Ended(m) ? Json(ResultTimeLocal(m.nLastMs)) : Json(nullptr);
    j["durationSeconds"] = HasDuration(m) ? Json((m.nLastMs - *m.nStartMs) / 1000) : Json(nullptr);
    return j;
}

// RFC 4180: quotes around the field, a quote inside doubled.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string Number(int v, bool blank) { return blank ? std::string() : std::to_string(v); }
}  // namespace

std::string ResultTimeUtc(std::int64_t nTimeMs) { return TimeText(nTimeMs, false); }
std::string ResultTimeLocal(std::int64_t nTimeMs) { return TimeText(nTimeMs, true); }

// Built on nFirstMs because nStartMs can be null. It is 0 while no record has touched the match,
// and the id then carries the first moment of 1970.
std::string MatchId(const CMatchResult& m) {
    return std::to_string(m.nCourt) + "-" + ResultTimeUtc(m.nFirstMs);
}

std::string PlayerName(const std::vector<CZelTenPlayer>& players, int nNumber) {
    for (const CZelTenPlayer& p : players)
        if (p.GetNumber() == nNumber) return p.GetName();
    return {};
}

std::string EncodeMatchResult(const CMatchResult& m, const std::vector<CZelTenPlayer>& players) {
    return MatchJson(m, players).dump();
}

std::string EncodeMatchResults(const std::string& strLocalDate,
                               const std::vector<CMatchResult>& matches,
                               const std::vector<CZelTenPlayer>& players) {
    Json doc;
    doc["schema"] = 1;
    doc["date"] = strLocalDate;
    // Made an array explicitly so that a day without matches is written as [] and not as null.
    Json list = Json::array();
    for (const CMatchResult& m : matches) list.push_back(MatchJson(m, players));
    doc["matches"] = list;
    return doc.dump();
}

std::string EncodeMatchResultsCsv(const std::vector<CMatchResult>& matches,
                                  const std::vector<CZelTenPlayer>& players) {
    std::string out = "\xEF\xBB\xBF";
    // The column names must stay in step with the order of the push_back calls below: 26 of each.
    out +=
        "date,court,controller,match type,"
        "home player 1,home player 1 name,home player 2,home player 2 name,"
        "visitor player 1,visitor player 1 name,visitor player 2,visitor player 2 name,"
        "home set 1,visitor set 1,home set 2,visitor set 2,home set 3,visitor set 3,"
        "winner,ended,start (UTC),end (UTC),start (local),end (local),duration,id\r\n";
    for (const CMatchResult& m : matches) {
        std::vector<std::string> f;
        // The day comes from the last record, the same rule as MatchesOfDay, so a match played
        // past midnight is dated by the later day.
        f.push_back(Quoted(LocalDate(m.nLastMs)));
        f.push_back(std::to_string(m.nCourt));
        f.push_back(std::to_string(m.nController));
        f.push_back(Quoted(m.nMatchType == 0 ? "singles" : "doubles"));
        for (const auto* side : {&m.homePlayers, &m.visitorPlayers})
            for (const int p : *side) {
                f.push_back(Number(p, p <= 0));
                f.push_back(p <= 0 ? std::string() : Quoted(Latin1ToUtf8(PlayerName(players, p))));
            }
        // Home and visitor alternate set by set: 6-4, 3-6 and no third set gives 6,4,3,6 and two
        // empty fields.
        for (std::size_t s = 0; s < 3; ++s) {
            f.push_back(Number(m.homeSets[s], m.homeSets[s] == -1));
            f.push_back(Number(m.visitorSets[s], m.visitorSets[s] == -1));
        }
        f.push_back(*WinnerText(m.winner) ? Quoted(WinnerText(m.winner)) : std::string());
        f.push_back(Quoted(MatchEndText(m.end)));
        f.push_back(m.nStartMs ? Quoted(ResultTimeUtc(*m.nStartMs)) : std::string());
        f.push_back(Ended(m) ? Quoted(ResultTimeUtc(m.nLastMs)) : std::string());
        f.push_back(m.nStartMs ? Quoted(ResultTimeLocal(*m.nStartMs)) : std::string());
        f.push_back(Ended(m) ? Quoted(ResultTimeLocal(m.nLastMs)) : std::string());
        f.push_back(HasDuration(m) ? Quoted(Duration(m.nLastMs - *m.nStartMs)) : std::string());
        f.push_back(Quoted(MatchId(m)));
        std::string line;
        for (std::size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
        out += line + "\r\n";
    }
    return out;
}
