#pragma once
// Trace points on the path of a court message, for the benchmarks that split a press's latency
// (bench/trace_press.py). Off unless the environment names a file in ZELTEN_TRACE when the
// program starts: then each point records the time (CLOCK_MONOTONIC, the clock the benchmarks
// read), the thread and one number into a fixed buffer, and the buffer is written to that file
// when the program ends (TraceFlush). When off, a point costs one relaxed atomic load.
//
// The file: one line per point, "<ns> <tid> <name> <arg> <cpu>", in the order the points were
// taken (cpu: the processor the thread ran on, -1 when the system did not say).
#include <atomic>
#include <cstdint>

enum class ETracePoint : std::uint8_t {
    kLineRead,          // bytes read from an input line (arg: how many)
    kFrameApplied,      // a frame changed the live state (arg: the input's frames so far)
    kSaveStart,         // a save's disk work begins (arg: the requests it covers)
    kSaveDurable,       // the file and its folder are flushed (arg: the requests it covers)
    kOutputsSignalled,  // a flash was signalled to the outputs (arg: the display position)
    kPassStart,         // an output pass begins (arg: 1 in a flash phase)
    kPictureWritten,    // an output handed a picture to its line (arg: bytes)
    kLineWrite,         // bytes written to a line's device (arg: how many)
    kShownPrepared,     // a snapshot being saved was decoded ahead for the boards (arg: covers)
    kPicturePrepared,   // an output drew its flash picture of a save still running (arg: covers)
    kCommitAsked,       // an input asked for the commit of a batch (arg: its messages)
    kCommitTaken,       // the commit thread took the batches asked for (arg: their messages)
    kCount
};

namespace trace_points_detail {
extern std::atomic<bool> g_bEnabled;
void Record(ETracePoint point, std::int64_t arg);
}  // namespace trace_points_detail

inline void TracePoint(ETracePoint point, std::int64_t arg = 0) {
    if (trace_points_detail::g_bEnabled.load(std::memory_order_relaxed))
        trace_points_detail::Record(point, arg);
}

// Reads ZELTEN_TRACE and starts recording when it names a file. Called once at start.
void TraceStartFromEnvironment();
// Writes what was recorded to the file (also done at exit). Safe to call more than once.
void TraceFlush();
const char* TracePointName(ETracePoint point);
