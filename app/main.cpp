// The ZelTennis program with its operator window (app/window_main.cpp). With --no-window it runs
// the venue as zeltennis-headless, in this process's place: without a display and without the
// window's libraries in memory.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/dbus_activation.h"
#include "app/demo_main.h"
#include "app/headless_run.h"
#include "app/message_line.h"
#include "app/program_start.h"
#include "app/window_main.h"

int main(int argc, char** argv) {
    const CommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    // Only on request: the user's activation file names this program and the current folder.
    if (cl.action == CommandLine::Action::WriteActivation) {
        std::error_code ec;
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) self = std::filesystem::absolute(argv[0], ec);
        return WriteUserActivationFile(self, std::filesystem::current_path(ec), std::cout,
                                       std::cerr);
    }
    if (cl.action == CommandLine::Action::RemoveActivation)
        return RemoveUserActivationFile(std::cout, std::cerr);
    if (const std::optional<int> status = AnswerCommandLine(cl)) return *status;
    if (cl.bNoWindow) {
        // Returns only when the headless program cannot be started; the venue runs all the
        // same, here.
        const std::string reason = ExecHeadlessProgram(argv);
        std::cerr << MessageLine("zeltennis: " + std::string(kHeadlessProgram) +
                                 " cannot be started (" + reason +
                                 "); the venue runs without a window in this process.") +
                         "\n"
                  << std::flush;
    }
    if (const std::string problem = PrepareEngineProcess(); !problem.empty()) {
        std::cerr << MessageLine("zeltennis: " + problem) + "\n" << std::flush;
        return kExitNoResources;
    }
    if (cl.bDemo) return cl.bNoWindow ? RunDemoWithoutWindow(argc, argv) : RunDemo(argc, argv);
    if (cl.bNoWindow) return RunWithoutWindow(argc, argv, cl);
    return RunWithWindow(argc, argv, cl);
}
