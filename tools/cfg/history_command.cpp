/*
 * Prints one day's score history as a table. The command reads its options, derives the file name
 * from the date, decodes the file line by line and hands the records to HistoryTable, which
 * filters by court and lays out the columns. The table goes to one stream and all messages to the
 * other, so the output can be redirected without them.
 */
#include "tools/cfg/history_command.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {
// A stored -1 stands for no value, so a change from -1 to 1 reads "- -> 1".
std::string Value(int v) { return v == -1 ? "-" : std::to_string(v); }

std::string Source(const CHistorySource& s) {
    // Operator entries name their window. For the others, input 0 is left out: controller 5 alone
    // gives "controller 5", and on input 2 it gives "input 2, controller 5".
    if (s.kind == CHistorySource::EKind::Operator) return "operator, " + s.window;
    if (s.nInput == 0) return "controller " + std::to_string(s.nController);
    return "input " + std::to_string(s.nInput) + ", controller " + std::to_string(s.nController);
}

std::string TimeOfDay(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[40];
    // Seconds come from the division and milliseconds from the remainder: 3723004 gives
    // 01:02:03.004. The result has 12 characters, which leaves two blanks in its column of 14.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms % 1000));
    return text;
}

std::string Pad(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}
}  // namespace

std::string HistoryTable(const std::vector<CHistoryRecord>& records, int nCourt) {
    std::string out = Pad("time (UTC)", 14) + Pad("source", 36) + Pad("court", 7) + "changes\n";
    for (const CHistoryRecord& r : records) {
        // A negative court lists all records, while 0 is a real filter that keeps only the team
        // scores. The heading is printed even when no record matches.
        if (nCourt >= 0 && r.nCourt != nCourt) continue;
        std::string changes;
        for (const CHistoryChange& c : r.changes)
            changes += (changes.empty() ? "" : "; ") + c.field + " " + Value(c.nBefore) + " -> " +
                       Value(c.nAfter);
        out += Pad(TimeOfDay(r.nTimeMs), 14) + Pad(Source(r.source), 36) +
               Pad(r.nCourt == 0 ? "teams" : std::to_string(r.nCourt), 7) + changes + "\n";
    }
    return out;
}

int RunHistoryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int court = -1;
    std::string date, folder = ".";
    bool folderGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that stands last has no value and falls through to the usage message at the
        // end of the chain.
        const bool hasValue = i + 1 < args.size();
        if (a == "--court" && hasValue) {
            try {
                std::size_t used = 0;
                // The index moves on before the conversion, so the error message can show args[i]
                // as the refused value. The used count catches trailing text: "3x" converts to 3
                // with one character used out of two. Numbers too large for an int also end in the
                // catch.
                court = std::stoi(args[++i], &used);
                if (used != args[i].size() || court < 0) throw std::invalid_argument("court");
            } catch (const std::exception&) {
                err << "zeltennis-cfg: --court needs a court number (1 and up, 0 for the team "
                       "scores), not '"
                    << args[i] << "'\n";
                return 2;
            }
        } else if (a == "--date" && hasValue) {
            date = args[++i];
            int y = 0, m = 0, d = 0;
            char tail = 0;
            // The extra character conversion detects text after the day: a plain date fills three
            // fields, and "2024-05-06x" fills four and is refused.
            if (std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || m < 1 ||
                m > 12 || d < 1 || d > 31) {
                err << "zeltennis-cfg: --date needs a date as YYYY-MM-DD, not '" << date << "'\n";
                return 2;
            }
        } else if (!a.empty() && a[0] != '-' && !folderGiven) {
            folder = a;
            folderGiven = true;
        } else {
            err << "zeltennis-cfg: history: unknown or incomplete option '" << a
                << "'\nusage: zeltennis-cfg history [--court N] [--date YYYY-MM-DD] [FOLDER]\n";
            return 2;
        }
    }
    using namespace std::chrono;
    const std::string name =
        date.empty()
            ? HistoryFileName(
                  duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count())
            : "History." + date + ".jsonl";
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::ifstream in(path);
    if (!in) {
        err << "zeltennis-cfg: no score history " << path.string() << "\n";
        return 1;
    }
    std::vector<CHistoryRecord> records;
    int broken = 0;
    for (std::string line; std::getline(in, line);) {
        // A line that fails to decode does not stop the listing. Empty lines are passed over
        // silently, and others are counted for the message below, with the status still 0.
        if (auto r = DecodeHistoryRecord(line))
            records.push_back(std::move(*r));
        else if (!line.empty())
            ++broken;
    }
    out << HistoryTable(records, court);
    if (broken > 0)
        err << "zeltennis-cfg: " << broken << " line(s) of " << path.string()
            << " are not history records and were left out\n";
    return 0;
}
