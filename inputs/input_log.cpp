/*
 * Logs received input to one file a day, normally on a writer thread so that the receiving line
 * does not wait for the disk. LogInputChunk passes each chunk to the log of its folder; Queue
 * copies it, WriterThread takes the copies in order, and Append checks day, free space and size
 * before writing. Queue state and file state have separate mutexes, so queueing goes on during a
 * slow write. Messages return through each input's sink, which EndInputLog cuts off after a
 * bounded wait for the queue.
 */
#include "inputs/input_log.h"

#include "inputs/input_types.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "config/configuration.h"
#include "config/safe_file.h"

std::string InputLogFileName(const std::tm& localDate) {
    char date[64] = {};
    // A result of 0 means the locale's date did not fit or was empty, and the buffer cannot be
    // relied on; the fixed form replaces it.
    if (std::strftime(date, sizeof date, "%x", &localDate) == 0)
        std::strftime(date, sizeof date, "%m/%d/%y", &localDate);
    std::string name = std::string("Input.") + date + ".LOG";
    // A slash left in the date would be taken as a folder separator when the name is joined to the
    // folder.
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

InputLog& InputLogOf(const std::filesystem::path& folder) {
    static std::mutex mutex;
    // Never destroyed: a writer thread stuck in a write that never returns must not hold up the
    // end of the process (a destroyed log would join it).
    static auto* const logs = new std::map<std::filesystem::path, std::unique_ptr<InputLog>>;
    std::lock_guard<std::mutex> lock(mutex);
    // Spellings such as a/./b and a/b get the same key, so they share one log and one writer
    // thread.
    const std::filesystem::path key = folder.lexically_normal();
    std::unique_ptr<InputLog>& log = (*logs)[key];
    if (!log) log = std::make_unique<InputLog>(key);
    return *log;
}

void InputLogSink::Say(const std::string& message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_report) m_report(message);
}

// Say runs the callback under the same mutex, so this waits for a report in progress, and once it
// returns the callback is not called again. The callback itself must therefore not call Say or
// CutOff on its own sink.
void InputLogSink::CutOff() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report = nullptr;
}

namespace {
std::string Megabytes(std::uint64_t bytes) {
    if (bytes < 1024 * 1024) return std::to_string(bytes) + " bytes";
    // Adding half a megabyte rounds to the nearest: 1.5 MB shows as 2 MB, 1.4 MB as 1 MB.
    return std::to_string((bytes + 512 * 1024) / (1024 * 1024)) + " MB";
}
}  // namespace

InputLog::InputLog(std::filesystem::path folder) : m_folder(std::move(folder)) {}

void InputLog::SetLimits(const InputLogLimits& limits) {
    {
        // The two mutexes are taken in turn, not nested, so for a moment a chunk can meet the new
        // file limits with the old queue limit.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_limits = limits;
        m_failure.SetRepeat(limits.repeat);
    }
    std::lock_guard<std::mutex> queue(m_queueMutex);
    m_nMaxQueuedBytes = limits.nMaxQueuedBytes;
    m_dropReport.SetRepeat(limits.repeat);
}

std::uint64_t InputLog::GetChunksDropped() const {
    std::lock_guard<std::mutex> queue(m_queueMutex);
    return m_nDropped;
}

void InputLog::Queue(const std::uint8_t* pData, std::size_t nLength, std::time_t now,
                     const std::shared_ptr<InputLogSink>& sink) {
    if (pData == nullptr || nLength == 0) return;
    const auto say = [&sink](const std::string& m) {
        if (sink) sink->Say(m);
    };
    bool writeHere = false;
    std::string message;
    {
        std::lock_guard<std::mutex> queue(m_queueMutex);
        if (!m_writer.Joinable() && !m_writer.Start([this] {
                pthread_setname_np(pthread_self(), "zel-input-log");
                WriterThread();
            })) {
            // No thread to spare (a process limit): this chunk is written here, and the next
            // one tries again.
            writeHere = true;
        } else if (m_nQueuedBytes > 0 && m_nQueuedBytes + nLength > m_nMaxQueuedBytes) {
            ++m_nDropped;  // never queued, so no Flush waits for it
            switch (m_dropReport.Failed(CFailureReport::Clock::now())) {
                case CFailureReport::Say::kStarted:
                    message = "The input log in " + m_folder.string() +
                              " cannot keep up: writing it waits (a slow or stalled disk, or "
                              "something other than a file under its name). Received input is "
                              "left out of the log until it catches up (the scores are not "
                              "affected).";
                    break;
                case CFailureReport::Say::kStill:
                    message = "The input log still cannot keep up: " + std::to_string(m_nDropped) +
                              " chunks of input left out.";
                    break;
                default:
                    break;
            }
        } else {
            m_queue.push_back(Queued{std::vector<std::uint8_t>(pData, pData + nLength), now, sink});
            // The count includes the chunk being written, as WriterThread subtracts it only
            // afterwards. With a limit of 100, 80 waiting bytes turn away a chunk of 30, but a
            // count of 0 admits even one of 150, which could otherwise never be logged.
            m_nQueuedBytes += nLength;
            ++m_nQueued;
            m_queueWake.notify_one();
        }
    }
    // Told and written outside the queue's lock: the sink takes locks of its own, and the
    // writer thread queues on.
    if (!message.empty()) say(message);
    if (writeHere) Append(pData, nLength, now, say);
}

// Waits for the chunks queued before the call; later ones do not move the target. True means they
// were dealt with, not that each reached the file. After one timeout m_bStalled makes further
// calls fail at once, so closing several inputs on a stalled disk does not cost a full timeout
// each.
bool InputLog::Flush(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> queue(m_queueMutex);
    const std::uint64_t target = m_nQueued;
    if (m_nFinished >= target) return true;
    if (m_bStalled) return false;
    if (m_queueDone.wait_for(queue, timeout, [&] { return m_nFinished >= target; })) return true;
    m_bStalled = true;
    return false;
}

void InputLog::WriterThread() {
    std::unique_lock<std::mutex> queue(m_queueMutex);
    for (;;) {
        m_queueWake.wait(queue, [this] { return !m_queue.empty(); });
        Queued chunk = std::move(m_queue.front());
        m_queue.pop_front();
        queue.unlock();
        // The chunk shares ownership of its sink, so the sink outlives an input that has closed
        // meanwhile; after CutOff its Say does nothing.
        const std::shared_ptr<InputLogSink>& sink = chunk.sink;
        const bool written = Append(chunk.bytes.data(), chunk.bytes.size(), chunk.now,
                                    [&sink](const std::string& m) {
                                        if (sink) sink->Say(m);
                                    });
        queue.lock();
        m_nQueuedBytes -= chunk.bytes.size();
        ++m_nFinished;
        // A failed write clears this too: the disk answered, so waiting in Flush makes sense
        // again.
        m_bStalled = false;
        std::string message;
        // Caught up only once nothing waits any more: under a load it cannot keep up with, the
        // writer still writes between the chunks it leaves out.
        if (written && m_queue.empty() && m_dropReport.Succeeded() == CFailureReport::Say::kEnded) {
            message = std::string(kInputLogKeepsUpAgain) + "; " + std::to_string(m_nDropped) +
                      (m_nDropped == 1 ? " chunk" : " chunks") +
                      " of input were left out of it while it could not.";
            // Reset after the message has used it, so the next stall counts from zero.
            m_nDropped = 0;
        }
        m_queueDone.notify_all();
        if (!message.empty() && sink) {
            // Said without the queue's lock: the sink may take locks of its own.
            queue.unlock();
            sink->Say(message);
            queue.lock();
        }
    }
}

std::uint64_t InputLog::GetChunksLeftOut() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nLeftOut;
}

bool InputLog::Append(const std::uint8_t* pData, std::size_t nLength, std::time_t now,
                      const Report& report) {
    if (pData == nullptr || nLength == 0) return false;
    std::tm local{};
    localtime_r(&now, &local);
    // The chunk's own time picks the file, so one received just before midnight and written after
    // it still goes to the old day.
    const std::string name = InputLogFileName(local);
    const std::filesystem::path path = m_folder / name;
    std::string message;
    bool written = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (name != m_strDay) StartDay(name, now);
        if (m_bDayCapped) return false;  // said once already today

        std::string error;
        bool capped = false;
        struct statvfs fs {};
        // Free space is blocks times block size: 1000 blocks of 4096 bytes are 4,096,000 bytes. If
        // statvfs fails, the write is tried anyway and reports its own error.
        if (::statvfs(m_folder.c_str(), &fs) == 0 &&
            static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize < m_limits.nReserveBytes) {
            error = "only " + Megabytes(static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize) +
                    " free on the disk of " + m_folder.string() + ", kept for saving the scores";
        } else if (Write(path, pData, nLength, &error, &capped)) {
            written = true;
            if (m_failure.Succeeded() == CFailureReport::Say::kEnded)
                message = kInputLogWrittenAgain;
            m_nLeftOut = 0;
        } else if (capped) {
            // Stays set until StartDay, so a later, smaller chunk that would still fit is not
            // appended after a gap. The error text stays empty, so reaching the limit is not
            // counted as a write failure.
            m_bDayCapped = true;
            message = "The input log " + path.string() + " has reached its limit of " +
                      Megabytes(m_limits.nMaxDayBytes) +
                      "; the rest of today's input is not logged (the scores are not affected).";
        }
        if (!error.empty()) {
            ++m_nLeftOut;
            switch (m_failure.Failed(CFailureReport::Clock::now())) {
                case CFailureReport::Say::kStarted:
                    message = "The input log " + path.string() + " cannot be written: " + error +
                              ". Received input is left out of the log until it can be written "
                              "again (the scores are not affected).";
                    break;
                case CFailureReport::Say::kStill:
                    message = "The input log still cannot be written (" + error +
                              "): " + std::to_string(m_nLeftOut) + " chunks of input left out.";
                    break;
                default:
                    break;
            }
        }
    }
    // Reported after m_mutex is released, so a slow callback does not block SetLimits or
    // GetChunksLeftOut.
    if (!message.empty() && report) report(message);
    return written;
}

void InputLog::StartDay(const std::string& name, std::time_t now) {
    // Set before the clean-up, which compares names with it to spare the new day's file. The
    // caller holds m_mutex.
    m_strDay = name;
    m_bDayCapped = false;
    RemoveOldLogs(now);
}

void InputLog::RemoveOldLogs(std::time_t now) {
    // By the time of their last write: the names hold the locale's short date, which need not
    // say the year or the order of day and month.
    const std::time_t oldest = now - static_cast<std::time_t>(m_limits.nKeepDays) * 24 * 60 * 60;
    std::error_code ec;
    std::filesystem::directory_iterator it(m_folder, ec);
    // An error in listing the folder ends the clean-up quietly; what is left waits for the next
    // change of day.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (!file.starts_with("Input.") || !file.ends_with(".LOG") || file == m_strDay) continue;
        struct stat st {};
        // lstat does not follow links, so a symbolic link or a folder with a matching name is left
        // alone.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // With 7 days to keep, a file goes once its last write is more than 604,800 seconds before
        // the chunk's time; exactly that age still stays.
        if (st.st_mtime < oldest) ::unlink(it->path().c_str());
    }
}

bool InputLog::Write(const std::filesystem::path& path, const std::uint8_t* pData,
                     std::size_t nLength, std::string* error, bool* capped) {
    // Opened anew for each chunk, so a file deleted or renamed during the day is simply created
    // again by the next one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Saved at once, because the calls that follow may change errno.
        const int err = errno;
        *error = std::strerror(err);
        if (err == EACCES)
            if (const std::string right = DescribeMissingRight(m_folder, true); !right.empty())
                *error += "; " + right;
        return false;
    }
    struct stat st {};
    // A file may fill up exactly: with a limit of 1000 and 900 bytes present, a chunk of 100 is
    // written and one of 101 sets capped. Such a chunk is refused whole, not split.
    if (::fstat(fd, &st) == 0 &&
        static_cast<std::uint64_t>(st.st_size) + nLength > m_limits.nMaxDayBytes) {
        ::close(fd);
        *capped = true;
        return false;
    }
    std::size_t done = 0;
    while (done < nLength) {
        const ssize_t n = ::write(fd, pData + done, nLength - done);
        if (n > 0) {
            // write may take only part of the bytes; the loop goes on from there.
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            *error = n < 0 ? std::strerror(errno) : "nothing written";
            // A part of the chunk is in the file; cut it off again, so a replay never meets half
            // a chunk glued to the next one.
            if (done > 0) [[maybe_unused]]
                const int cut = ::ftruncate(fd, st.st_size);
            ::close(fd);
            return false;
        }
    }
    // close can report a write error that write did not, so the chunk counts as written only after
    // it succeeds.
    if (::close(fd) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    return true;
}

void LogInputChunk(InputLogPlace& place, std::span<const BYTE> chunk) {
    if (chunk.empty()) return;
    // One sink serves all chunks of this input until EndInputLog. It holds a plain pointer to the
    // configuration, which must stay valid until CutOff has returned.
    if (!place.pSink) {
        CZelTenConfiguration* config = place.pConfig;
        place.pSink = std::make_shared<InputLogSink>([config](const std::string& message) {
            if (config) config->ReportError(message);
        });
    }
    // On the line's I/O thread: handed to the log's writer, never waiting for the disk.
    InputLogOf(place.folder).Queue(chunk.data(), chunk.size(), std::time(nullptr), place.pSink);
}

void EndInputLog(InputLogPlace& place) {
    if (!place.pSink) return;
    // What this input logged is written before a close returns, unless the log's disk stalls:
    // that never holds up a stop for long.
    InputLogOf(place.folder).Flush(kInputLogFlushAtClose);
    // Cut off only after the flush, so that messages about the last chunks still arrive. Chunks
    // left waiting after a timeout stay queued, but their messages are dropped.
    place.pSink->CutOff();
    place.pSink.reset();
}
