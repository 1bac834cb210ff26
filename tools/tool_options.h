#pragma once
// Command-line options the venue tools share: which line to use.
#include <string>
#include <vector>

#include "tools/tool_line.h"

// Takes --device PATH, --baud N, --listen HOST:PORT and --connect HOST:PORT out of args. False
// with a message for a bad or missing value, or when more than one line is named; *given tells
// whether a line was named at all.
bool TakeLineOptions(std::vector<std::string>& args, CToolLineOptions* options, bool* given,
                     std::string* error);
// Takes "--name VALUE" (or "--name=VALUE") out of args. False when the value is missing.
bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string* value,
                bool* found);
bool TakeFlag(std::vector<std::string>& args, const std::string& name);
bool ParseCount(const std::string& text, int lo, int hi, int* value);
// The first of args, left over once the known options were taken, that looks like an option:
// "--" and anything, or "-" and a letter ("-" alone and "-6" are words of commands). Empty if
// there is none.
std::string FindUnknownOption(const std::vector<std::string>& args);

inline constexpr const char* kLineOptionsHelp =
    "  --device PATH        a serial device or pseudo-terminal (for example /dev/ttyUSB0)\n"
    "  --baud N             line speed of the device: 1200 to 115200 (default 9600; 8N1)\n"
    "  --listen HOST:PORT   listen on a TCP address; the program's port of the network kind\n"
    "                       connects to it (port 0: any free port, printed on standard error)\n"
    "  --connect HOST:PORT  connect to a TCP address (a serial device server)\n";
