#pragma once
// The check of a whole configuration before it is written or taken over: what the operator's
// dialogs would not let in, what the file loader would not read back, and what is allowed but
// probably a mistake. A pure function over a configuration; it changes nothing and takes only
// the configuration's own lock (through its accessors). zeltennis-cfg runs it on every write and
// in `check`; the configuration dialogs may run it on their working copy.
#include <string>
#include <vector>

class CZelTenConfiguration;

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
// score and the indicators, the inputs, outputs, players and display positions in list order,
// the controller type, team scores and scoring system, and last the file form.
std::vector<ConfigFinding> CheckConfiguration(const CZelTenConfiguration& config);

// True when one of the findings refuses the configuration.
bool RefusesConfiguration(const std::vector<ConfigFinding>& findings);
