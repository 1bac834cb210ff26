#pragma once
// The lines the program writes for the venue staff: each starts with a local time stamp
// ("2026-12-18 20:15:03 "), except under systemd, whose journal stamps every line itself (it
// sets JOURNAL_STREAM for a service's standard output and error).
#include <ctime>
#include <string>

// Whether lines get a time stamp of their own: not when JOURNAL_STREAM is set.
bool MessageLinesStamped();
// text, with the stamp of `now` in front when lines are stamped.
std::string MessageLine(const std::string& text, std::time_t now = std::time(nullptr));
