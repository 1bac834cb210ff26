#pragma once
// The configuration as JSON, for installers and support: every stored field under its own key,
// text in UTF-8, every int and flag a JSON integer, so that JSON read back gives the same file
// byte for byte. A key left out takes the default of its record.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/config_check.h"

class CZelTenConfiguration;

// A JSON document that cannot become a configuration; what() names the field and the problem,
// as in "inputs[1].port.parity: expected one of none, even, odd, mark, space".
class ConfigJsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

nlohmann::ordered_json ConfigurationToJson(const CZelTenConfiguration& config);

// Fills config, which should be freshly constructed, from the document. Every value that cannot
// become a field is a refusal naming the field ("homeTeam: unknown key; did you mean
// homeTeamName?"), in the order of the document; its field keeps its default and the rest is
// read all the same (a record that cannot be read keeps its place in its list). Empty when the
// whole document was taken. Lists longer than the limits of config/config_check.h are refused
// here, before they are built.
std::vector<ConfigFinding> ReadConfigurationJson(const nlohmann::json& document,
                                                 CZelTenConfiguration& config);

// The same, throwing ConfigJsonError with the first refusal.
void ConfigurationFromJson(const nlohmann::json& document, CZelTenConfiguration& config);
