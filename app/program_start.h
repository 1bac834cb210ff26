#pragma once
// What both ZelTennis programs do first: zeltennis (the operator window; app/main.cpp) and
// zeltennis-headless (the venue without a window; app/headless_main.cpp), which zeltennis starts
// in its own place for --no-window, so that a headless venue never loads the window's libraries.
#include <optional>
#include <string>

#include "app/command_line.h"

// The exit status of a command line that asks for no run (--help, --version, an error; the
// text is printed), or nothing for a run.
std::optional<int> AnswerCommandLine(const CommandLine& cl);

// Before the engine starts: the engine's parts installed, the open-file limit raised, the
// allocator's arenas limited, writes past the file-size limit made write errors, and the threads
// a venue runs checked to be there. Call before any thread is started. Empty when the venue can
// start; else why not (a process limit that leaves too few threads), for standard error: the
// program then ends with kExitNoResources before it touches the data folder.
std::string PrepareEngineProcess();
inline constexpr int kExitNoResources = 4;

// Threads a venue may run besides the main one: the lines' I/O, the output clock, the commit
// and its save retries, the input log's writer, the backups, the score history, the live feed's
// two and the bus connection's.
inline constexpr int kEngineThreads = 10;

// The name of the headless program, found beside zeltennis (the build folder) or in
// ../libexec/zeltennis from it (an installation).
inline constexpr const char* kHeadlessProgram = "zeltennis-headless";

// Replaces this process by the headless program with the same arguments (argv as main got it).
// Returns only when it cannot, with the reason.
std::string ExecHeadlessProgram(char** argv);
