/*
 * Appends time-stamped lines to one process-wide log, where the open file pointer doubles as the
 * on/off state. Starting, stopping, querying and writing all take the same mutex, so a line cannot
 * reach a file that another thread is closing.
 */
#include "devices/mdp_log.h"

#include <chrono>
#include <ctime>

namespace {
std::string TimeStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char buf[40];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    // Continues at the terminator strftime left, padding to three digits: 7 ms becomes ".007".
    std::snprintf(buf + n, sizeof buf - n, ".%03d", static_cast<int>(millis));
    return buf;
}
}  // namespace

CMdpLog& CMdpLog::Instance() {
    static CMdpLog log;
    return log;
}

bool CMdpLog::Start() {
    std::lock_guard lock(m_mutex);
    if (m_pFile) return true;
    m_pFile = std::fopen(kMdpLogFileName, "a");
    if (!m_pFile) return false;
    // Not Write: the mutex is already held here and is not recursive.
    WriteLocked("log started");
    return true;
}

void CMdpLog::Stop() {
    std::lock_guard lock(m_mutex);
    if (!m_pFile) return;
    WriteLocked("log stopped");
    std::fclose(m_pFile);
    m_pFile = nullptr;
}

bool CMdpLog::IsOn() const {
    std::lock_guard lock(m_mutex);
    return m_pFile != nullptr;
}

void CMdpLog::Write(const std::string& line) {
    std::lock_guard lock(m_mutex);
    WriteLocked(line);
}

void CMdpLog::WriteLocked(const std::string& line) {
    if (!m_pFile) return;
    std::fprintf(m_pFile, "%s %s\n", TimeStamp().c_str(), line.c_str());
    // Flushed per entry, so lines already written survive a crash of the program.
    std::fflush(m_pFile);
}
