// The switch frame a court controller sends, byte for byte, and the reading of its number.
#include <gtest/gtest.h>

#include <vector>

#include "inputs/switch_frame.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

TEST(SwitchFrame, EncodesByteExact) {
    const auto frame = EncodeSwitchFrame(7);
    ASSERT_TRUE(frame);
    EXPECT_EQ(
        Bytes(frame->begin(), frame->end()),
        (Bytes{0x55, 0xAA, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x53, 0x57, 0x49, 0x54, 0x43,
               0x48, 0x5C, 0x4D, 0x53, 0x47, 0x30, 0x30, 0x37, 0x00, 0x00, 0x00, 0x00, 0x00,
               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_FALSE(EncodeSwitchFrame(-1));
    EXPECT_FALSE(EncodeSwitchFrame(1000));
}

TEST(SwitchFrame, NumberIsReadAsDecimalText) {
    struct Case {
        std::string text;
        int number;
    };
    // Reading skips leading blanks, accepts a sign and stops at the first character that is not a
    // digit, so "1a2" gives 1. Text without a number gives 0, not a refusal. Only three characters
    // count, so "1234" gives 123.
    const Case cases[] = {{"007", 7}, {"999", 999}, {" 12", 12}, {"5", 5},  {"-1", -1},   {"+3", 3},
                          {"1a2", 1}, {"ab", 0},    {"", 0},     {"  ", 0}, {"1234", 123}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecodeSwitchFrame(EncodeSwitchFrameText(c.text)), c.number);
    }
    for (int n : {0, 1, 42, 999}) EXPECT_EQ(DecodeSwitchFrame(*EncodeSwitchFrame(n)), n);
}

TEST(SwitchFrame, CheckAcceptsAnyLetterCaseAndNothingElse) {
    SwitchFrameBytes lower = *EncodeSwitchFrame(3);
    // Bytes 8 to 17 hold the fixed text that the check compares; the number starts at byte 18.
    // tolower changes only the letters among them.
    for (int i = 8; i < 18; ++i) lower[i] = static_cast<std::uint8_t>(std::tolower(lower[i]));
    EXPECT_EQ(DecodeSwitchFrame(lower), 3);
    SwitchFrameBytes badType = *EncodeSwitchFrame(3);
    badType[6] = 0x07;
    EXPECT_FALSE(DecodeSwitchFrame(badType));
    SwitchFrameBytes badText = *EncodeSwitchFrame(3);
    // Byte 14 lies within the fixed text, and '/' is no other case of the character there, so the
    // frame is refused.
    badText[14] = '/';
    EXPECT_FALSE(DecodeSwitchFrame(badText));
    const SwitchFrameBytes good = *EncodeSwitchFrame(3);
    // A whole frame has 39 bytes; one byte less must be refused.
    EXPECT_FALSE(DecodeSwitchFrame(std::span(good).first(38)));
}
}  // namespace
