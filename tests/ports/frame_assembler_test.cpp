// The frame assembler on its own: bytes fed one at a time, frames counted as they pass their
// check (no configuration is attached, so the decoders apply nothing).
#include <gtest/gtest.h>

#include <cctype>

#include "config/configuration.h"
#include "inputs/input_frames.h"
#include "inputs/input_types.h"

namespace {

// A frame start whose check must fail: byte 6 is not 0x06.
Bytes BadStart(std::size_t length) {
    Bytes b(length, 0x11);
    b[0] = 0x55;
    b[1] = 0xAA;
    return b;
}

struct AssemblerCase {
    const char* name;
    int inputType;
    Bytes bytes;
    std::uint64_t frames;
};

std::uint64_t Feed(int inputType, const Bytes& bytes) {
    CZelTenPortInput input;
    input.SetInputType(inputType);
    input.SelectFrameHandlers();
    for (std::uint8_t b : bytes) input.AddReceivedByte(b);
    return input.GetFramesAccepted();
}

}  // namespace

TEST(FrameAssembler, FindsFramesWhereverTheGarbageSits) {
    const Bytes f = SwitchFrame(5);
    Bytes badCheck = f;
    badCheck[6] = 0x07;
    Bytes badTag = f;
    badTag[10] = 'X';
    // A rejected frame that holds 0x55 0xAA at index 9: the frame that starts there is kept.
    const Bytes nested = Concat({BadStart(9), f});
    Bytes lowerCase = f;
    for (std::size_t i = 8; i < 18; ++i)
        lowerCase[i] = static_cast<std::uint8_t>(std::tolower(lowerCase[i]));
    Bytes truncated = f;
    truncated.pop_back();
    Bytes console = ConsoleFrame(0x4A);
    console[10] = 0x55;
    console[11] = 0xAA;  // sync bytes inside a console frame's data are data
    console = WithCheck(console);
    Bytes badConsoleCheck = ConsoleFrame(0x11);
    badConsoleCheck[22] ^= 0x01;

    const AssemblerCase cases[] = {
        {"one switch frame", kInputSwitch, f, 1},
        {"leading garbage", kInputSwitch, Concat({{0x00, 0xAA, 0x55, 0x13, 0x55, 0x00, 0xFF}, f}),
         1},
        {"trailing garbage", kInputSwitch, Concat({f, {0x55, 0xAA, 0x01}}), 1},
        {"truncated frame", kInputSwitch, truncated, 0},
        {"bad byte 6", kInputSwitch, badCheck, 0},
        {"bad tag", kInputSwitch, badTag, 0},
        {"bad check then a frame", kInputSwitch, Concat({badCheck, f}), 1},
        {"frame start inside a rejected frame", kInputSwitch, nested, 1},
        {"interrupted frame", kInputSwitch, Concat({BadStart(12), f}), 1},
        // The rejected frame's last byte is the next frame's 0x55.
        {"frame starts at a rejected frame's last byte", kInputSwitch, Concat({BadStart(38), f}),
         1},
        {"back to back", kInputSwitch, Concat({f, f, f}), 3},
        {"lower-case tag", kInputSwitch, lowerCase, 1},
        // A stray 0x55 (line noise) right before a frame does not cost that frame.
        {"0x55 0x55 0xAA keeps the frame", kInputSwitch, Concat({{0x55}, f}), 1},
        {"0x55 0x55 0xAA then a frame", kInputSwitch, Concat({{0x55}, f, f}), 2},
        {"0x55 0x55 0x55 0xAA keeps the frame", kInputSwitch, Concat({{0x55, 0x55}, f}), 1},
        {"0x55 then garbage then a frame", kInputSwitch, Concat({{0x55, 0x13}, f}), 1},
        {"console frames on a switch input", kInputSwitch,
         Concat({ConsoleFrame(0x4A), ConsoleFrame(0x4A), ConsoleFrame(0x4A)}), 0},
        {"console frame", kInputKestrix, ConsoleFrame(0x4A), 1},
        {"console frame, HX 700", kInputHx700, ConsoleFrame(0x0B), 1},
        {"lowest type byte", kInputKestrix, ConsoleFrame(0x0B), 1},
        {"highest type byte", kInputKestrix, ConsoleFrame(0x12), 1},
        {"type byte below the range", kInputKestrix, ConsoleFrame(0x0A), 0},
        {"type byte above the range", kInputKestrix, ConsoleFrame(0x13), 0},
        {"type byte 0x20 refused at once", kInputKestrix,
         Concat({{0x55, 0xAA, 0x20}, ConsoleFrame(0x4A)}), 1},
        {"sync bytes in console data", kInputKestrix, Concat({console, ConsoleFrame(0x11)}), 2},
        {"console garbage and back to back", kInputHx700,
         Concat({{0x55, 0x01, 0xAA}, ConsoleFrame(0x0C), ConsoleFrame(0x0D)}), 2},
        {"bad console check byte", kInputKestrix, badConsoleCheck, 0},
        {"bad console check byte then a frame", kInputKestrix,
         Concat({badConsoleCheck, ConsoleFrame(0x11)}), 1},
        {"switch frame on a console input", kInputKestrix, f, 0},
        {"unknown input type", 7, Concat({f, ConsoleFrame(0x4A)}), 0},
    };
    for (const AssemblerCase& c : cases) EXPECT_EQ(Feed(c.inputType, c.bytes), c.frames) << c.name;
}

TEST(FrameAssembler, UnknownInputTypeNeverBuffersAStreamOfSyncBytes) {
    CZelTenPortInput input;
    input.SetInputType(7);
    input.SelectFrameHandlers();
    input.AddReceivedByte(0x55);
    for (int i = 0; i < 100000; ++i) input.AddReceivedByte(0xAA);
    EXPECT_EQ(input.GetFrameText(0, 100000), "");
}

TEST(FrameAssembler, FrameTextStopsAtAZeroByteOrTheEnd) {
    CZelTenPortInput input;
    input.SelectFrameHandlers();
    const Bytes f = SwitchFrameText("7");  // bytes 19 and 20 are zero
    for (std::size_t i = 0; i < 20; ++i) input.AddReceivedByte(f[i]);
    EXPECT_EQ(input.GetFrameText(8, 10), "SWITCH\\MSG");
    EXPECT_EQ(input.GetFrameText(18, 3), "7");
    EXPECT_EQ(input.GetFrameText(8, 3), "SWI");
    EXPECT_EQ(input.GetFrameText(15, 100), "MSG7");
    EXPECT_EQ(input.GetFrameText(25, 3), "");
    EXPECT_EQ(input.GetFrameText(-1, 3), "");
}

// Noise cuts a console frame short: the next frame's bytes complete it to 23, its check byte
// fails, and the next frame, which began inside it, is still assembled (whatever the cut).
TEST(FrameAssembler, AConsoleFrameCutByNoiseCostsOnlyItself) {
    const Bytes cut = ConsoleFrame(0x0D, '4');
    const Bytes next = ConsoleFrame(0x0E, '3');
    for (int input : {kInputKestrix, kInputHx700}) {
        for (std::size_t length = 3; length < cut.size(); ++length) {
            SCOPED_TRACE("cut after " + std::to_string(length) + " bytes");
            const Bytes head(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_EQ(Feed(input, Concat({head, next})), 1u);
            EXPECT_EQ(Feed(input, Concat({head, next, next})), 2u);
            // A frame start inside the rejected bytes whose type byte no console sends is data.
            EXPECT_EQ(Feed(input, Concat({head, {0x55, 0xAA, 0x20}, next})), 1u);
        }
    }
}
