#pragma once
// The messages of the live feed: JSON documents (UTF-8, "schema": 1) for the topics court/<n>,
// teams, status and lines under the venue's prefix. The one place where they are written; their
// layout is described in docs/live-feed.md. Pure: snapshots in, text out.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/player.h"
#include "match/display_position.h"

class CZelTenConfiguration;

inline constexpr int kFeedSchema = 1;

// What the feed publishes of the venue, copied out of the live configuration in one go.
struct CFeedVenue {
    int nScoringSystem = 0;
    std::string strHomeTeamName, strVisitorTeamName;    // Latin-1, as stored
    std::string strHomeIndicator, strVisitorIndicator;  // Latin-1
    int nHomeTeamScore = 0;
    int nVisitorTeamScore = 0;
    std::vector<CZelTenDsplyPosition> positions;  // one per display position
    std::vector<CZelTenPlayer> players;
};

// Copies what the feed needs under the configuration's lock (a short hold: no encoding).
CFeedVenue TakeFeedVenue(const CZelTenConfiguration& live);

// One input or output line as the feed reports it.
struct CFeedLine {
    std::string strType;       // "Switch", "RTD", ...
    std::string strLine;       // "/dev/ttyUSB0 9600 8N1", empty when no port is chosen
    bool bOpen = false;        // the port was opened and runs
    bool bConnected = false;   // its line is up now
    std::string strLastError;  // what went wrong last; empty when nothing is wrong now
};

struct CFeedLines {
    std::vector<CFeedLine> inputs;
    std::vector<CFeedLine> outputs;
    bool operator==(const CFeedLines&) const = default;
};
inline bool operator==(const CFeedLine& a, const CFeedLine& b) {
    return a.strType == b.strType && a.strLine == b.strLine && a.bOpen == b.bOpen &&
           a.bConnected == b.bConnected && a.strLastError == b.strLastError;
}

// Topic names below the prefix.
std::string FeedCourtTopic(int nIndex);  // "court/1" for index 0
inline constexpr char kFeedTeamsTopic[] = "teams";
inline constexpr char kFeedStatusTopic[] = "status";
inline constexpr char kFeedLinesTopic[] = "lines";

// court/<n>: display position nIndex (0-based) of the snapshot.
std::string EncodeFeedCourt(const CFeedVenue& venue, int nIndex);
// True when the two records give the same court message (only the fields it carries).
bool SameFeedCourt(const CZelTenDsplyPosition& a, const CZelTenDsplyPosition& b);
// teams: both team names, indicators and scores.
std::string EncodeFeedTeams(const CFeedVenue& venue);
// status: "online" while the program publishes, "offline" as the broker's last will and at the
// end of a run. strStarted is the start time in UTC, "2026-12-18T20:04:18Z".
std::string EncodeFeedStatus(bool bOnline, const std::string& strVersion,
                             const std::string& strStarted);
// lines: every input and output, in list order.
std::string EncodeFeedLines(const CFeedLines& lines);

// The UTC time as the status message writes it.
std::string FeedTimeText(std::int64_t nUnixSeconds);
