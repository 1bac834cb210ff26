#pragma once
// The day's input log: every chunk any input receives, appended raw to one file per day.
#include <ctime>
#include <mutex>
#include <string>

// "Input." + the local date as the locale's short date ("%x") with every '/' made '-', + ".LOG";
// in the C locale 17 December 2007 gives "Input.12-17-07.LOG".
std::string InputLogFileName(const std::tm& localDate);

// All inputs write the same file; one writer at a time, so no chunk is left out because another
// input was writing.
std::mutex& InputLogMutex();
