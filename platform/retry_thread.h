#pragma once
// A thread that repeats an attempt at a fixed interval while it is needed: started by Arm (the
// first call creates the thread), idle again once the attempt says it is done. Used to save the
// newest state again after a failed save without waiting for the next court message.
//
// Ownership: owned by the object whose attempt it runs; that owner calls Stop (or destroys it)
// before anything the attempt uses goes away.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CRetryThread {
  public:
    // attempt returns true while further attempts are needed. It runs on the retry thread only.
    explicit CRetryThread(std::function<bool()> attempt);
    ~CRetryThread();
    CRetryThread(const CRetryThread&) = delete;
    CRetryThread& operator=(const CRetryThread&) = delete;

    // The next attempt comes one interval from now, then one every interval until an attempt
    // returns false. Arming while armed keeps the running schedule.
    void Arm();
    void SetInterval(std::chrono::milliseconds interval);
    // Ends the thread; no attempt runs after this returns. Arm does nothing afterwards.
    void Stop();

  private:
    void Run();

    std::function<bool()> m_attempt;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::milliseconds m_interval{2000};  // under m_mutex
    bool m_bArmed = false;                       // under m_mutex
    unsigned long m_nArms = 0;                   // under m_mutex: calls of Arm so far
    bool m_bStopping = false;                    // under m_mutex
    std::thread m_thread;                        // started under m_mutex
};
