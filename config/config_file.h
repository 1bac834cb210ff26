#pragma once
// The configuration file as bytes: decoding a whole file into a configuration and encoding one.
// Pure functions over memory; the configuration tool uses them on files of any name. The disk is
// added by CZelTenConfiguration::LoadFromFile (config_file.cpp: the whole file read, a damaged
// one kept aside, held against saves meanwhile) and by the saver (config_saver.h).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CZelTenConfiguration;

// The largest file that is read at all: a real venue's file takes some kilobytes.
inline constexpr std::size_t kMaxConfigFileBytes = 16 * 1024 * 1024;

enum class ConfigDecodeStatus {
    kLoaded,
    kUnknownVersion,  // a version this program cannot read; nothing was changed
    kDamaged,         // ends early, an absurd count, bad port settings, an unknown record version
};

struct ConfigDecodeResult {
    ConfigDecodeStatus status = ConfigDecodeStatus::kLoaded;
    std::uint32_t nVersion = 0;  // the file's first word, when it has one
    std::string strDetail;       // what was wrong, for logs and support
    std::size_t nBytesRead = 0;  // of a loaded file: where its last item ended
};

// Reads a whole file into config, whose lists should be empty. After a damaged file config
// keeps what was read, with as many display positions as its count says.
ConfigDecodeResult DecodeConfigurationFile(std::span<const std::uint8_t> bytes,
                                           CZelTenConfiguration& config);

// The file in the newest version.
std::vector<std::uint8_t> EncodeConfigurationFile(CZelTenConfiguration& config);
