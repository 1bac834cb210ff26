#pragma once
// What both ZelTennis programs do first: zeltennis (the operator window; app/main.cpp) and
// zeltennis-headless (the venue without a window; app/headless_main.cpp), which zeltennis starts
// in its own place for --no-window, so that a headless venue never loads the window's libraries.
#include <optional>
#include <string>

#include "app/command_line.h"

// The exit status of a command line that asks for no run (--help, --version, an error; the
// text is printed), or nothing for a run.
std::optional<int> AnswerCommandLine(const CZelTenCommandLine& cl);

// Before the engine starts: the engine's parts installed, the open-file limit raised, the
// allocator's arenas limited. Call before any thread is started.
void PrepareEngineProcess();

// The name of the headless program, found beside zeltennis (the build folder) or in
// ../libexec/zeltennis from it (an installation).
inline constexpr const char* kHeadlessProgram = "zeltennis-headless";

// Replaces this process by the headless program with the same arguments (argv as main got it).
// Returns only when it cannot, with the reason.
std::string ExecHeadlessProgram(char** argv);
