// zeltennis-court: a court controller simulator. Sends switch frames, console frames and
// captured input logs to the program's input port.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tools/court_commands.h"
#include "tools/tool_line.h"
#include "tools/tool_options.h"

namespace {
// Used as a printf format with one %s for kLineOptionsHelp; a literal percent sign in this text
// would have to be doubled.
const char kHelp[] =
    "Usage: zeltennis-court LINE [OPTIONS] [COMMAND...]\n"
    "A court controller simulator: sends the frames of switch boxes, Kestrix consoles and HX 700\n"
    "remotes to the program's input port. Commands come as arguments, or else one or more per\n"
    "line on standard input.\n"
    "\n"
    "LINE (one of):\n"
    "%s"
    "\n"
    "Options:\n"
    "  --pace MS            pause between commands (default 0)\n"
    "  --wait MS            with --listen: give up when nobody connects within MS (default: wait)\n"
    "  --verbose            print each command once it has been sent\n"
    "  --help               this text\n"
    "\n"
    "Commands:\n"
    "  switch N             the 39-byte switch frame of switch N (0 to 999); switch n is button\n"
    "                       ((n - 1) mod 4) + 1 of controller first + (n - 1) / 4\n"
    "  court C HOME VISITOR [SET...] [serve home|visitor|none] [winner home|visitor|both|none]\n"
    "        [next]         the console frame of court C (1 to 8). HOME and VISITOR are game\n"
    "                       digits: 0, 15, 30, 40, AD, SD, 6A, a tie-break count, or - for blank.\n"
    "                       Up to three sets as H-V (6-4); leave a side empty for a blank (7-).\n"
    "                       next asks to move the court's controller to its next position.\n"
    "  team H V             the team-score frame of an HX 700 remote (0 to 99 each)\n"
    "  replay FILE          the bytes of a captured input log (Input.*.LOG), as received\n"
    "  raw HEX...           bytes in hexadecimal, for example: raw 55 AA 0B\n"
    "  sleep MS             a pause\n"
    "Several commands may follow one another; a new command word starts the next one, \";\"\n"
    "may separate them, and \"#\" starts a comment.\n"
    "\n"
    "Examples:\n"
    "  zeltennis-court --device /dev/ttyUSB1 switch 3\n"
    "  zeltennis-court --listen 0.0.0.0:4001 court 3 40 15 6-4 2-3 serve home team 2 1\n"
    "  zeltennis-court --device /dev/pts/4 replay Input.12-17-26.LOG\n";

// Hands the code back for main to return: 2 when the options or commands are wrong, 1 when the
// line cannot be opened, finds no peer or refuses bytes.
int Fail(const std::string& message, int code) {
    std::cerr << "zeltennis-court: " << message << "\n";
    return code;
}

// Sends one action; a listening line that lost its peer waits for the next one and tries again.
bool Run(CToolLine& line, const CCourtAction& action, bool listening, bool verbose) {
    // A pause does not touch the line, so a peer lost meanwhile is noticed only by the next action
    // that writes.
    if (action.kind == CCourtAction::EKind::Sleep) {
        std::this_thread::sleep_for(std::chrono::milliseconds(action.sleepMs));
        return true;
    }
    // Reported only once the line took the bytes: a peer that hung up before is noticed by
    // the write, and the bytes go to the next peer instead.
    bool sent = line.Write(action.bytes);
    if (!sent && listening)
        std::cerr << "zeltennis-court: the connection was lost; waiting for the next one\n";
    // Each try sends the action again from its first byte, so a new peer gets a whole frame and
    // not the tail of one. The wait has no time-out here, as --wait covers only the first
    // connection. A device or an outgoing connection skips the loop, and one failed write ends the
    // run.
    while (!sent && listening) {
        if (!line.WaitPeer(std::nullopt)) return false;
        sent = line.Write(action.bytes);
    }
    if (sent && verbose)
        std::cerr << "sent: " << action.what << " (" << action.bytes.size() << " bytes)\n";
    return sent;
}
}  // namespace

int main(int argc, char** argv) {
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
    // A wait of -1 stands for no limit and cannot be typed, since ParseCount takes digits only; 0
    // is a real time-out.
    int pace = 0, wait = -1;
    if (!TakeOption(args, "--pace", &value, &found) ||
        (found && !ParseCount(value, 0, 3600000, &pace)))
        return Fail("--pace needs milliseconds", 2);
    if (!TakeOption(args, "--wait", &value, &found) ||
        (found && !ParseCount(value, 0, 3600000, &wait)))
        return Fail("--wait needs milliseconds", 2);
    const bool verbose = TakeFlag(args, "--verbose");
    // The command words are still in args here, so they are searched too. A blank score "-"
    // passes, being a single character, but a word such as "-x" is refused. Options are found
    // wherever they stand, so "switch 3 --pace 100 switch 4" sets one pace for both commands.
    if (const std::string bad = FindUnknownOption(args); !bad.empty())
        return Fail("unknown option " + bad + " (see --help)", 2);
    if (!given) return Fail("name a line: --device, --listen or --connect (see --help)", 2);

    // Every argument is split again and the pieces go into one flat list, so commands quoted as a
    // single argument and commands given word by word reach the parser alike.
    std::vector<std::string> words;
    for (const auto& a : args)
        for (const auto& w : SplitWords(a)) words.push_back(w);
    std::vector<CCourtAction> actions;
    // Parsed before the line is opened, so a mistake in any argument ends the program with status
    // 2 before a byte is sent.
    if (!ParseCourtCommands(words, &actions, &error)) return Fail(error, 2);

    const auto line = CToolLine::Open(options, &error);
    if (!line) return Fail(error, 1);
    const bool listening = options.kind == CToolLineOptions::EKind::Listen;
    if (listening) {
        std::cerr << "listening on " << line->ListenAddress() << std::endl;
        // An empty optional makes WaitPeer wait without limit. The first peer is awaited before
        // any action runs, so pauses and frames start only once somebody is connected.
        const auto timeout =
            wait >= 0 ? std::optional(std::chrono::milliseconds(wait)) : std::nullopt;
        if (!line->WaitPeer(timeout)) return Fail("nobody connected", 1);
    }

    // Stops at the first action that fails. The pace follows each action, the last one and sleeps
    // included: three actions with --pace 100 add 300 ms in all.
    auto runAll = [&](const std::vector<CCourtAction>& list) {
        for (const auto& action : list) {
            if (!Run(*line, action, listening, verbose)) return false;
            if (pace > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pace));
        }
        return true;
    };
    // The choice rests on the words, not on the actions, so standard input is read only when no
    // command words were given.
    if (!words.empty()) {
        if (!runAll(actions)) return Fail("the line refused the bytes", 1);
    } else {
        // Each input line is parsed as a whole before any of it is sent, so a mistake in its
        // second command also holds back the first. A bad line is reported and reading goes on,
        // without changing the exit status; a line that refuses bytes ends the program.
        for (std::string text; std::getline(std::cin, text);) {
            std::vector<CCourtAction> lineActions;
            if (!ParseCourtCommands(SplitWords(text), &lineActions, &error)) {
                std::cerr << "zeltennis-court: " << error << "\n";
                continue;
            }
            if (!runAll(lineActions)) return Fail("the line refused the bytes", 1);
        }
    }
    // Leaving main destroys the line and closes its descriptor, so bytes still queued for a serial
    // device must go out first.
    line->Drain();
    return 0;
}
