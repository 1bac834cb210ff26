#pragma once
// Events for stopping and waking worker threads. An auto-reset event wakes one wait and clears
// itself; a manual-reset event stays set until ResetEvent. WaitForAny waits on several events at
// once, with or without a time-out, and consumes the auto-reset event that ended the wait.
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <vector>

class CEvent {
  public:
    explicit CEvent(bool bManualReset = false, bool bInitiallySet = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    ~CEvent();

    void SetEvent();
    void ResetEvent();
    // Waits until the event is set or the time-out passes; true when it was set.
    bool Wait(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // Tests without waiting (and consumes an auto-reset event that is set).
    // Never sleeps: the state is read under the event's own lock only.
    bool TryWait();

    // Index of the event that ended the wait, or -1 when the time-out passed first. The lowest
    // index wins when several are set.
    static int WaitForAny(std::initializer_list<CEvent*> events,
                          std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    static int WaitForAny(const std::vector<CEvent*>& events,
                          std::optional<std::chrono::milliseconds> timeout = std::nullopt);

  private:
    struct Waiter {
        std::mutex mutex;
        std::condition_variable cv;
        bool woken = false;
    };
    bool TakeOrRegister(Waiter* waiter);
    void Unregister(Waiter* waiter);

    std::mutex m_mutex;
    bool m_bManualReset;
    bool m_bSet;
    std::vector<Waiter*> m_waiters;
};
