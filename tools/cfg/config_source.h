#pragma once
// What `zeltennis-cfg check` and `write` read a configuration from: JSON text, or the bytes of a
// configuration file. They are told apart by their first byte: JSON starts with "{" (after any
// blanks and a UTF-8 byte order mark), a configuration file with its version word, whose first
// byte is 1 to 6 for every file this program reads.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class CZelTenConfiguration;

enum class ConfigSourceForm { kJson, kConfigFile };

ConfigSourceForm DetectConfigSourceForm(std::span<const std::uint8_t> bytes);

// Fills config, which should be freshly constructed, from JSON text. False with the reason: "not
// JSON: ..." or a field the JSON form refuses ("inputs[0].port.parity: expected one of ...").
bool ReadConfigJson(std::span<const std::uint8_t> bytes, CZelTenConfiguration& config,
                    std::string* error);

// Fills config, which should be freshly constructed, from JSON text or file bytes. False with
// the reason when they cannot become a configuration: not JSON, a field the JSON form refuses
// ("inputs[0].port.parity: expected one of ..."), a file that is damaged, of an unknown version
// or larger than the program reads.
bool ReadConfigSource(std::span<const std::uint8_t> bytes, CZelTenConfiguration& config,
                      std::string* error);
