/*
 * Prints the matches of one local day, worked out from a data folder's score history, as a table,
 * CSV or JSON. RunResultsCommand reads the options, settles the day, loads the history records and
 * then the courts and players, has the matches derived, and filters them by court before a
 * formatter writes them. ResultsTable builds the terminal form from small helpers that each turn
 * one value into the text of a cell. Results go to out and messages to err, so the output can be
 * piped. The exit status is 0 for success, 1 for no history or a failed write, 2 for bad
 * arguments.
 */
#include "tools/cfg/results_command.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "config/config_file.h"
#include "config/configuration.h"
#include "config/safe_file.h"
#include "history/history_files.h"
#include "history/match_result_form.h"
#include "platform/latin1.h"

namespace {
constexpr std::int64_t kDayMs = 24 * 60 * 60 * 1000;

const char kUsageLine[] =
    "usage: zeltennis-cfg results [--date YYYY-MM-DD] [--court N] [--format table|csv|json] "
    "[FOLDER]\n";

// Pads to a width in characters (UTF-8: continuation bytes take no room).
std::string Pad(std::string s, std::size_t width) {
    // Counts characters, not bytes: "José" is 5 bytes but 4 characters, so a width of 7 adds 3
    // spaces. Text at or over the width comes back unchanged, neither cut nor followed by a space.
    std::size_t shown = 0;
    for (const char c : s) shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (shown < width) s.append(width - shown, ' ');
    return s;
}

// Local time of day without the date, so a match that ran past midnight shows an end smaller than
// its start.
std::string Clock(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// Hours do not wrap at 24 and parts of a second are cut: 3725900 ms gives 3725 s, shown as
// 1:02:05.
std::string Duration(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

// Numbers of 0 or below are skipped as empty places. A player without a name shows as, say,
// "player 12", so the table stays usable when no configuration could be read.
std::string Side(const std::array<int, 2>& numbers, const std::vector<CZelTenPlayer>& players) {
    std::string text;
    for (const int p : numbers) {
        if (p <= 0) continue;
        std::string name = Latin1ToUtf8(PlayerName(players, p));
        if (name.empty()) name = "player " + std::to_string(p);
        text += (text.empty() ? "" : " / ") + name;
    }
    return text.empty() ? "-" : text;
}

std::string Sets(const CMatchResult& m) {
    std::string text;
    for (std::size_t s = 0; s < 3; ++s) {
        // A set is left out only when both sides are -1: home 6, 7, -1 against visitor 4, -1, -1
        // reads "6-4 7-_".
        if (m.homeSets[s] == -1 && m.visitorSets[s] == -1) continue;
        auto part = [](int v) { return v == -1 ? std::string("_") : std::to_string(v); };
        text += (text.empty() ? "" : " ") + part(m.homeSets[s]) + "-" + part(m.visitorSets[s]);
    }
    return text.empty() ? "-" : text;
}

int Bad(std::ostream& err, const std::string& problem) {
    err << "zeltennis-cfg: " << problem << "\n" << kUsageLine;
    return 2;
}

// The courts and the players of the folder's configuration file; empty when it cannot be read
// (the results then lack the names, and a field no record changed reads as on a cleared court).
bool ReadVenue(const std::filesystem::path& file, std::vector<CZelTenDsplyPosition>& courts,
               std::vector<CZelTenPlayer>& players) {
    // The vectors are filled only once the file has been both read and decoded, so a false return
    // leaves them as they were.
    const WholeFile read = ReadWholeFile(file, kMaxConfigFileBytes);
    if (read.status != WholeFileStatus::kRead) return false;
    CZelTenConfiguration config;
    if (DecodeConfigurationFile(read.bytes, config).status != ConfigDecodeStatus::kLoaded)
        return false;
    for (int i = 0; i < config.GetNumDsplyPositions(); ++i)
        courts.push_back(config.GetDsplyPosition(i));
    for (int i = 0; i < config.GetNumPlayers(); ++i) players.push_back(config.GetPlayer(i));
    return true;
}
}  // namespace

std::string ResultsTable(const std::vector<CMatchResult>& matches,
                         const std::vector<CZelTenPlayer>& players) {
    std::string out = Pad("court", 7) + Pad("start", 10) + Pad("end", 10) + Pad("duration", 10) +
                      Pad("home", 28) + Pad("sets", 14) + Pad("visitor", 28) + Pad("winner", 9) +
                      "ended\n";
    for (const CMatchResult& m : matches) {
        const bool ended = m.end != EMatchEnd::kPlaying;
        const char* winner = m.winner == EMatchWinner::kHome      ? "home"
                             : m.winner == EMatchWinner::kVisitor ? "visitor"
                                                                  : "-";
        // nLastMs counts as the end only once the match is over, and a duration needs a known
        // start as well; otherwise the cell is a dash.
        out += Pad(std::to_string(m.nCourt), 7) + Pad(m.nStartMs ? Clock(*m.nStartMs) : "?", 10) +
               Pad(ended ? Clock(m.nLastMs) : "-", 10) +
               Pad(ended && m.nStartMs ? Duration(m.nLastMs - *m.nStartMs) : "-", 10) +
               Pad(Side(m.homePlayers, players), 28) + Pad(Sets(m), 14) +
               Pad(Side(m.visitorPlayers, players), 28) + Pad(winner, 9) + MatchEndText(m.end) +
               "\n";
    }
    return out;
}

int RunResultsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      std::int64_t nNowMs) {
    int court = 0;
    std::string date, format = "table", folder = ".";
    bool folderGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that comes last, without its value, falls through to the final branch and is
        // refused there, as are a second folder and an empty argument.
        const bool hasValue = i + 1 < args.size();
        if (a == "--court" && hasValue) {
            try {
                std::size_t used = 0;
                court = std::stoi(args[++i], &used);
                // stoi stops at the first character it cannot use: "3x" gives 3 with used at 1 of
                // 2, so the length test refuses it. By then i already points at the value, which
                // is what the message quotes.
                if (used != args[i].size() || court < 1) throw std::invalid_argument("court");
            } catch (const std::exception&) {
                return Bad(err, "--court needs a court number (1 and up), not '" + args[i] + "'");
            }
        } else if (a == "--date" && hasValue) {
            date = args[++i];
            if (!LocalDayStart(date))
                return Bad(err, "--date needs a date as YYYY-MM-DD, not '" + date + "'");
        } else if (a == "--format" && hasValue) {
            format = args[++i];
            if (format != "table" && format != "csv" && format != "json")
                return Bad(err, "--format is table, csv or json, not '" + format + "'");
        } else if (!a.empty() && a[0] != '-' && !folderGiven) {
            folder = a;
            folderGiven = true;
        } else {
            return Bad(err, "results: unknown or incomplete option '" + a + "'");
        }
    }
    if (nNowMs == 0)
        nNowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    if (date.empty()) date = LocalDate(nNowMs);
    const std::int64_t dayStart = *LocalDayStart(date);
    // The two days before hold the matches under way at the day's start; the days after it tell
    // what a court held at its end.
    const std::int64_t from = dayStart - 2 * kDayMs;
    if (HistoryFilesSince(folder, from).empty()) {
        // The substr skips the 8 characters of "History." and takes the 10 of the date.
        err << "zeltennis-cfg: no score history in " << folder << " for " << date
            << " (no History.*.jsonl from " << HistoryFileName(from).substr(8, 10) << " on)\n";
        return 1;
    }
    int broken = 0;
    const std::vector<CHistoryRecord> records = ReadHistorySince(folder, from, &broken);
    std::vector<CZelTenDsplyPosition> courts;
    std::vector<CZelTenPlayer> players;
    const std::filesystem::path config = std::filesystem::path(folder) / kConfigFileName;
    if (!ReadVenue(config, courts, players))
        err << "zeltennis-cfg: " << config.string()
            << " cannot be read: the results are without the players' names\n";
    std::vector<CMatchResult> matches;
    // The court filter comes after the derivation, which therefore works on the records of all
    // courts; 0 keeps every match.
    for (CMatchResult& m : MatchesOfDay(DeriveMatches(records, courts), date))
        if (court == 0 || m.nCourt == court) matches.push_back(std::move(m));
    if (format == "json")
        out << EncodeMatchResults(date, matches, players) << "\n";
    else if (format == "csv")
        out << EncodeMatchResultsCsv(matches, players);
    else
        out << ResultsTable(matches, players);
    if (broken > 0)
        err << "zeltennis-cfg: " << broken
            << " line(s) of the history files are not history records and were left out\n";
    // Only a failed output stream changes the status here; skipped history lines and an unreadable
    // configuration are just reported.
    return out.good() ? 0 : 1;
}
