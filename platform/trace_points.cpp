/*
 * Collects timed events from many threads in one preallocated array and turns them into text only
 * at a flush, so recording does no file work. A thread claims an index with an atomic increment,
 * then fills that element without a lock. The array has to exist before the enabled flag is set,
 * because recording does not check it. Flushes take turns on a mutex and share a count of entries
 * already written.
 */
#include "platform/trace_points.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>

namespace trace_points_detail {
std::atomic<bool> g_bEnabled{false};
}

namespace {

struct Entry {
    std::int64_t ns;
    std::int64_t arg;
    std::int32_t tid;
    std::int16_t cpu;
    ETracePoint point;
};

// About 32 MB: several minutes of a benchmark's presses; points past the end are dropped.
constexpr std::size_t kCapacity = std::size_t{1} << 20;

std::unique_ptr<Entry[]> g_entries;
std::atomic<std::size_t> g_nNext{0};
std::string g_path;
std::mutex g_flushMutex;
// Index of the first entry not yet in the file; used under g_flushMutex.
std::size_t g_nFlushed = 0;

// 0 means not asked yet; each thread asks the system for its id once.
thread_local std::int32_t t_tid = 0;

}  // namespace

void trace_points_detail::Record(ETracePoint point, std::int64_t arg) {
    // The counter keeps growing past kCapacity, so the flush has to clamp it.
    const std::size_t i = g_nNext.fetch_add(1, std::memory_order_relaxed);
    if (i >= kCapacity) return;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    if (t_tid == 0) t_tid = static_cast<std::int32_t>(gettid());
    g_entries[i] = Entry{static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec, arg, t_tid,
                         static_cast<std::int16_t>(sched_getcpu()), point};
}

const char* TracePointName(ETracePoint point) {
    switch (point) {
        case ETracePoint::kLineRead:
            return "line-read";
        case ETracePoint::kFrameApplied:
            return "frame-applied";
        case ETracePoint::kSaveStart:
            return "save-start";
        case ETracePoint::kSaveDurable:
            return "save-durable";
        case ETracePoint::kOutputsSignalled:
            return "outputs-signalled";
        case ETracePoint::kPassStart:
            return "pass-start";
        case ETracePoint::kPictureWritten:
            return "picture-written";
        case ETracePoint::kLineWrite:
            return "line-write";
        case ETracePoint::kShownPrepared:
            return "shown-prepared";
        case ETracePoint::kPicturePrepared:
            return "picture-prepared";
        case ETracePoint::kCommitAsked:
            return "commit-asked";
        case ETracePoint::kCommitTaken:
            return "commit-taken";
        case ETracePoint::kCount:
            break;
    }
    return "?";
}

void TraceStartFromEnvironment() {
    const char* path = std::getenv("ZELTEN_TRACE");
    // A second call must not replace the array, which would lose the recorded entries.
    if (path == nullptr || *path == '\0' || g_entries) return;
    g_path = path;
    g_entries = std::make_unique<Entry[]>(kCapacity);
    std::atexit(TraceFlush);
    trace_points_detail::g_bEnabled.store(true);
}

void TraceFlush() {
    if (!g_entries) return;
    std::lock_guard lock(g_flushMutex);
    // Entries still being written by another thread at this moment may be incomplete; the
    // benchmarks flush after the traffic has ended.
    const std::size_t n = std::min(g_nNext.load(), kCapacity);
    // With 5 entries flushed and 8 taken, this appends indices 5 to 7. While the count is 0 the
    // file is replaced.
    FILE* f = std::fopen(g_path.c_str(), g_nFlushed == 0 ? "w" : "a");
    if (f == nullptr) return;
    for (std::size_t i = g_nFlushed; i < n; ++i) {
        const Entry& e = g_entries[i];
        std::fprintf(f, "%lld %d %s %lld %d\n", static_cast<long long>(e.ns), e.tid,
                     TracePointName(e.point), static_cast<long long>(e.arg), e.cpu);
    }
    std::fclose(f);
    // A failed open returns before this, so the next flush tries the same entries again.
    g_nFlushed = n;
}
