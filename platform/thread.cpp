/*
 * Starts and joins pthreads whose creation can fail with a reason instead of an exception. Start
 * hands the body to the new thread through a heap object that RunBody takes over, using the stack
 * size held in one atomic shared by the process. CheckThreadsAvailable goes through the same Start
 * and Join, so it tries threads with the stack size then in force.
 */
#include "platform/thread.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
std::atomic<std::size_t> g_nStack{kEngineThreadStackDefault};

void* RunBody(void* p) {
    // From here the new thread owns the body; it is freed, with what it captured, before the
    // thread ends and a Join returns.
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(p));
    (*body)();
    return nullptr;
}
}  // namespace

void NameAndRaiseThisThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
    // On Linux the nice value belongs to the calling thread.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10);
}

void LetTheWokenThreadRun() { sched_yield(); }

std::size_t EngineThreadStack() { return g_nStack.load(); }
void SetEngineThreadStack(std::size_t nBytes) { g_nStack.store(nBytes); }

CWorkerThread::~CWorkerThread() { Join(); }

bool CWorkerThread::Start(std::function<void()> body, std::string* pError) {
    // The flag stays set after the body has returned, so even a finished thread must be joined
    // before another Start is accepted.
    if (m_bStarted) {
        if (pError) *pError = "the thread runs already";
        return false;
    }
    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc == 0) {
        rc = pthread_attr_setstacksize(&attr, EngineThreadStack());
        auto* pBody = new std::function<void()>(std::move(body));
        pthread_t handle{};
        if (rc == 0) rc = pthread_create(&handle, &attr, &RunBody, pBody);
        pthread_attr_destroy(&attr);
        if (rc == 0) {
            m_handle = handle;
            m_bStarted = true;
            return true;
        }
        // RunBody never ran, so the body still belongs to this call.
        delete pBody;
    }
    if (pError) *pError = std::string("no thread could be started: ") + std::strerror(rc);
    return false;
}

void CWorkerThread::Join() {
    if (!m_bStarted) return;
    pthread_join(m_handle, nullptr);
    m_bStarted = false;
}

std::string CheckThreadsAvailable(int nThreads) {
    // All at once, as the venue holds them: each waits until the last has been tried.
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::vector<std::unique_ptr<CWorkerThread>> threads;
    std::string error;
    for (int i = 0; i < nThreads && error.empty(); ++i) {
        auto thread = std::make_unique<CWorkerThread>();
        if (!thread->Start(
                [&] {
                    std::unique_lock lock(mutex);
                    cv.wait(lock, [&] { return release; });
                },
                &error))
            break;
        threads.push_back(std::move(thread));
    }
    {
        // Set under the mutex, so no thread can check release, find it false and miss the wake
        // before it waits.
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    // The bodies use mutex, cv and release by reference, so all must end before these locals go.
    for (auto& thread : threads) thread->Join();
    if (error.empty()) return {};
    // "no thread could be started: <reason>" -> the reason alone.
    const std::size_t colon = error.find(": ");
    const std::string reason = colon == std::string::npos ? error : error.substr(colon + 2);
    // A refused thread never enters the list: if the fourth of 10 fails, the size is 3 and the
    // text begins "only 3 of 10".
    return "only " + std::to_string(threads.size()) + " of " + std::to_string(nThreads) +
           " threads could be started: " + reason;
}
