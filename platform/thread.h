#pragma once
// The engine's own threads (input readers, output workers, the I/O threads of the ports): small
// stacks, and a thread the system cannot create is a result to report, never an exception or an
// abort. Ownership: a CWorkerThread owns its thread; it is joined by Join or by the destructor,
// so the body must end once the owner asks it to (every body watches a stop event).
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// The stack of every engine thread. The deepest path (a court message that saves the file)
// needs well under 64 KiB; the default of 8 MiB per thread only reserves address space.
// Sanitizer builds need several times more stack for the same code.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t kEngineThreadStackDefault = 2 * 1024 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr std::size_t kEngineThreadStackDefault = 2 * 1024 * 1024;
#else
inline constexpr std::size_t kEngineThreadStackDefault = 256 * 1024;
#endif
#else
inline constexpr std::size_t kEngineThreadStackDefault = 256 * 1024;
#endif

// The stack size the next threads get; a diagnostic setting (tests make creation fail with an
// impossible size). Thread-safe.
std::size_t EngineThreadStack();
void SetEngineThreadStack(std::size_t nBytes);

// Names the calling thread (at most 15 characters, as the system shows it in its thread lists)
// and raises its priority above the window's, for the threads on the way from a court message to
// the scoreboards. Best effort: where the system refuses a higher priority (no privilege), the
// thread keeps the normal one.
void NameAndRaiseThisThread(const char* name);

// Called right after waking a thread that waits for this one's work: lets it run at once when
// the system has queued it on this thread's own processor, where it would otherwise wait until
// this thread sleeps. The scheduler does that whenever the other processors look busy to it, as
// idle processors of a virtual machine do once the host has taken them off its own; on the way
// of a press that wait cost a tenth of a millisecond. Returns at once when nothing else waits
// to run here.
void LetTheWokenThreadRun();

// Whether the system lets this process start nThreads more threads at once: starts them, lets
// them end and joins them. Empty when it does; else how many it allowed and the system's reason
// ("only 1 of 10 threads could be started: Resource temporarily unavailable").
std::string CheckThreadsAvailable(int nThreads);

class CWorkerThread {
  public:
    CWorkerThread() = default;
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Starts the body on a new thread with the engine's stack size. False, with the system's
    // reason in *pError ("no thread could be started: Resource temporarily unavailable"), when
    // the system refuses; nothing runs then. Starting a thread that runs is refused as well.
    bool Start(std::function<void()> body, std::string* pError = nullptr);
    bool Joinable() const { return m_bStarted; }
    void Join();

  private:
    pthread_t m_handle{};
    bool m_bStarted = false;
};
