/*
 * Copies the live venue into a CFeedVenue under the configuration's lock, then turns that copy
 * into the JSON text of each topic without holding it. A court message is put together from small
 * helpers that map unset numbers to null and give both sides the same shape. Stored Latin-1 names
 * pass through Latin1ToUtf8 first, because dump() throws on bytes that are not valid UTF-8. The
 * ordered JSON type keeps the keys in the order in which they are assigned here.
 */
#include "feed/feed_messages.h"

#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>

#include "config/configuration.h"
#include "outputs/rtd_text.h"
#include "platform/latin1.h"

using Json = nlohmann::ordered_json;

// One hold of the lock spans all the getters, so names, scores and positions belong to the same
// moment as long as writers take the same lock.
CFeedVenue TakeFeedVenue(const CZelTenConfiguration& live) {
    CFeedVenue v;
    std::lock_guard<std::recursive_mutex> lock(live.GetLock());
    v.nScoringSystem = live.GetScoringSystem();
    v.strHomeTeamName = live.GetHomeTeamName();
    v.strVisitorTeamName = live.GetVisitorTeamName();
    v.strHomeIndicator = live.GetHomeIndicator();
    v.strVisitorIndicator = live.GetVisitorIndicator();
    v.nHomeTeamScore = live.GetHomeTeamScore();
    v.nVisitorTeamScore = live.GetVisitorTeamScore();
    const int positions = live.GetNumDsplyPositions();
    // A negative count would turn into a huge size_t and make reserve throw; clamped to 0 it gives
    // an empty list, as the loop below then does not run either.
    v.positions.reserve(static_cast<std::size_t>(std::max(positions, 0)));
    for (int i = 0; i < positions; ++i) v.positions.push_back(live.GetDsplyPosition(i));
    const int players = live.GetNumPlayers();
    v.players.reserve(static_cast<std::size_t>(std::max(players, 0)));
    for (int i = 0; i < players; ++i) v.players.push_back(live.GetPlayer(i));
    return v;
}

std::string FeedCourtTopic(int nIndex) { return "court/" + std::to_string(nIndex + 1); }

namespace {
const char* ScoringText(int nScoringSystem) {
    // The scoring rules treat every value other than 0 and 1 as Collegiate.
    if (nScoringSystem == kScoringStandard) return "standard";
    if (nScoringSystem == kScoringNoAd) return "no-ad";
    return "collegiate";
}

Json Player(const CFeedVenue& venue, int nNumber) {
    // 0 and -1 both mean nobody; a number missing from the list shows as an empty name.
    if (nNumber <= 0) return nullptr;
    std::string name;
    // The first player in the list with this number wins if the number occurs twice.
    for (const CZelTenPlayer& p : venue.players) {
        if (p.GetNumber() == nNumber) {
            name = p.GetName();
            break;
        }
    }
    Json j;
    j["number"] = nNumber;
    j["name"] = Latin1ToUtf8(name);
    return j;
}

// Only -1 becomes null; a score of 0 stays the number 0, so readers can tell the two apart.
Json SetScore(int nScore) { return nScore == -1 ? Json(nullptr) : Json(nScore); }

// Strips spaces only, no other white space. For " 5" both searches give index 1, so the length is
// 1 - 1 + 1 = 1 and the result is "5"; a text of spaces alone gives an empty string.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Builds the object for one side. Its arrays have a fixed length whatever the record holds: two
// players and three sets, with null where an entry is missing.
Json Side(const CFeedVenue& venue, const std::vector<std::int32_t>& players, int nGameCode,
          const std::string& shown, const std::vector<std::int32_t>& sets, bool bServe,
          bool bWinner) {
    Json side;
    side["players"] = Json::array({Player(venue, players.size() > 0 ? players[0] : 0),
                                   Player(venue, players.size() > 1 ? players[1] : 0)});
    // A braced list of pairs that begin with a string becomes a JSON object here, not an array.
    side["game"] = {{"shown", shown}, {"code", nGameCode}};
    Json s = Json::array();
    // Two stored sets of 6 and 4 give [6, 4, null]; a fourth stored set would be left out.
    for (std::size_t i = 0; i < 3; ++i) s.push_back(SetScore(i < sets.size() ? sets[i] : -1));
    side["sets"] = s;
    side["serve"] = bServe;
    side["winner"] = bWinner;
    return side;
}
}  // namespace

// nIndex must be a position of this snapshot: at() throws std::out_of_range otherwise. The game
// field is cut in two by place, so with "40 5" home shows "40" and the visitor "5".
std::string EncodeFeedCourt(const CFeedVenue& venue, int nIndex) {
    const CZelTenDsplyPosition& dp = venue.positions.at(static_cast<std::size_t>(nIndex));
    // The game score exactly as the boards show it: home in the first two characters.
    const std::string field = RtdGameField(dp.GetHomeGame(), dp.GetVisitorGame());
    // Serve as the boards mark it: home wins when both marks were set by hand.
    const bool homeServes = dp.GetHomeServe() != 0;
    const bool visitorServes = !homeServes && dp.GetVisitorServe() != 0;
    Json j;
    j["schema"] = kFeedSchema;
    j["position"] = nIndex + 1;
    j["controller"] = dp.GetController();
    j["enabled"] = dp.GetEnabled() != 0;
    j["matchType"] = dp.GetMatchType() == 0 ? "singles" : "doubles";
    j["scoring"] = ScoringText(venue.nScoringSystem);
    // The stored set counts from 0 and the message from 1, like the position above.
    j["currentSet"] = dp.GetCurrentSet() + 1;
    j["tieBreak"] = dp.IsTieBreak() != 0;
    j["home"] = Side(venue, dp.GetHomePlayers(), dp.GetHomeGame(), Trim(field.substr(0, 2)),
                     dp.GetHomeSetScores(), homeServes, dp.GetHomeWinner() != 0);
    j["visitor"] =
        Side(venue, dp.GetVisitorPlayers(), dp.GetVisitorGame(), Trim(field.substr(2, 2)),
             dp.GetVisitorSetScores(), visitorServes, dp.GetVisitorWinner() != 0);
    return j.dump();
}

bool SameFeedCourt(const CZelTenDsplyPosition& a, const CZelTenDsplyPosition& b) {
    return a.GetController() == b.GetController() && a.GetEnabled() == b.GetEnabled() &&
           a.GetMatchType() == b.GetMatchType() && a.GetHomeGame() == b.GetHomeGame() &&
           a.GetVisitorGame() == b.GetVisitorGame() && a.GetHomeServe() == b.GetHomeServe() &&
           a.GetVisitorServe() == b.GetVisitorServe() && a.GetHomeWinner() == b.GetHomeWinner() &&
           a.GetVisitorWinner() == b.GetVisitorWinner() &&
           a.GetHomePlayers() == b.GetHomePlayers() &&
           a.GetVisitorPlayers() == b.GetVisitorPlayers() &&
           a.GetHomeSetScores() == b.GetHomeSetScores() &&
           a.GetVisitorSetScores() == b.GetVisitorSetScores();
}

std::string EncodeFeedTeams(const CFeedVenue& venue) {
    Json j;
    j["schema"] = kFeedSchema;
    j["home"] = {{"name", Latin1ToUtf8(venue.strHomeTeamName)},
                 {"indicator", Latin1ToUtf8(venue.strHomeIndicator)},
                 {"score", venue.nHomeTeamScore}};
    j["visitor"] = {{"name", Latin1ToUtf8(venue.strVisitorTeamName)},
                    {"indicator", Latin1ToUtf8(venue.strVisitorIndicator)},
                    {"score", venue.nVisitorTeamScore}};
    return j.dump();
}

// Both texts go in unconverted, so they must already be valid UTF-8 or dump() throws.
std::string EncodeFeedStatus(bool bOnline, const std::string& strVersion,
                             const std::string& strStarted) {
    Json j;
    j["schema"] = kFeedSchema;
    j["state"] = bOnline ? "online" : "offline";
    j["program"] = "ZelTennis";
    j["version"] = strVersion;
    j["started"] = strStarted;
    return j.dump();
}

namespace {
// A line's number is its place in the list, counted from 1, so it shifts when an earlier line is
// removed. Empty texts become null.
Json Lines(const std::vector<CFeedLine>& lines) {
    Json a = Json::array();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CFeedLine& l = lines[i];
        Json j;
        j["number"] = static_cast<int>(i) + 1;
        j["type"] = l.strType;
        j["line"] = l.strLine.empty() ? Json(nullptr) : Json(Latin1ToUtf8(l.strLine));
        j["open"] = l.bOpen;
        j["connected"] = l.bConnected;
        j["lastError"] =
            l.strLastError.empty() ? Json(nullptr) : Json(Latin1ToUtf8(l.strLastError));
        a.push_back(j);
    }
    return a;
}
}  // namespace

std::string EncodeFeedLines(const CFeedLines& lines) {
    Json j;
    j["schema"] = kFeedSchema;
    j["inputs"] = Lines(lines.inputs);
    j["outputs"] = Lines(lines.outputs);
    return j.dump();
}

// gmtime_r fills the caller's own struct, so threads do not share a result. 0 gives
// "1970-01-01T00:00:00Z", 20 characters plus the terminator in a buffer of 32.
std::string FeedTimeText(std::int64_t nUnixSeconds) {
    const std::time_t t = static_cast<std::time_t>(nUnixSeconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}
