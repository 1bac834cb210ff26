// Fuzz target of the RTD picture frame decoder: any bytes, cut into chunks by the first byte,
// must decode without an over-read, and every frame found must survive encoding again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "devices/rtd_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0];
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    CRtdFrameReader reader;
    for (std::size_t i = 0; i < bytes.size(); i += chunk) {
        for (const auto& f : reader.Feed(bytes.subspan(i, std::min(chunk, bytes.size() - i)))) {
            const auto again = EncodeRtdFrame(f.address, f.command, f.text);
            const RtdDecodeResult r = DecodeRtdFrame(again);
            if (r.status != RtdDecodeStatus::kFrame || r.consumed != again.size()) std::abort();
        }
    }
    // The one-shot decoder over the whole input, too.
    const RtdDecodeResult r = DecodeRtdFrame(bytes);
    if (r.consumed > bytes.size()) std::abort();
    return 0;
}
