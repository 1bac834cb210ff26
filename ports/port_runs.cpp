// The table of the ports' running halves that the records of config/ make theirs through.
#include "ports/port_runs.h"

#include <memory>
#include <utility>

#include "config/port_runs.h"
#include "ports/port_input_run.h"
#include "ports/port_output_clock.h"
#include "ports/port_output_run.h"

namespace {
// Gives the records of config/ their running halves through plain functions: two make a new run
// for the record passed in, the others forward to the one OutputClock, and InstallPortRuns hands
// over the table of them.
std::unique_ptr<IInputRun> MakeInputRun(CZelTenPortInput& input) {
    return std::make_unique<CInputRun>(input);
}
std::unique_ptr<IOutputRun> MakeOutputRun(CZelTenPortOutput& output) {
    return std::make_unique<COutputRun>(output);
}
void WakeClock() { OutputClock::Instance().Notify(); }
void MarkClockShownChanged(const void* pOwner) { OutputClock::Instance().MarkShownChanged(pOwner); }
void MarkClockAllDue() { OutputClock::Instance().MarkAllDue(); }
bool PostToClock(std::function<void()> job) { return OutputClock::Instance().Post(std::move(job)); }

// Filled by position, so the order must follow the fields of CPortRuns.
const CPortRuns kPortRuns{&MakeInputRun,          &MakeOutputRun,   &WakeClock,
                          &MarkClockShownChanged, &MarkClockAllDue, &PostToClock};
}  // namespace

void InstallPortRuns() { SetPortRuns(&kPortRuns); }
