#pragma once
// The program with its operator window: the widget application, the automation object on the
// session bus, and the window from start to end.
#include "app/command_line.h"

// A display to open windows on (X11, Wayland, or a Qt platform named in QT_QPA_PLATFORM).
bool HasDisplay();
// Exit status 2, with a message naming --no-window, when there is no display to open on.
int RunWithWindow(int argc, char** argv, const CZelTenCommandLine& cl);
