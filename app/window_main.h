#pragma once
// The program with its operator window: the widget application, the automation object on the
// session bus, and the window from start to end.
#include "app/command_line.h"

#include <string>

// A display to open windows on (X11, Wayland, or a Qt platform named in QT_QPA_PLATFORM).
bool HasDisplay();
// Why no window can be opened for `what` ("the operator window"): no display named, or an X
// display whose server cannot be reached (tried before Qt, which would abort). Empty when a
// window can open.
std::string DisplayProblem(const char* what);
// Exit status 2, with a message naming --no-window, when there is no display to open on.
int RunWithWindow(int argc, char** argv, const CommandLine& cl);
