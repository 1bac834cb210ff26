#include "lines/line_loop.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/thread.h"

namespace {

thread_local bool t_bOnLoop = false;

}  // namespace

class LineLoop::Thread : public QThread {
  public:
    explicit Thread(LineLoop& loop) : m_loop(loop) {}
    int Loop() { return exec(); }

  protected:
    void run() override { m_loop.RunThread(*this); }

  private:
    LineLoop& m_loop;
};

LineLoop& LineLoop::Instance() {
    static LineLoop* const pLoop = new LineLoop;
    return *pLoop;
}

bool LineLoop::OnLoopThread() { return t_bOnLoop; }

bool LineLoop::Acquire(std::string* pError) {
    std::lock_guard life(m_lifeMutex);
    if (m_nShares > 0) {
        ++m_nShares;
        return true;
    }
    if (t_bOnLoop) {
        // The last line closed from the thread itself, which now ends: it cannot wait for itself.
        if (pError) *pError = "no line can be opened on the line thread while it ends";
        return false;
    }
    if (m_pThread) {
        // Ended on the thread itself by the last Release: wait for it to be gone.
        m_pThread->wait();
        std::lock_guard lock(m_mutex);  // after the thread's last step (RunThread)
        m_pThread.reset();
    }
    if (m_wakeFd < 0) {
        m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (m_wakeFd < 0) {
            if (pError) *pError = std::string("no free file descriptor: ") + std::strerror(errno);
            return false;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_bReady = false;
    }
    auto thread = std::make_unique<Thread>(*this);
    thread->setObjectName(QStringLiteral("zel-lines"));
    thread->setStackSize(static_cast<uint>(EngineThreadStack()));
    thread->start();
    // Qt reports a thread the system refused only as a warning: the thread neither runs nor
    // has finished.
    if (!thread->isRunning() && !thread->isFinished()) {
        if (pError) *pError = "no thread could be started for the line";
        return false;
    }
    {
        std::unique_lock lock(m_mutex);
        m_cvReady.wait(lock, [this] { return m_bReady; });
    }
    m_pThread = std::move(thread);
    m_nShares = 1;
    return true;
}

void LineLoop::Release() {
    std::lock_guard life(m_lifeMutex);
    if (m_nShares == 0 || --m_nShares > 0) return;
    // Asked on the thread itself, after every task posted so far (the last line's closing).
    Post([] { QThread::currentThread()->exit(0); });
    if (t_bOnLoop) return;
    m_pThread->wait();
    std::lock_guard lock(m_mutex);  // after the thread's last step (RunThread)
    m_pThread.reset();
}

void LineLoop::Post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (m_bWakePending) return;
        m_bWakePending = true;
    }
    const std::uint64_t one = 1;
    // Cannot fail short of a counter at its maximum, which a pending wake-up never lets happen.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void LineLoop::Run(const std::function<void()>& task) {
    if (t_bOnLoop) {
        task();
        return;
    }
    // Told under the lock: once the caller sees it, the loop no longer touches these.
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    Post([&] {
        task();
        std::lock_guard lock(mutex);
        done = true;
        cv.notify_all();
    });
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return done; });
}

void LineLoop::RunThread(Thread& thread) {
    // Every run ends by taking the task lock, which the owner takes again after QThread::wait():
    // the end of the thread is then plain to the thread sanitizer, which cannot see Qt's wait.
    struct EndUnderLock {
        std::mutex& m;
        ~EndUnderLock() { std::lock_guard lock(m); }
    } endUnderLock{m_mutex};
    pthread_setname_np(pthread_self(), "zel-lines");
    t_bOnLoop = true;
    {
        QSocketNotifier wake(static_cast<qintptr>(m_wakeFd), QSocketNotifier::Read);
        QObject::connect(&wake, &QSocketNotifier::activated, &wake, [this] { Drain(); });
        {
            std::lock_guard lock(m_mutex);
            m_bReady = true;
        }
        m_cvReady.notify_all();
        thread.Loop();
    }
    t_bOnLoop = false;
}

void LineLoop::Drain() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_mutex);
            if (m_tasks.empty()) {
                m_bWakePending = false;
                return;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}
