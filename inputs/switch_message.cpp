/*
 * Recognises a switch message, reads its number and splits that into a controller offset and a
 * button. ReadSwitchNumber does not repeat the check, so IsSwitchMessage has to come first.
 */
#include "inputs/switch_message.h"

#include <string_view>

#include "inputs/decimal_text.h"
#include "inputs/frame_text.h"

namespace {
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

bool IsSwitchMessage(std::span<const std::uint8_t> frame) {
    if (frame.size() < 7 || frame[6] != 0x06) return false;
    const std::string text = FrameText(frame, 8, 10);
    constexpr std::string_view kTag = "SWITCH\\MSG";
    // Keeps text[i] in range below when the text is shorter than the tag.
    if (text.size() != kTag.size()) return false;
    for (std::size_t i = 0; i < kTag.size(); ++i)
        if (Upper(text[i]) != kTag[i]) return false;
    return true;
}

int ReadSwitchNumber(std::span<const std::uint8_t> frame) {
    return ParseDecimalText(FrameText(frame, 18, 3));
}

CSwitchPress SplitSwitchNumber(int nSwitch) {
    // n - 1 in a wider type: a switch number of INT_MIN must not overflow.
    const long long k = static_cast<long long>(nSwitch) - 1;
    // Switch 7 gives k = 6, so offset 1 and button 3.
    return {static_cast<int>(k / 4), static_cast<int>(k % 4) + 1};
}
