#pragma once
// Waits of the tests that are no measure of speed (bench/ measures that):
// - FinishesWithin: a call that must complete (a close, a write that gives up, a thread that
//   ends) runs on a thread of its own and is waited for with a generous bound, so that a hang
//   fails the test instead of stopping the run.
// - StaysFalseFor: for a test that checks that something does not happen (no redraw after a
//   close, nothing posted after Close): it watches for the thing for a bounded time and fails at
//   once when it happens.
#include <chrono>
#include <functional>
#include <future>
#include <thread>

// TRUE when `work` finished within `bound`. Returns only after `work` has finished in any case
// (a test must not leave it running on objects it destroys).
inline bool FinishesWithin(std::chrono::milliseconds bound, const std::function<void()>& work) {
    std::future<void> done = std::async(std::launch::async, work);
    const bool finished = done.wait_for(bound) == std::future_status::ready;
    done.get();
    return finished;
}

// TRUE when `happened` stayed false for the whole of `span`.
inline bool StaysFalseFor(std::chrono::milliseconds span, const std::function<bool()>& happened) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        if (happened()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !happened();
}

// The bound of FinishesWithin for calls that complete at once unless they hang: generous for a
// loaded two-core machine under a sanitizer.
inline constexpr std::chrono::milliseconds kCompletesBound{30000};
