#pragma once
// zeltennis --demo: the demo venue run by the program with the operator window and two
// scoreboard monitor windows, until the window ends it (--demo --no-window: RunDemoWithoutWindow,
// app/headless_run.h).
int RunDemo(int argc, char** argv);
