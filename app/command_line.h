#pragma once
// The program's command line.
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct CommandLine {
    // WriteActivation, RemoveActivation: the user's session bus activation file
    // (app/dbus_activation.h) is written or removed, and the program ends.
    enum class Action { Run, Help, Version, Error, WriteActivation, RemoveActivation };
    Action action = Action::Run;
    bool bNoWindow = false;
    // Started for automation (--automation) or as an embedded server (--embedding): the
    // automation object is offered on the session bus. The window is shown in both cases.
    bool bAutomation = false;
    bool bEmbedding = false;
    // A whole venue with no hardware in a folder of its own (--demo), with the window or,
    // with --no-window as well, without it.
    bool bDemo = false;
    std::string strError;  // for Action::Error
    // --feed HOST:PORT: the live feed on for this run, to that broker.
    std::optional<std::pair<std::string, int>> feedBroker;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
// The --help text.
std::string CommandLineHelp();
