#pragma once
// The venue without a window, as zeltennis-headless runs it (and zeltennis --no-window, which
// starts that program): the engine in the working folder, or the demo venue, until SIGINT,
// SIGTERM or SIGHUP. Neither needs a display or the window's libraries.
#include <string>
#include <system_error>

#include "app/command_line.h"

// Exit status when another engine runs in the same data folder.
inline constexpr int kExitFolderInUse = 3;

int RunWithoutWindow(int argc, char** argv, const CommandLine& cl);
// zeltennis --demo --no-window.
int RunDemoWithoutWindow(int argc, char** argv);

// Why the program cannot run in its current folder (it was removed, or a folder above it cannot
// be read): the venue's data folder is the folder it is started in.
std::string CurrentFolderProblem(const std::error_code& error);
