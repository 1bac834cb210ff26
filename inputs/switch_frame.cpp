/*
 * Converts between a switch number and the fixed-length frame of a switch box. Encoding runs from
 * EncodeSwitchFrame, which limits the range, through EncodeSwitchFrameText, which places the
 * bytes. Decoding tests the marker bytes and the text first and only then parses the three number
 * bytes.
 */
#include "inputs/switch_frame.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {
constexpr std::string_view kSwitchText = "SWITCH\\MSG";
}

SwitchFrameBytes EncodeSwitchFrameText(std::string_view numberText) {
    SwitchFrameBytes frame{};
    frame[0] = 0x55;
    frame[1] = 0xAA;
    frame[6] = 0x06;
    std::copy(kSwitchText.begin(), kSwitchText.end(), frame.begin() + 8);
    const std::string_view number = numberText.substr(0, 3);
    std::copy(number.begin(), number.end(), frame.begin() + 18);
    return frame;
}

std::optional<SwitchFrameBytes> EncodeSwitchFrame(int switchNumber) {
    if (switchNumber < 0 || switchNumber > 999) return std::nullopt;
    // Adding 1000 and dropping the first digit keeps the leading zeros: 7 becomes 1007, then
    // "007".
    const std::string digits = std::to_string(1000 + switchNumber).substr(1);
    return EncodeSwitchFrameText(digits);
}

std::optional<int> DecodeSwitchFrame(std::span<const std::uint8_t> frame) {
    if (frame.size() != kSwitchFrameLength || frame[0] != 0x55 || frame[1] != 0xAA ||
        frame[6] != 0x06)
        return std::nullopt;
    for (std::size_t i = 0; i < kSwitchText.size(); ++i)
        if (std::toupper(frame[8 + i]) != kSwitchText[i]) return std::nullopt;
    std::size_t i = 18;
    const std::size_t end = 21;
    // Reads past byte 20 give 0, which ends both loops below, so later bytes never join the
    // number.
    auto at = [&](std::size_t k) { return k < end ? frame[k] : std::uint8_t{0}; };
    while (at(i) != 0 && std::isspace(at(i))) ++i;
    bool negative = false;
    if (at(i) == '+' || at(i) == '-') negative = at(i++) == '-';
    int value = 0;
    while (at(i) >= '0' && at(i) <= '9') value = value * 10 + (at(i++) - '0');
    return negative ? -value : value;
}
