#pragma once
// One line of the score history: a change of one court (or of the team scores) with the time,
// who made it, and each field that changed with its value before and after. The history files
// hold one such record a line as a JSON object (docs/history.md); this unit is the one place that
// writes and reads that form.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "match/display_position.h"

class CZelTenConfiguration;

struct CHistorySource {
    enum class EKind { Input, Operator };
    EKind kind = EKind::Input;
    int nInput = 0;       // Input: 1-based input number, 0 when no input serves the court
    int nController = 0;  // Input: the court's controller number
    std::string window;   // Operator: the window that made the change
    bool operator==(const CHistorySource&) const = default;
};

struct CHistoryChange {
    std::string field;  // "homeGame", "visitorSetScores[1]", "homeTeamScore", ...
    int nBefore = 0;
    int nAfter = 0;
    bool operator==(const CHistoryChange&) const = default;
};

// For test messages.
inline void PrintTo(const CHistoryChange& c, std::ostream* os) {
    *os << c.field << " " << c.nBefore << "->" << c.nAfter;
}

struct CHistoryRecord {
    std::int64_t nTimeMs = 0;  // milliseconds since 1970 (UTC)
    CHistorySource source;
    int nCourt = 0;  // display position + 1; 0 for the team scores
    std::vector<CHistoryChange> changes;
    bool operator==(const CHistoryRecord&) const = default;
};

// The fields of a court that the history follows: every court field (match/court_fields.h), in
// the order of the record's declaration, but the run state of a controller's selection and the
// flashing.
std::vector<CHistoryChange> DiffCourt(const CZelTenDsplyPosition& before,
                                      const CZelTenDsplyPosition& after);
// The value of one field of a court by its name in the history ("homeGame", "homeSetScores[1]",
// ...; marks as 0 or 1, as DiffCourt gives them); null for a name DiffCourt never gives.
std::optional<int> CourtFieldValue(const CZelTenDsplyPosition& dp, std::string_view field);
// Sets that field; false (nothing changed) for an unknown name.
bool SetCourtFieldValue(CZelTenDsplyPosition& dp, std::string_view field, int value);

std::vector<CHistoryChange> DiffTeamScores(int homeBefore, int visitorBefore, int homeAfter,
                                           int visitorAfter);

// One line, without its newline: {"time":"2026-12-18T20:31:05.123Z","source":{...},...}.
std::string EncodeHistoryRecord(const CHistoryRecord& record);
// Null for a line that is not such a record (a line cut by a kill, garbage).
std::optional<CHistoryRecord> DecodeHistoryRecord(std::string_view line);

// Every record of a history file in file order; lines that are no record (cut by a kill) are
// counted in *broken. A missing file gives no records.
std::vector<CHistoryRecord> ReadHistoryFile(const std::string& path, int* broken = nullptr);

// "History.2026-12-18.jsonl": one file a day (UTC date of the records), in the data folder.
std::string HistoryFileName(std::int64_t nTimeMs);
