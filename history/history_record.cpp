/*
 * Turns differences between two court states into records, and records into single lines of JSON
 * and back. A change is held as field name, old value and new value; encoding splits the list into
 * a "before" and an "after" object with the same keys, and decoding joins them again, refusing the
 * whole line if a part is missing or of the wrong kind. Line times and file names are both worked
 * out in UTC, so the day in a file name follows the same calendar as the records.
 */
#include "history/history_record.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "match/court_fields.h"

namespace {
using json = nlohmann::ordered_json;

// Equal values add nothing, so an empty list means no change; HistoryLog::Compare writes no record
// for it.
void Diff(std::vector<CHistoryChange>& out, const std::string& field, int before, int after) {
    if (before != after) out.push_back({field, before, after});
}

std::tm UtcOf(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    return tm;
}

// The milliseconds are cut off by UtcOf and added back here: 1500 gives 1970-01-01T00:00:01.500Z.
std::string TimeText(std::int64_t ms) {
    const std::tm tm = UtcOf(ms);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms % 1000));
    return text;
}

// A whole number in the range of int; null for anything else (1.5, 1e99, 3000000000, "3"): a
// line holding one is no record (converting it would be undefined).
std::optional<int> WholeNumber(const json& v) {
    // Unsigned comes first because is_number_integer is also true for unsigned values. Read as
    // signed, 18446744073709551615 would turn into -1 and pass the range test below.
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return static_cast<int>(u);
    } else if (v.is_number_integer()) {
        const std::int64_t i = v.get<std::int64_t>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
            return static_cast<int>(i);
    }
    return std::nullopt;
}

// Throws instead of returning null so that DecodeHistoryRecord can use it inside expressions; its
// handler there turns the throw into "no record".
int Whole(const json& v) {
    const std::optional<int> n = WholeNumber(v);
    if (!n) throw std::out_of_range("not a whole number");
    return *n;
}

std::optional<std::int64_t> ParseTime(const std::string& text) {
    std::tm tm{};
    int millis = 0;
    char zone = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c", &tm.tm_year, &tm.tm_mon,
                    &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &millis, &zone) != 8 ||
        zone != 'Z')
        return std::nullopt;
    // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // timegm reads the fields as UTC; mktime would shift them by the machine's time zone.
    const std::time_t seconds = timegm(&tm);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<std::int64_t>(seconds) * 1000 + millis;
}
}  // namespace

namespace {
// The history follows every court field but the run state; a mark is 0 or 1 there.
bool Followed(ECourtField field) { return !IsRunStateField(field); }
// Marks are compared as 0 or 1, so a raw mark going from 1 to 2 is no change.
int HistoryValue(const CZelTenDsplyPosition& dp, ECourtField field) {
    const int v = GetCourtField(dp, field);
    return (CourtFieldFlags(field) & kFieldMark) ? (v != 0 ? 1 : 0) : v;
}
}  // namespace

std::vector<CHistoryChange> DiffCourt(const CZelTenDsplyPosition& a,
                                      const CZelTenDsplyPosition& b) {
    std::vector<CHistoryChange> out;
    for (int i = 0; i < kNumCourtFields; ++i) {
        const auto field = static_cast<ECourtField>(i);
        if (Followed(field))
            Diff(out, CourtFieldName(field), HistoryValue(a, field), HistoryValue(b, field));
    }
    return out;
}

// Null tells an unknown or unfollowed name apart from a field whose value is 0.
std::optional<int> CourtFieldValue(const CZelTenDsplyPosition& dp, std::string_view name) {
    ECourtField field;
    if (!CourtFieldByName(name, &field) || !Followed(field)) return std::nullopt;
    return HistoryValue(dp, field);
}

// A refused name leaves the court untouched.
bool SetCourtFieldValue(CZelTenDsplyPosition& dp, std::string_view name, int v) {
    ECourtField field;
    if (!CourtFieldByName(name, &field) || !Followed(field)) return false;
    SetCourtField(dp, field, v);
    return true;
}

std::vector<CHistoryChange> DiffTeamScores(int homeBefore, int visitorBefore, int homeAfter,
                                           int visitorAfter) {
    std::vector<CHistoryChange> out;
    Diff(out, "homeTeamScore", homeBefore, homeAfter);
    Diff(out, "visitorTeamScore", visitorBefore, visitorAfter);
    return out;
}

std::string EncodeHistoryRecord(const CHistoryRecord& r) {
    json source;
    if (r.source.kind == CHistorySource::EKind::Input) {
        source = {
            {"kind", "input"}, {"input", r.source.nInput}, {"controller", r.source.nController}};
    } else {
        // Window names are the program's own ASCII texts.
        source = {{"kind", "operator"}, {"window", r.source.window}};
    }
    // Both start as objects because a default json value is null, which the decoder would refuse
    // for a record without changes.
    json before = json::object(), after = json::object();
    for (const CHistoryChange& c : r.changes) {
        before[c.field] = c.nBefore;
        after[c.field] = c.nAfter;
    }
    json line = {{"time", TimeText(r.nTimeMs)}, {"source", source}};
    // Court 0 stands for the team scores, which belong to no court; it is written as null and read
    // back as 0.
    line["court"] = r.nCourt == 0 ? json(nullptr) : json(r.nCourt);
    line["before"] = before;
    line["after"] = after;
    // Without an indent dump puts everything on one line and escapes newlines inside strings,
    // which keeps one record per line for ReadHistoryFile.
    return line.dump();
}

std::optional<CHistoryRecord> DecodeHistoryRecord(std::string_view text) {
    // With false as the third argument a syntax error gives a discarded value instead of an
    // exception.
    const json line = json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) return std::nullopt;
    try {
        CHistoryRecord r;
        const auto time = ParseTime(line.at("time").get<std::string>());
        if (!time) return std::nullopt;
        r.nTimeMs = *time;
        const json& source = line.at("source");
        const std::string kind = source.at("kind").get<std::string>();
        if (kind == "input") {
            r.source.kind = CHistorySource::EKind::Input;
            r.source.nInput = Whole(source.at("input"));
            r.source.nController = Whole(source.at("controller"));
        } else if (kind == "operator") {
            r.source.kind = CHistorySource::EKind::Operator;
            r.source.window = source.at("window").get<std::string>();
        } else {
            return std::nullopt;
        }
        r.nCourt = line.at("court").is_null() ? 0 : Whole(line.at("court"));
        const json& before = line.at("before");
        const json& after = line.at("after");
        // Equal sizes, together with the lookup of each "before" key in "after", prove that both
        // hold the same fields. With keys a, b against a, c the sizes match, but at("b") throws
        // and the line is refused.
        if (!before.is_object() || !after.is_object() || before.size() != after.size())
            return std::nullopt;
        for (const auto& [field, value] : before.items())
            r.changes.push_back({field, Whole(value), Whole(after.at(field))});
        return r;
    } catch (const json::exception&) {
        // Missing keys and wrong types end here. The library's own out_of_range derives from
        // json::exception, not from std::out_of_range, so the throw of Whole needs the second
        // handler.
        return std::nullopt;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

// The zero-padded date gives names of equal length that sort by day, which HistoryFilesSince
// depends on: 86400000 gives History.1970-01-02.jsonl.
std::string HistoryFileName(std::int64_t nTimeMs) {
    const std::tm tm = UtcOf(nTimeMs);
    char name[80];
    std::snprintf(name, sizeof name, "History.%04d-%02d-%02d.jsonl", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday);
    return name;
}

// A file that cannot be opened gives an empty list and leaves the counter as it was. A line that
// does not decode is skipped and the reading goes on; empty lines are not counted as broken.
std::vector<CHistoryRecord> ReadHistoryFile(const std::string& path, int* broken) {
    std::vector<CHistoryRecord> records;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (auto r = DecodeHistoryRecord(line))
            records.push_back(std::move(*r));
        else if (broken && !line.empty())
            ++*broken;
    }
    return records;
}
