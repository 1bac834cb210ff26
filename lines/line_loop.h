#pragma once
// The one I/O thread of every open line: a Qt event loop ("zel-lines") that owns the serial
// devices and TCP sockets of all open PortLinks, their timers and their context objects. It
// starts with the first line that opens and ends when the last one closes, so that nothing of it
// runs past the QCoreApplication; the next open starts it again.
//
// Work is handed to the thread through a queue of its own under a std::mutex, with an eventfd
// that wakes the loop: no Qt queued call carries data between threads, so every hand-off is
// plain to the thread sanitizer. Whatever runs on the thread delays every line: tasks, and the
// calls the lines make from it (receivers, status sinks, line listeners), must return quickly.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class LineLoop {
  public:
    // The process's one loop (never destroyed: its thread has ended by the time the last line
    // closed).
    static LineLoop& Instance();

    LineLoop(const LineLoop&) = delete;
    LineLoop& operator=(const LineLoop&) = delete;

    // Takes a share in the thread, starting it for the first share. False, with the reason in
    // *pError, when the system refuses the thread or its wake-up descriptor.
    bool Acquire(std::string* pError);
    // Gives a share back; the last one ends the thread and waits for it, unless called on the
    // thread itself (then it ends once the task under way has returned, and the next Acquire
    // waits for that).
    void Release();

    // Runs `task` on the thread, after every task posted before it. Only while a share is held.
    void Post(std::function<void()> task);
    // Runs `task` on the thread and returns once it has returned; inline when called on the
    // thread itself.
    void Run(const std::function<void()>& task);
    // True on the loop's own thread.
    static bool OnLoopThread();

  private:
    class Thread;
    LineLoop() = default;
    void RunThread(Thread& thread);  // the thread's body
    void Drain();                    // runs the tasks waiting, on the thread

    // Start and end of the thread, and the shares; never held while a task runs.
    std::mutex m_lifeMutex;
    int m_nShares = 0;
    std::unique_ptr<Thread> m_pThread;  // owned; running while m_nShares > 0
    int m_wakeFd = -1;                  // eventfd, made once and kept for the process

    // The tasks, and the thread's start-up.
    std::mutex m_mutex;
    std::condition_variable m_cvReady;
    std::deque<std::function<void()>> m_tasks;
    bool m_bWakePending = false;  // the eventfd was written and the loop has not drained yet
    bool m_bReady = false;        // the thread listens to the eventfd
};
