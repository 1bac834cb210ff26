#pragma once
// zeltennis --demo: the demo venue run by the program, with the operator window and two
// scoreboard monitor windows, or without a window (--no-window), until it is stopped.
int RunDemo(int argc, char** argv, bool bWindow);
