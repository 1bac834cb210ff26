/*
 * Puts a local time stamp in front of a message, unless JOURNAL_STREAM is set and not empty or the
 * stamp cannot be formatted.
 */
#include "app/message_line.h"

#include <cstdlib>

bool MessageLinesStamped() {
    const char* journal = std::getenv("JOURNAL_STREAM");
    return journal == nullptr || *journal == '\0';
}

std::string MessageLine(const std::string& text, std::time_t now) {
    if (!MessageLinesStamped()) return text;
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    if (std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local) == 0) return text;
    return stamp + text;
}
