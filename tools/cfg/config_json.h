#pragma once
// The configuration as JSON, for installers and support: every stored field under its own key,
// text in UTF-8, every int and flag a JSON integer, so that JSON read back gives the same file
// byte for byte. A key left out takes the default of its record.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

class CZelTenConfiguration;

// A JSON document that cannot become a configuration; what() names the field and the problem,
// as in "inputs[1].port.parity: expected one of none, even, odd, mark, space".
class ConfigJsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

nlohmann::ordered_json ConfigurationToJson(const CZelTenConfiguration& config);

// Fills config, which should be freshly constructed, from the document; throws ConfigJsonError.
void ConfigurationFromJson(const nlohmann::json& document, CZelTenConfiguration& config);
