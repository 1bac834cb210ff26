#pragma once
// What `zeltennis-cfg check`, `write` and `apply` read a configuration from: JSON text, or the
// bytes of a configuration file. They are told apart by their first byte: JSON starts with "{"
// (after any blanks and a UTF-8 byte order mark), a configuration file with its version word,
// whose first byte is 1 to 6 for every file this program reads.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/config_check.h"

class CZelTenConfiguration;

enum class ConfigSourceForm { kJson, kConfigFile };

ConfigSourceForm DetectConfigSourceForm(std::span<const std::uint8_t> bytes);

struct ConfigSourceRead {
    // config holds what could be read (all of it when no problem refuses): the check can look
    // at the rest. False when nothing could be read (not JSON, a damaged file).
    bool bRead = false;
    // What the source itself refuses or warns of, every one in the order of the source: a NUL
    // byte, text after the JSON document, a key given twice, an unknown key (with the nearest
    // known one), a value of the wrong type; for a configuration file, why it cannot be read.
    std::vector<ConfigFinding> problems;
};

// Fills config, which should be freshly constructed, from JSON text.
ConfigSourceRead ReadConfigJson(std::span<const std::uint8_t> bytes, CZelTenConfiguration& config);

// Fills config, which should be freshly constructed, from JSON text or file bytes. A file that
// is damaged, of an unknown version or larger than the program reads is a refusal; bytes after
// the last item of a file are a warning (the program ignores them).
ConfigSourceRead ReadConfigSource(std::span<const std::uint8_t> bytes,
                                  CZelTenConfiguration& config);
