/*
 * Tells JSON text from configuration file bytes and fills a configuration from either. Detection
 * looks only at the start of the data; the chosen reader then decides whether the rest is valid.
 * Failures come back as false with a reason in the error string, which must not be null, and may
 * leave the configuration partly filled.
 */
#include "tools/cfg/config_source.h"

#include <nlohmann/json.hpp>

#include "config/config_file.h"
#include "config/configuration.h"
#include "tools/cfg/config_json.h"

ConfigSourceForm DetectConfigSourceForm(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
    // None of the four blanks has a byte value from 1 to 6, so the first byte of a readable file's
    // version word is never skipped. A byte order mark, a newline and "{" stop at index 4 and
    // count as JSON; empty or blank data does not.
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r'))
        ++i;
    return i < bytes.size() && bytes[i] == '{' ? ConfigSourceForm::kJson
                                               : ConfigSourceForm::kConfigFile;
}

bool ReadConfigJson(std::span<const std::uint8_t> bytes, CZelTenConfiguration& config,
                    std::string* error) {
    nlohmann::json document;
    try {
        // The whole span is passed, since the parser skips a byte order mark and blanks itself.
        document = nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception& e) {
        *error = std::string("not JSON: ") + e.what();
        return false;
    }
    try {
        ConfigurationFromJson(document, config);
    } catch (const ConfigJsonError& e) {
        *error = e.what();
        return false;
    }
    return true;
}

bool ReadConfigSource(std::span<const std::uint8_t> bytes, CZelTenConfiguration& config,
                      std::string* error) {
    if (DetectConfigSourceForm(bytes) == ConfigSourceForm::kJson)
        return ReadConfigJson(bytes, config, error);
    if (bytes.empty()) {
        *error = "empty: neither JSON nor a configuration file";
        return false;
    }
    // The size is tested before decoding, so an oversized file costs no decoding work.
    if (bytes.size() > kMaxConfigFileBytes) {
        *error = "a configuration file of " + std::to_string(bytes.size()) +
                 " bytes; the program reads none over 16 MiB";
        return false;
    }
    const ConfigDecodeResult result = DecodeConfigurationFile(bytes, config);
    if (result.status == ConfigDecodeStatus::kUnknownVersion) {
        *error =
            "not JSON (no \"{\" at the start), and not a configuration file this program "
            "can read: file version " +
            std::to_string(result.nVersion);
        return false;
    }
    if (result.status == ConfigDecodeStatus::kDamaged) {
        *error = std::string(kErrorReadingConfig) + " (" + result.strDetail + ")";
        return false;
    }
    return true;
}
