// zeltennis-board: a scoreboard monitor. Reads what the program sends to its scoreboards (RTD
// texts or driver frames) and prints what the scoreboards show.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "devices/mdp_describe.h"
#include "devices/mdp_driver_picture.h"
#include "engine/engine_parts.h"
#include "tools/board_monitor.h"
#include "tools/board_picture.h"
#include "tools/board_window.h"
#include "tools/tool_line.h"
#include "tools/tool_options.h"

namespace {
// This is a printf format: its one %s takes kLineOptionsHelp, and a literal percent sign in the
// text would have to be doubled.
const char kHelp[] =
    "Usage: zeltennis-board LINE [OPTIONS]\n"
    "A scoreboard monitor: reads what the program sends to a scoreboard line and prints what the\n"
    "scoreboards show. It reads RTD texts (in the controller's frame, or as plain 4100-character\n"
    "texts from a port of the network kind), driver frames (direct outputs), and also console and\n"
    "switch frames (from zeltennis-court), telling them apart by themselves.\n"
    "\n"
    "LINE (one of):\n"
    "%s"
    "\n"
    "Options:\n"
    "  --layout NAME        how to read the digit drivers: standard (default), brenmoor, zorrin,\n"
    "                       or drivers (every driver as it is)\n"
    "  --quiet MS           a pause this long ends a picture of driver frames (default 300)\n"
    "  --once               print the next complete picture, then exit\n"
    "  --timeout MS         with --once: exit with status 1 when no picture came within MS\n"
    "  --frames             also print every frame as it arrives\n"
    "  --window             draw the scoreboards in a window, live, as spectators see them\n"
    "  --help               this text\n"
    "\n"
    "A picture is printed whenever it differs from the last one printed: an RTD text as soon as "
    "it\n"
    "is whole, driver frames when the line has been quiet for --quiet milliseconds.\n";

// Callers pass 2 for a mistake in the arguments and 1 when the line cannot be opened or the
// monitor reports an error.
int Fail(const std::string& message, int code) {
    std::cerr << "zeltennis-board: " << message << "\n";
    return code;
}
}  // namespace

int main(int argc, char** argv) {
    InstallEngineParts();
    using namespace std::chrono;
    // The Take functions remove what they recognise from args, so whatever is left after the last
    // of them is unknown or surplus.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (TakeFlag(args, "--help") || TakeFlag(args, "-h")) {
        std::printf(kHelp, kLineOptionsHelp);
        return 0;
    }
    CToolLineOptions options;
    bool given = false;
    std::string error;
    if (!TakeLineOptions(args, &options, &given, &error)) return Fail(error, 2);
    std::string value;
    bool found = false;
    EBoardLayout layout = EBoardLayout::Standard;
    // False means that the option stands without its value. An option that is not there at all
    // leaves found false, and the layout stays Standard.
    if (!TakeOption(args, "--layout", &value, &found)) return Fail("--layout needs a name", 2);
    if (found) {
        if (value == "standard")
            layout = EBoardLayout::Standard;
        else if (value == "brenmoor")
            layout = EBoardLayout::Brenmoor;
        else if (value == "zorrin")
            layout = EBoardLayout::Zorrin;
        else if (value == "drivers")
            layout = EBoardLayout::Drivers;
        else
            return Fail("unknown layout " + value + " (standard, brenmoor, zorrin or drivers)", 2);
    }
    int quiet = 300, timeout = -1;
    // ParseCount runs only for an option that was given, so quiet otherwise stays at 300. The -1
    // in timeout lies outside the accepted 0 to 86400000 (one day) and so marks that no time-out
    // was set.
    if (!TakeOption(args, "--quiet", &value, &found) ||
        (found && !ParseCount(value, 1, 60000, &quiet)))
        return Fail("--quiet needs milliseconds", 2);
    if (!TakeOption(args, "--timeout", &value, &found) ||
        (found && !ParseCount(value, 0, 86400000, &timeout)))
        return Fail("--timeout needs milliseconds", 2);
    const bool once = TakeFlag(args, "--once");
    const bool frames = TakeFlag(args, "--frames");
    const bool window = TakeFlag(args, "--window");
    // Has to follow the last TakeFlag, or a valid flag would be reported as unknown. Coming before
    // the check for a line, it names a misspelt option first.
    if (const std::string bad = FindUnknownOption(args); !bad.empty())
        return Fail("unknown option " + bad + " (see --help)", 2);
    if (!given) return Fail("name a line: --device, --listen or --connect (see --help)", 2);
    if (!args.empty()) return Fail("unexpected " + args.front() + " (see --help)", 2);

    const auto line = CToolLine::Open(options, &error);
    if (!line) return Fail(error, 1);
    CBoardMonitorSettings settings;
    settings.listening = options.kind == CToolLineOptions::EKind::Listen;
    // Standard error keeps this message out of the pictures on standard output. With port 0 it
    // tells the user which port to connect to.
    if (settings.listening) std::cerr << "listening on " << line->ListenAddress() << std::endl;
    settings.quiet = milliseconds(quiet);
    settings.frames = frames;
    // The time counts from the moment the line is open, not from the program's start; without
    // --once the option has no effect.
    if (once && timeout >= 0) settings.deadline = steady_clock::now() + milliseconds(timeout);
    // The window takes over the line here, so the printing callbacks below serve the text mode
    // only.
    if (window) return RunBoardWindow(*line, settings, layout, argc, argv);

    std::string last;
    // A picture is printed when it differs from the last one; with --once the first ends the run.
    auto print = [&](const std::string& picture) {
        // The callbacks hand this result to the monitor: false lets it go on reading, true ends
        // the run.
        if (picture == last) return false;
        last = picture;
        std::cout << picture << std::endl;
        return once;
    };
    CBoardMonitorEvents events;
    events.onDrivers = [&](const CMdpLinePicture& d) { return print(DescribeMdpBoard(d, layout)); };
    events.onRtd = [&](const CBoardRtdPicture& p) { return print(DescribeRtdPicture(p)); };
    events.onSwitch = [&](int n) {
        std::cout << "switch " << n << "\n" << std::endl;
        // Forgetting the last picture makes the next one print even when nothing on it changed: a
        // picture, switch 5 and the same picture again give three outputs.
        last.clear();
        return once;
    };
    // Notes leave the last picture alone and return nothing, so they cannot end a run with --once.
    events.onNote = [](const std::string& text) { std::cout << text << std::endl; };
    // The callbacks refer to last, layout and once in this function, which outlive the call.
    if (RunBoardMonitor(*line, settings, events, &error) != 0) return Fail(error, 1);
    return 0;
}
