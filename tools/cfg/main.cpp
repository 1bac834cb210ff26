// zeltennis-cfg: the configuration file as JSON, for installers and support.
//   zeltennis-cfg dump [FILE]   prints FILE (default ZelTenCfg.dat) as JSON
//   zeltennis-cfg write FILE    reads JSON on standard input and writes FILE in the newest format
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/configuration.h"
#include "config/safe_file.h"
#include "tools/cfg/config_json.h"
#include "tools/cfg/history_command.h"

namespace {
int Usage() {
    std::cerr << "usage: zeltennis-cfg dump [FILE]\n"
                 "       zeltennis-cfg write FILE < config.json\n"
                 "       zeltennis-cfg history [--court N] [--date YYYY-MM-DD] [FOLDER]\n";
    return 2;
}

int Fail(const std::string& message) {
    std::cerr << "zeltennis-cfg: " << message << "\n";
    return 1;
}

int Dump(const std::string& file) {
    const WholeFile read = ReadWholeFile(file, kMaxConfigFileBytes);
    if (read.status == WholeFileStatus::kMissing) return Fail(file + ": no such file");
    if (read.status != WholeFileStatus::kRead) return Fail(read.error);
    CZelTenConfiguration config;
    const ConfigDecodeResult result = DecodeConfigurationFile(read.bytes, config);
    if (result.status == ConfigDecodeStatus::kUnknownVersion)
        return Fail(file + ": file version " + std::to_string(result.nVersion) +
                    " is not one this program can read");
    if (result.status == ConfigDecodeStatus::kDamaged)
        return Fail(file + ": " + kErrorReadingConfig + " (" + result.strDetail + ")");
    std::cout << ConfigurationToJson(config).dump(2) << "\n";
    return std::cout.good() ? 0 : 1;
}

int Write(const std::string& file) {
    const std::string text{std::istreambuf_iterator<char>(std::cin),
                           std::istreambuf_iterator<char>()};
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return Fail(std::string("standard input is not JSON: ") + e.what());
    }
    CZelTenConfiguration config;
    try {
        ConfigurationFromJson(document, config);
    } catch (const ConfigJsonError& e) {
        return Fail(e.what());
    }
    std::string error;
    if (!WriteFileAtomically(file, EncodeConfigurationFile(config), &error)) return Fail(error);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "dump" && argc <= 3) return Dump(argc == 3 ? argv[2] : kConfigFileName);
    if (command == "write" && argc == 3) return Write(argv[2]);
    if (command == "history")
        return RunHistoryCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout,
                                 std::cerr);
    return Usage();
}
