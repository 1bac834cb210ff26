#pragma once
// Helpers of the port tests and bench/port_bench: collecting what a port posts, waiting for a
// condition, and the CPU time the process has used (port_bench measures with it that nothing
// spins while a line is gone).
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "platform/message_queue.h"
#include "platform/win_types.h"

// Takes WM_QXCOMM_RECEIVED messages until `count` bytes arrived or the time-out passed.
inline std::vector<std::uint8_t> CollectReceived(CThreadMessageQueue& q, std::size_t count,
                                                 std::chrono::milliseconds timeout,
                                                 std::size_t* pChunks = nullptr) {
    std::vector<std::uint8_t> out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        auto m = q.Take();
        if (!m) {
            q.Arrival().Wait(std::chrono::milliseconds(50));
            continue;
        }
        if (m->message != WM_QXCOMM_RECEIVED || !m->block) continue;
        if (m->wParam != m->block->size()) return {};  // a malformed message fails the caller
        out.insert(out.end(), m->block->begin(), m->block->end());
        if (pChunks) ++*pChunks;
    }
    return out;
}

inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// User plus system CPU time of the whole process, in seconds.
inline double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline std::vector<std::uint8_t> RandomBytes(std::mt19937& rng, std::size_t n) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(byte(rng));
    return v;
}
