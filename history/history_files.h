#pragma once
// The daily history files of a data folder, for readers that need more than one day (the match
// results of a day need the days before it, for the matches under way at its start, and the
// days after it, for what a court held at its end).
#include <cstdint>
#include <filesystem>
#include <vector>

#include "history/history_record.h"

// The files History.YYYY-MM-DD.jsonl of the folder from the UTC day of nTimeMs on, oldest first.
std::vector<std::filesystem::path> HistoryFilesSince(const std::filesystem::path& folder,
                                                     std::int64_t nTimeMs);

// Every record of those files in order; lines that are no record are counted in *broken.
std::vector<CHistoryRecord> ReadHistorySince(const std::filesystem::path& folder,
                                             std::int64_t nTimeMs, int* broken = nullptr);
