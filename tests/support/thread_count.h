#pragma once
// The threads of this process now: the entries of /proc/self/task.
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <thread>

inline std::size_t ThreadCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Runs an empty thread to its end, and waits until the system has taken it out of
// /proc/self/task too: join returns a moment before that, and a count made at once may still
// hold it. (A thread sanitizer starts a thread of its own with the first thread the process
// makes; after this, that one is there for good.)
inline void RunAThreadToItsEnd() {
    pid_t tid = 0;
    std::thread([&tid] { tid = ::gettid(); }).join();
    const std::filesystem::path entry = "/proc/self/task/" + std::to_string(tid);
    for (int i = 0; i < 5000 && std::filesystem::exists(entry); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
