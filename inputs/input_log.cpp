#include "inputs/input_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "config/configuration.h"

std::string InputLogFileName(const std::tm& localDate) {
    char date[64] = {};
    if (std::strftime(date, sizeof date, "%x", &localDate) == 0)
        std::strftime(date, sizeof date, "%m/%d/%y", &localDate);
    std::string name = std::string("Input.") + date + ".LOG";
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

std::mutex& InputLogMutex() {
    static std::mutex mutex;
    return mutex;
}

void CZelTenPortInput::LogInput(const BYTE* pData, int nLength) {
    if (pData == nullptr || nLength <= 0) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string path = (m_logDirectory / InputLogFileName(local)).string();

    std::lock_guard lock(InputLogMutex());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // A log that cannot be written loses this chunk from the log only; the chunk is still
    // assembled and applied.
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(nLength)) {
        const ssize_t n = ::write(fd, pData + done, static_cast<std::size_t>(nLength) - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    ::close(fd);
}
