// Fuzz target: the configuration file. Any bytes go through a loading archive into a fresh
// configuration; a damaged file must end in CArchiveException, never in a crash, an over-read
// or a huge allocation. Whatever was loaded must then be stored and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "config/configuration.h"
#include "platform/archive.h"

namespace {
std::vector<std::uint8_t> Store(CZelTenConfiguration& config) {
    CArchive out;
    config.Serialize(out);
    return out.Data();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CZelTenConfiguration config;
    config.SetErrorSink([](const std::string&) {});
    CArchive in(std::span<const std::uint8_t>(data, size));
    try {
        config.Serialize(in);
    } catch (const CArchiveException&) {
        // A damaged file: what was read before the error stays.
    }

    // The configuration as loaded, even a partial one, is a consistent file.
    const std::vector<std::uint8_t> first = Store(config);
    CZelTenConfiguration again;
    CArchive reread(first);
    try {
        again.Serialize(reread);
    } catch (const CArchiveException&) {
        std::abort();  // a file we wrote ourselves does not read back
    }
    if (reread.Remaining() != 0) std::abort();
    if (Store(again) != first) std::abort();
    return 0;
}
