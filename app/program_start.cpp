#include "app/program_start.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "engine/engine_parts.h"
#include "platform/resource_limits.h"
#include "platform/thread.h"

std::optional<int> AnswerCommandLine(const CommandLine& cl) {
    switch (cl.action) {
        case CommandLine::Action::Help:
            std::cout << CommandLineHelp();
            return 0;
        case CommandLine::Action::Version:
            std::cout << ZELTEN_VERSION << "\n";
            return 0;
        case CommandLine::Action::Error:
            std::cerr << "zeltennis: " << cl.strError << "\nTry 'zeltennis --help'.\n";
            return 2;
        case CommandLine::Action::WriteActivation:
        case CommandLine::Action::RemoveActivation:
            // The file names the program with its window, which answers these itself.
            std::cerr << "zeltennis: the session bus activation file is written and removed by "
                         "'zeltennis', not by this program.\n";
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    return std::nullopt;
}

std::string PrepareEngineProcess() {
    InstallEngineParts();
    // Before anything opens descriptors: every port needs a few, and the soft limit some systems
    // start programs with is low.
    RaiseOpenFileLimit();
    // Before the first thread: the ports' threads would each reserve an allocator arena.
    LimitAllocatorArenas();
    // A small file-size limit is a full disk to the saves and logs, never the end of the venue.
    IgnoreFileSizeLimitSignal();
    // A process limit (ulimit -u) that leaves too few threads would otherwise show only later,
    // as ports that never read and saves that never come: say so before anything is touched.
    const std::string threads = CheckThreadsAvailable(kEngineThreads);
    if (threads.empty()) return {};
    const std::string limit = DescribeProcessLimit();
    return "the system refuses this program the threads a venue runs (" + threads + "). " +
           (limit.empty() ? std::string("The system's limit of threads is reached")
                          : limit +
                                "; raise the limit (LimitNPROC= in a systemd unit, or nproc in "
                                "/etc/security/limits.conf)") +
           ". The venue is not started.";
}

std::string ExecHeadlessProgram(char** argv) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "this program's own path is unknown (" + ec.message() + ")";
    const std::filesystem::path folder = self.parent_path();
    std::string reason;
    for (const std::filesystem::path& candidate :
         {folder / kHeadlessProgram, folder / ZELTEN_LIBEXEC_FROM_BINDIR / kHeadlessProgram}) {
        ::execv(candidate.c_str(), argv);
        const int error = errno;
        // Not there: the next place. There but not startable: that is the reason to give.
        if (error == ENOENT && reason.empty()) continue;
        if (reason.empty()) reason = candidate.string() + ": " + std::strerror(error);
    }
    if (reason.empty())
        reason = std::string(kHeadlessProgram) + " is neither in " + folder.string() + " nor in " +
                 (folder / ZELTEN_LIBEXEC_FROM_BINDIR).lexically_normal().string();
    return reason;
}
