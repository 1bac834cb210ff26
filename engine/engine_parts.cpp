/*
 * Starts tracing, then registers the line opener, the input and output type tables, passed by
 * address, and the port runs.
 */
#include "engine/engine_parts.h"

#include "platform/trace_points.h"

#include "inputs/input_types.h"
#include "lines/port_link.h"
#include "outputs/output_types.h"
#include "ports/port_runs.h"

void InstallEngineParts() {
    TraceStartFromEnvironment();
    PortLink::InstallAsLineOpener();
    CZelTenPortInput::SetInputTypes(&InputTypes());
    CZelTenPortOutput::SetOutputTypes(&OutputTypes());
    InstallPortRuns();
}
