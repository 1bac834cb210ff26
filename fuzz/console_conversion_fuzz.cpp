// Fuzz target of the console frame conversion: any 21 bytes (the frame from its address byte
// on) are refused or converted; a converted frame re-encodes to the same display text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "devices/console_conversion.h"
#include "devices/zelmdp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kMdpBodyLength) return 0;
    unsigned char text[kConsoleTextSize];
    int court = 99;
    if (zelmdpConvertMdpToRtdTennis(data, text, kConsoleTextSize, &court) != 0) return 0;
    if (court < -1 || court > 7) std::abort();
    const auto message = DecodeConsoleFrameBody(std::span(data, kMdpBodyLength));
    if (!message) std::abort();
    const auto again = message->isTeam
                           ? EncodeConsoleTeamFrame(message->team.home, message->team.visitor)
                           : EncodeConsoleCourtFrame(message->court);
    if (!again) std::abort();
    const auto converted = ConvertConsoleFrame(std::span(again->data() + 2, kMdpBodyLength));
    if (!converted || converted->court != court ||
        std::memcmp(converted->text.data(), text, kConsoleTextSize) != 0)
        std::abort();
    return 0;
}
