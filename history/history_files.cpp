/*
 * Picks the day files by comparing names as text and joins their records into one list in file
 * order. Selection is by whole UTC day, so records earlier on the first day than the given time
 * come back too.
 */
#include "history/history_files.h"

#include <algorithm>
#include <system_error>

std::vector<std::filesystem::path> HistoryFilesSince(const std::filesystem::path& folder,
                                                     std::int64_t nTimeMs) {
    // The name of the first wanted day serves as the lower bound: for nTimeMs 0 it is
    // History.1970-01-01.jsonl, and a name that sorts before it is skipped.
    const std::string first = HistoryFileName(nTimeMs);
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // Only the program's own names: "History." + a date + ".jsonl", dates sorting as names.
        if (name.size() != first.size() || name.rfind("History.", 0) != 0 ||
            name.compare(name.size() - 6, 6, ".jsonl") != 0 || name < first)
            continue;
        if (entry.is_regular_file(error)) files.push_back(entry.path());
    }
    // A directory is listed in no particular order; ReadHistorySince relies on this sort to return
    // older days first.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<CHistoryRecord> ReadHistorySince(const std::filesystem::path& folder,
                                             std::int64_t nTimeMs, int* broken) {
    std::vector<CHistoryRecord> records;
    for (const std::filesystem::path& file : HistoryFilesSince(folder, nTimeMs)) {
        // The same counter goes through every file and is only added to, so the caller sets it to
        // zero beforehand.
        std::vector<CHistoryRecord> day = ReadHistoryFile(file.string(), broken);
        records.insert(records.end(), std::make_move_iterator(day.begin()),
                       std::make_move_iterator(day.end()));
    }
    return records;
}
