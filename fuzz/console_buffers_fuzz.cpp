// Fuzz target: the conversion of a console frame (from its address byte, 21 bytes) into the
// console display text. The frame is copied into a buffer of exactly 21 bytes and the text
// buffer holds exactly the size passed, so any read or write beyond them is caught. A byte after
// the frame, when there is one, chooses that size (0 to 510).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "devices/console_conversion.h"
#include "devices/mdp_frame.h"
#include "devices/zelmdp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kMdpBodyLength) return 0;
    const std::vector<unsigned char> frame(data, data + kMdpBodyLength);
    const int textSize = size > kMdpBodyLength ? data[kMdpBodyLength] * 2 : kConsoleTextSize;
    std::vector<unsigned char> text(static_cast<std::size_t>(std::max(textSize, 1)), 0xEE);
    int court = 1234;
    const int result = zelmdpConvertMdpToRtdTennis(frame.data(), text.data(), textSize, &court);
    if (result == kZelMdpOk) {
        // A court frame names a court index 0..7; team scores give -1.
        if (court < -1 || court > 7) std::abort();
        if (textSize < kConsoleTextSize) std::abort();
    } else if (court != 1234) {
        std::abort();  // a refused frame leaves the court index alone
    }
    return 0;
}
