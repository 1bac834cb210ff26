/*
 * Builds driver frames from plain arguments. Each builder that takes arguments checks them all as
 * int before narrowing them to the bytes of a CMdpFrame, so a value such as 300 is refused instead
 * of being cut to 44. What param and the data bytes mean depends on the command, and
 * CMdpLinePicture::Apply reads them back by the same positions. The two builders that return
 * several frames give either the full list or null.
 */
#include "devices/mdp_commands.h"

#include <algorithm>

bool IsMdpDigitSize(int size) { return size == kMdpDigitCount; }
// The upper limit is what fits the single data byte that carries the size in a declare frame.
bool IsMdpMatrixSize(int size) { return size > kMdpDigitCount && size <= 255; }
bool IsMdpAddress(int address) { return address >= kMdpFirstAddress && address <= kMdpLastAddress; }

std::optional<CMdpFrame> MakeDeclareFrame(int address, int size, int option) {
    if (!IsMdpAddress(address) || !(IsMdpDigitSize(size) || IsMdpMatrixSize(size)) ||
        (option != 0 && option != 1))
        return std::nullopt;
    CMdpFrame frame;
    frame.address = static_cast<std::uint8_t>(address);
    frame.command = kMdpDeclare;
    frame.param = static_cast<std::uint8_t>(option);
    frame.data[0] = static_cast<std::uint8_t>(size);
    return frame;
}

std::optional<CMdpFrame> MakeDigitFrame(int address, std::string_view digits, int marks) {
    if (!IsMdpAddress(address) || digits.size() > kMdpDataLength || marks < 0 || marks > 255)
        return std::nullopt;
    CMdpFrame frame;
    frame.address = static_cast<std::uint8_t>(address);
    frame.command = kMdpDigits;
    frame.param = static_cast<std::uint8_t>(marks);
    // Fills first and copies over it, so a short text leaves spaces behind it rather than zero
    // bytes.
    frame.data.fill(' ');
    std::copy(digits.begin(), digits.end(), frame.data.begin());
    return frame;
}

// Twenty characters from address 11 give two frames: driver 11 takes the first 16, driver 12 the
// last 4 and 12 spaces. If the addresses run past the valid range, the frames already made are
// dropped and the result is null.
std::optional<std::vector<CMdpFrame>> MakeDigitFrames(int firstAddress, std::string_view text) {
    std::vector<CMdpFrame> frames;
    std::size_t offset = 0;
    // The body runs once even for an empty text, which yields the one frame of spaces.
    do {
        const auto frame = MakeDigitFrame(firstAddress + static_cast<int>(frames.size()),
                                          text.substr(offset, kMdpDataLength));
        if (!frame) return std::nullopt;
        frames.push_back(*frame);
        offset += kMdpDataLength;
    } while (offset < text.size());
    return frames;
}

// The digit travels in param, the segment and its on/off state in the first two data bytes.
std::optional<CMdpFrame> MakeSegmentFrame(int address, int digit, int segment, int on) {
    if (!IsMdpAddress(address) || digit < 0 || digit >= kMdpDigitCount || segment < 0 ||
        segment > 7 || (on != 0 && on != 1))
        return std::nullopt;
    CMdpFrame frame;
    frame.address = static_cast<std::uint8_t>(address);
    frame.command = kMdpSegment;
    frame.param = static_cast<std::uint8_t>(digit);
    frame.data[0] = static_cast<std::uint8_t>(segment);
    frame.data[1] = static_cast<std::uint8_t>(on);
    return frame;
}

std::optional<std::vector<CMdpFrame>> MakeMatrixFrames(int address, int endColumn,
                                                       std::string_view text) {
    // A zero byte marks the end of the text within a part, so one inside the text would cut that
    // part short for the reader.
    if (!IsMdpAddress(address) || endColumn < 1 || endColumn > 255 ||
        text.size() > static_cast<std::size_t>(kMdpMaxMatrixText) ||
        text.find('\0') != std::string_view::npos)
        return std::nullopt;
    // Rounds up to whole parts: 16 characters give 31 / 16 = 1, and 17 give 32 / 16 = 2. An empty
    // text still needs one part, all zeros, to clear the area.
    const int count = text.empty() ? 1 : static_cast<int>((text.size() + 15) / kMdpDataLength);
    std::vector<CMdpFrame> frames;
    for (int index = 0; index < count; ++index) {
        CMdpFrame frame;
        frame.address = static_cast<std::uint8_t>(address);
        frame.command = kMdpMatrix;
        // Repeated in every part, because the receiver gathers parts by address and end column.
        frame.param = static_cast<std::uint8_t>(endColumn);
        frame.part = MdpPartByte(index, count);
        const std::string_view piece =
            text.substr(std::min(text.size(), index * kMdpDataLength), kMdpDataLength);
        std::copy(piece.begin(), piece.end(), frame.data.begin());  // the rest stays 0x00
        frames.push_back(frame);
    }
    return frames;
}

std::optional<CMdpFrame> MakeTimeFrame(int address, int dial, int run, int hour, int minute,
                                       int second) {
    // A dial that is neither 0 nor 1 is measured against 0..23 here and then refused by its own
    // test below.
    const bool hourOk = dial == 1 ? (hour >= 1 && hour <= 12) : (hour >= 0 && hour <= 23);
    if (!IsMdpAddress(address) || (dial != 0 && dial != 1) || (run != 0 && run != 1) || !hourOk ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    CMdpFrame frame;
    frame.address = static_cast<std::uint8_t>(address);
    frame.command = kMdpTime;
    frame.param = static_cast<std::uint8_t>(dial);
    frame.data[0] = static_cast<std::uint8_t>(hour);
    frame.data[1] = static_cast<std::uint8_t>(minute);
    frame.data[2] = static_cast<std::uint8_t>(second);
    frame.data[3] = static_cast<std::uint8_t>(run);
    return frame;
}

CMdpFrame MakeAllOffFrame() {
    CMdpFrame frame;
    frame.address = kMdpBroadcast;
    frame.command = kMdpAllOff;
    return frame;
}
