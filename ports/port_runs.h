#pragma once
// The running halves of the ports, installed for the records of config/ (config/port_runs.h):
// an input's receiver and frame assembler (ports/port_input_run.h), an output's schedule and
// passes (ports/port_output_run.h), and the wakes of the one output thread
// (ports/port_output_clock.h). InstallEngineParts installs them; calling it again changes nothing.
void InstallPortRuns();
