#pragma once
// The threads of this process now: the entries of /proc/self/task.
#include <cstddef>
#include <filesystem>

inline std::size_t ThreadCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}
