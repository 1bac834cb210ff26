#pragma once
// The check of a whole configuration before it is written or taken over. A refusal is kept for
// what the file cannot hold, what would make the program fail or act unsafely, and what no venue
// ever has (the limits below, against hostile or broken input); what the operator's dialogs only
// ask of new entries, and what is allowed but probably a mistake, is a warning. Whatever the
// program loads and runs must pass without a refusal, so that `dump` then `write` gives the same
// file back. A pure function over a configuration; it changes nothing and takes only the
// configuration's own lock (through its accessors). zeltennis-cfg runs it on every write and in
// `check`, and the running program on every configuration that `apply` hands it.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

class CZelTenConfiguration;

// Limits that no venue reaches and that keep a file small enough for a save after every court
// message (docs/config-file.md). Texts: the most characters the program's own edit boxes take,
// so that nothing the program writes is refused.
inline constexpr std::size_t kMaxTextLength = 32767;  // names, indicators, port names
inline constexpr std::size_t kMaxPortRecords = 1000;  // inputs, and outputs
inline constexpr std::size_t kMaxPlayers = 10000;
inline constexpr std::size_t kMaxListedDsplyPositions = 1000;
inline constexpr std::size_t kMaxNumberListEntries = 1000;  // a map, players or sets of a court

enum class ConfigSeverity {
    kRefuse,  // the configuration must not be written or used as it is
    kWarn,    // allowed, but probably not what was meant
};

struct ConfigFinding {
    // The field, as the JSON form of docs/config-file.md names it: "inputs[0].inputType",
    // "dsplyPositions[1].homeSetScores[2]", "maxSetScore"; empty for the file as a whole.
    std::string strField;
    ConfigSeverity severity = ConfigSeverity::kRefuse;
    std::string strMessage;  // what is wrong, with the value: "9 is not a known input type (...)"

    // "field: message", or the message alone for the file as a whole.
    std::string Text() const {
        return strField.empty() ? strMessage : strField + ": " + strMessage;
    }
    bool operator==(const ConfigFinding&) const = default;
};

// Every finding, refusals and warnings mixed, roughly in the order of the file: the maximum set
// score, names and indicators, the inputs, outputs, players and display positions in list
// order, the controller type, team scores and scoring system, and last the file form.
std::vector<ConfigFinding> CheckConfiguration(const CZelTenConfiguration& config);

// Warnings about the serial devices the ports name, as this machine sees them below root ("/"
// on a running system; tests give a folder with a dev/ tree of their own): a device named by
// the number the system gave it in plugging order (/dev/ttyUSB0) that has a stable
// /dev/serial/by-id name. Apart from CheckConfiguration because it looks at the machine.
std::vector<ConfigFinding> CheckDeviceNames(const CZelTenConfiguration& config,
                                            const std::filesystem::path& root = "/");

// True when one of the findings refuses the configuration.
bool RefusesConfiguration(const std::vector<ConfigFinding>& findings);
