#pragma once
// The program's command line.
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct CZelTenCommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    bool bNoWindow = false;
    std::string strError;  // for Action::Error
    // --feed HOST:PORT: the live feed on for this run, to that broker.
    std::optional<std::pair<std::string, int>> feedBroker;
};

CZelTenCommandLine ParseCommandLine(const std::vector<std::string>& args);
// The --help text.
std::string CommandLineHelp();
