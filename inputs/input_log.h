#pragma once
// The day's input log: every chunk any input receives, appended raw to one file per day in the
// data folder. The log is for support and replays; the live match state always comes first:
// - an input hands its chunks to the log's own writer thread and goes back to its line at once,
//   so a slow or stalled disk (or a FIFO under the log's name) never holds up the lines; what
//   the writer cannot take in time (more than 4 MiB waiting) is left out, counted and reported
//   like a failure;
// - a day's file stops growing at a cap (64 MB: a console repeating at 9600 baud for a whole
//   day stays under it), reported once that day;
// - logging pauses while the folder's disk has less free space than a reserve (64 MB), so a
//   log never takes the room the configuration's saves need;
// - files of more than 30 days ago are removed when a new day's file begins;
// - a log that cannot be written is never silent: reported at once with the system's reason,
//   again every minute while it fails with the chunks left out, and "Input log written again."
//   when it works again. The chunk itself is still assembled and applied in every case.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/failure_report.h"
#include "platform/thread.h"

// "Input." + the local date as the locale's short date ("%x") with every '/' made '-', + ".LOG";
// in the C locale 17 December 2007 gives "Input.12-17-07.LOG".
std::string InputLogFileName(const std::tm& localDate);

inline constexpr char kInputLogWrittenAgain[] = "Input log written again.";

struct InputLogLimits {
    std::uint64_t nMaxDayBytes = 64ull * 1024 * 1024;
    std::uint64_t nReserveBytes = 64ull * 1024 * 1024;  // free space left to the saves
    int nKeepDays = 30;
    std::chrono::milliseconds repeat = std::chrono::minutes(1);  // of the "still fails" report
    // Bytes that may wait for the writer thread; a chunk beyond is left out.
    std::size_t nMaxQueuedBytes = 4 * 1024 * 1024;
};

inline constexpr char kInputLogKeepsUpAgain[] = "The input log keeps up again";
// How long closing an input waits for the chunks it logged to be written.
inline constexpr std::chrono::milliseconds kInputLogFlushAtClose{1000};

// Where the log's messages about one input's chunks go while that input runs. Ownership: made by
// the first chunk an input logs (LogInputChunk), shared with the chunks queued; the input cuts it
// off when it closes, before its configuration may go.
class InputLogSink {
  public:
    using Report = std::function<void(const std::string&)>;
    explicit InputLogSink(Report report) : m_report(std::move(report)) {}
    // Passes the message on; nothing once cut off.
    void Say(const std::string& message);
    // Returns once no message is being passed on; none is afterwards.
    void CutOff();

  private:
    std::mutex m_mutex;
    Report m_report;  // under m_mutex
};

// The log of one data folder. Ownership: one instance per folder for the whole process, made
// by InputLogOf and never destroyed (its writer thread may be stuck for good in a write that
// never returns, and is never joined); every input that logs there shares it. The file's state
// is under one lock (all inputs write the same daily file, one writer at a time), the queue to
// the writer thread under another, so that queueing never waits for the disk.
class InputLog {
  public:
    using Report = std::function<void(const std::string&)>;

    explicit InputLog(std::filesystem::path folder);
    InputLog(const InputLog&) = delete;
    InputLog& operator=(const InputLog&) = delete;

    void SetLimits(const InputLogLimits& limits);
    // Appends a chunk to the file of `now`'s local day on this thread, or leaves it out and says
    // why through report (called on this thread with one whole message, at most once per call).
    // True when the chunk is in the file. The writer thread's work.
    bool Append(const std::uint8_t* pData, std::size_t nLength, std::time_t now,
                const Report& report);
    // Hands a chunk to the writer thread, which appends it as Append does (its messages go to
    // sink), and returns at once. When more than nMaxQueuedBytes would wait, the chunk is left
    // out and counted; that is reported through sink at once, then at most every repeat while
    // chunks keep being left out, and once the writer keeps up again. Where no thread can be
    // started for the writer, the chunk is appended on this thread. Any thread.
    void Queue(const std::uint8_t* pData, std::size_t nLength, std::time_t now,
               const std::shared_ptr<InputLogSink>& sink);
    // Waits until every chunk queued before the call has been appended (or refused), at most
    // `timeout`; false when it has not (a writer that has not finished a chunk for that long is
    // stalled, and later calls do not wait for it until it finishes one).
    bool Flush(std::chrono::milliseconds timeout);
    // Chunks left out because of a failure or the free-space reserve (not the day's cap) since
    // the log last worked.
    std::uint64_t GetChunksLeftOut() const;
    // Chunks left out because the writer thread did not keep up, since it last caught up (wrote
    // a chunk with nothing waiting behind it).
    std::uint64_t GetChunksDropped() const;

  private:
    struct Queued {
        std::vector<std::uint8_t> bytes;
        std::time_t now = 0;
        std::shared_ptr<InputLogSink> sink;
    };
    void WriterThread();
    void StartDay(const std::string& name, std::time_t now);
    void RemoveOldLogs(std::time_t now);
    // true when written; otherwise *error holds why.
    bool Write(const std::filesystem::path& path, const std::uint8_t* pData, std::size_t nLength,
               std::string* error, bool* capped);

    const std::filesystem::path m_folder;
    mutable std::mutex m_mutex;
    InputLogLimits m_limits;       // under m_mutex
    std::string m_strDay;          // under m_mutex: name of the day's file
    bool m_bDayCapped = false;     // under m_mutex
    CFailureReport m_failure;      // under m_mutex
    std::uint64_t m_nLeftOut = 0;  // under m_mutex

    mutable std::mutex m_queueMutex;      // a leaf: never held while the disk is written
    std::condition_variable m_queueWake;  // for the writer: a chunk came
    std::condition_variable m_queueDone;  // for Flush: a chunk was appended or left out
    std::deque<Queued> m_queue;           // under m_queueMutex, oldest first
    std::size_t m_nQueuedBytes = 0;       // under m_queueMutex, with the chunk being written
    std::size_t m_nMaxQueuedBytes = InputLogLimits().nMaxQueuedBytes;  // m_queueMutex
    std::uint64_t m_nQueued = 0;    // under m_queueMutex: chunks queued since the start
    std::uint64_t m_nFinished = 0;  // under m_queueMutex: of those, taken and appended (or
                                    // refused by Append), in the order queued
    bool m_bStalled = false;        // under m_queueMutex: a Flush gave up on the writer
    CFailureReport m_dropReport;    // under m_queueMutex
    std::uint64_t m_nDropped = 0;   // under m_queueMutex
    CWorkerThread m_writer;         // started by the first Queue, never joined
};

// The shared log of folder (made on first use).
InputLog& InputLogOf(const std::filesystem::path& folder);
