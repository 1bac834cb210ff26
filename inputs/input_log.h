#pragma once
// The day's input log: every chunk any input receives, appended raw to one file per day in the
// data folder. The log is for support and replays; the live match state always comes first:
// - a day's file stops growing at a cap (64 MB: a console repeating at 9600 baud for a whole
//   day stays under it), reported once that day;
// - logging pauses while the folder's disk has less free space than a reserve (64 MB), so a
//   log never takes the room the configuration's saves need;
// - files of more than 30 days ago are removed when a new day's file begins;
// - a log that cannot be written is never silent: reported at once with the system's reason,
//   again every minute while it fails with the chunks left out, and "Input log written again."
//   when it works again. The chunk itself is still assembled and applied in every case.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "platform/failure_report.h"

// "Input." + the local date as the locale's short date ("%x") with every '/' made '-', + ".LOG";
// in the C locale 17 December 2007 gives "Input.12-17-07.LOG".
std::string InputLogFileName(const std::tm& localDate);

inline constexpr char kInputLogWrittenAgain[] = "Input log written again.";

struct CZelTenInputLogLimits {
    std::uint64_t nMaxDayBytes = 64ull * 1024 * 1024;
    std::uint64_t nReserveBytes = 64ull * 1024 * 1024;  // free space left to the saves
    int nKeepDays = 30;
    std::chrono::milliseconds repeat = std::chrono::minutes(1);  // of the "still fails" report
};

// The log of one data folder. Ownership: one instance per folder for the whole process, made
// by InputLogOf and never destroyed; every input that logs there shares it, and all its state
// is under its own lock (all inputs write the same daily file, one writer at a time).
class CZelTenInputLog {
  public:
    using Report = std::function<void(const std::string&)>;

    explicit CZelTenInputLog(std::filesystem::path folder);
    CZelTenInputLog(const CZelTenInputLog&) = delete;
    CZelTenInputLog& operator=(const CZelTenInputLog&) = delete;

    void SetLimits(const CZelTenInputLogLimits& limits);
    // Appends a chunk to the file of `now`'s local day, or leaves it out and says why through
    // report (called on this thread with one whole message, at most once per call).
    void Append(const std::uint8_t* pData, std::size_t nLength, std::time_t now,
                const Report& report);
    // Chunks left out because of a failure or the free-space reserve (not the day's cap) since
    // the log last worked.
    std::uint64_t GetChunksLeftOut() const;

  private:
    void StartDay(const std::string& name, std::time_t now);
    void RemoveOldLogs(std::time_t now);
    // true when written; otherwise *error holds why.
    bool Write(const std::filesystem::path& path, const std::uint8_t* pData, std::size_t nLength,
               std::string* error, bool* capped);

    const std::filesystem::path m_folder;
    mutable std::mutex m_mutex;
    CZelTenInputLogLimits m_limits;  // under m_mutex
    std::string m_strDay;            // under m_mutex: name of the day's file
    bool m_bDayCapped = false;       // under m_mutex
    CFailureReport m_failure;        // under m_mutex
    std::uint64_t m_nLeftOut = 0;    // under m_mutex
};

// The shared log of folder (made on first use).
CZelTenInputLog& InputLogOf(const std::filesystem::path& folder);
