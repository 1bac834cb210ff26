// zeltennis-headless: the venue without a window (what zeltennis --no-window runs), with the same
// command line as zeltennis. It never opens a window, so it needs no --no-window, and it links
// none of the window's libraries.
#include <sys/prctl.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/headless_run.h"
#include "app/message_line.h"
#include "app/program_start.h"

int main(int argc, char** argv) {
    // The process goes by the name it was started by (ps, top, and the report of another engine
    // that finds a device held by this one), not by the 15 first letters of this program's.
    ::prctl(PR_SET_NAME, "zeltennis");
    // As zeltennis --no-window, whether or not it was given: the same refusals (--automation).
    std::vector<std::string> args{"--no-window"};
    args.insert(args.end(), argv + 1, argv + argc);
    const CommandLine cl = ParseCommandLine(args);
    if (const std::optional<int> status = AnswerCommandLine(cl)) return *status;
    if (const std::string problem = PrepareEngineProcess(); !problem.empty()) {
        std::cerr << MessageLine("zeltennis: " + problem) + "\n" << std::flush;
        return kExitNoResources;
    }
    if (cl.bDemo) return RunDemoWithoutWindow(argc, argv);
    return RunWithoutWindow(argc, argv, cl);
}
