#pragma once
// The driver library's diagnostic log: ZelMdp.log in the current directory, one time-stamped
// line per entry, appended while the log is on.
#include <cstdio>
#include <mutex>
#include <string>

class CMdpLog {
  public:
    static CMdpLog& Instance();
    // Starting a log that is on, or stopping one that is off, changes nothing. False when the
    // file cannot be opened.
    bool Start();
    void Stop();
    bool IsOn() const;
    // One line, prefixed with the local date and time to the millisecond. Nothing while off.
    void Write(const std::string& line);

  private:
    void WriteLocked(const std::string& line);
    mutable std::mutex m_mutex;
    std::FILE* m_pFile = nullptr;
};

inline constexpr const char* kMdpLogFileName = "ZelMdp.log";
