#pragma once
// The parts that the configuration's ports run with but cannot link themselves: the serial and
// network lines (lines/port_link.h), the input types (inputs/), the output types (outputs/) and
// the running halves of the ports with the output thread (ports/port_runs.h). Called once at
// start, before any port opens, by whoever owns the running configuration: the program, each
// test program, the tools, the benchmarks. Calling it again changes nothing.
void InstallEngineParts();
