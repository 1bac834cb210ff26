// Any bytes as ZelTenCfg.dat: decoding never crashes, over-reads or allocates without bound; the
// display positions always match their count; and a file that loads is written back in a form
// that reads back to the same bytes.
#include <cstdint>
#include <cstdlib>

#include "config/config_file.h"
#include "config/configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CZelTenConfiguration config;
    const ConfigDecodeResult result = DecodeConfigurationFile({data, size}, config);
    const int count = config.GetNumDsplyPositions();
    if (count < 0) std::abort();
    if (count > 0 &&
        config.GetDsplyPositionPtr(count - 1) == &CZelTenConfiguration::DefaultDsplyPosition())
        std::abort();
    if (result.status != ConfigDecodeStatus::kLoaded) return 0;
    const auto written = EncodeConfigurationFile(config);
    CZelTenConfiguration again;
    if (DecodeConfigurationFile(written, again).status != ConfigDecodeStatus::kLoaded) std::abort();
    if (EncodeConfigurationFile(again) != written) std::abort();
    return 0;
}
