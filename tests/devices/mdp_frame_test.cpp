// The driver frame codec and the frame of every command, byte for byte.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "devices/mdp_commands.h"
#include "devices/mdp_frame.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Copies the encoded frame into a growable vector, so the tests below can compare it with a byte
// list and also shorten, extend or damage it.
Bytes Encoded(const CMdpFrame& frame) {
    const MdpFrameBytes b = EncodeMdpFrame(frame);
    return Bytes(b.begin(), b.end());
}

// 0xF4 is the published check value of this CRC for the nine digits "123456789". An empty range
// must return 0x00, the value the calculation starts from.
TEST(MdpFrame, CheckByteIsCrc8WithPolynomial07) {
    const std::string_view text = "123456789";
    EXPECT_EQ(MdpCrc8({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), 0xF4);
    EXPECT_EQ(MdpCrc8({}), 0x00);
}

// Each row gives the builder's result and the 23 bytes expected on the wire: two sync bytes,
// address, command letter, two parameter bytes, 16 data bytes and the check byte. For segment 7 of
// digit 3 on driver 20 that means 0x14, 0x53, then 3 and 0 as parameters, with 7 and 1 opening the
// data.
TEST(MdpFrame, EveryCommandEncodesByteExact) {
    struct Case {
        const char* name;
        std::optional<CMdpFrame> frame;
        Bytes bytes;
    };
    // The name has 21 characters, so it fills one part with 16 ("Alexandra Smith-") and leaves 5
    // ("Jones") for a second. Both asserts must come before the table, which reads elements 0 and
    // 1.
    const auto matrix = MakeMatrixFrames(221, 96, "Alexandra Smith-Jones");
    ASSERT_TRUE(matrix);
    ASSERT_EQ(matrix->size(), 2u);
    const Case cases[] = {
        {"digits",
         MakeDigitFrame(11, "406 2  6154 3"),
         {0x55, 0xAA, 0x0B, 0x44, 0x00, 0x00, 0x34, 0x30, 0x36, 0x20, 0x32, 0x20,
          0x20, 0x36, 0x31, 0x35, 0x34, 0x20, 0x33, 0x20, 0x20, 0x20, 0x78}},
        {"declare", MakeDeclareFrame(221, 96, 1), {0x55, 0xAA, 0xDD, 0x52, 0x01, 0x00, 0x60, 0x00,
                                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6F}},
        {"segment", MakeSegmentFrame(20, 3, 7, 1), {0x55, 0xAA, 0x14, 0x53, 0x03, 0x00, 0x07, 0x01,
                                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x8E}},
        {"time",
         MakeTimeFrame(20, 1, 1, 12, 5, 30),
         {0x55, 0xAA, 0x14, 0x54, 0x01, 0x00, 0x0C, 0x05, 0x1E, 0x01, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB9}},
        {"all off", MakeAllOffFrame(), {0x55, 0xAA, 0x00, 0x4F, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x85}},
        {"matrix part 1 of 2", (*matrix)[0], {0x55, 0xAA, 0xDD, 0x4D, 0x60, 0x10, 0x41, 0x6C,
                                              0x65, 0x78, 0x61, 0x6E, 0x64, 0x72, 0x61, 0x20,
                                              0x53, 0x6D, 0x69, 0x74, 0x68, 0x2D, 0xED}},
        {"matrix part 2 of 2", (*matrix)[1], {0x55, 0xAA, 0xDD, 0x4D, 0x60, 0x11, 0x4A, 0x6F,
                                              0x6E, 0x65, 0x73, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E}},
    };
    // Each row is checked both ways: the frame must encode to the listed bytes, and those bytes
    // must decode to an equal frame. The optional is asserted first because a builder returns an
    // empty one when it refuses its arguments.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.frame);
        EXPECT_EQ(Encoded(*c.frame), c.bytes);
        const auto decoded = DecodeMdpFrame(c.bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, *c.frame);
    }
}

// Starts from a frame known to decode, so each refusal below comes from the single change made to
// it.
TEST(MdpFrame, DecodeRefusesDamagedFrames) {
    const Bytes good = Encoded(*MakeDigitFrame(11, "406 2  6154 3"));
    ASSERT_TRUE(DecodeMdpFrame(good));
    // The flip at byte 2 turns address 0x0B into 0x0A, which is still a usable address, so only
    // the check byte can reveal it. Flips in the first two bytes break the sync instead.
    for (std::size_t i = 0; i < good.size(); ++i) {
        Bytes bad = good;
        bad[i] ^= 0x01;  // one flipped bit anywhere: sync, body or check byte
        EXPECT_FALSE(DecodeMdpFrame(bad)) << "byte " << i;
    }
    // The length has to be exactly 23 bytes: 22 and 24 are both refused, even though the longer
    // input begins with a complete good frame.
    EXPECT_FALSE(DecodeMdpFrame(Bytes(good.begin(), good.end() - 1)));
    Bytes longer = good;
    longer.push_back(0);
    EXPECT_FALSE(DecodeMdpFrame(longer));
    // The body form starts after the two sync bytes and still ends with the check byte, so 21
    // bytes are accepted and 20 are not.
    EXPECT_FALSE(DecodeMdpFrameBody(Bytes(good.begin() + 2, good.end() - 1)));
    EXPECT_TRUE(DecodeMdpFrameBody(Bytes(good.begin() + 2, good.end())));
}

TEST(MdpFrame, DigitTextSpreadsOverConsecutiveDrivers) {
    // 16 + 16 + 3 characters need three drivers, so the frames go to addresses 11, 12 and 13 and
    // the last one is filled up with spaces.
    const std::string text =
        "0123456789ABCDEF"
        "abcdefghijklmnop"
        "xyz";
    const auto frames = MakeDigitFrames(11, text);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*frames)[i].address, 11 + i);
    EXPECT_EQ(std::string((*frames)[1].data.begin(), (*frames)[1].data.end()), "abcdefghijklmnop");
    EXPECT_EQ(std::string((*frames)[2].data.begin(), (*frames)[2].data.end()), "xyz             ");
    // An empty text still yields one frame of 16 spaces. Returning no frame would leave the old
    // digits standing on the driver.
    const auto blank = MakeDigitFrames(20, "");
    ASSERT_TRUE(blank);
    ASSERT_EQ(blank->size(), 1u);
    EXPECT_EQ(std::string((*blank)[0].data.begin(), (*blank)[0].data.end()), std::string(16, ' '));
    // A text that would run past the last address is refused as a whole.
    EXPECT_FALSE(MakeDigitFrames(254, std::string(17, '1')));
}

// Most calls sit one step outside a limit. A declaration takes addresses 1 to 254, since 0 and 255
// are refused, and its size must fit one byte, so 256 fails. Digits run from 0 to 15, segments
// from 0 to 7, and a segment state is 0 or 1.
TEST(MdpFrame, BuildersRefuseWhatNoDriverAccepts) {
    EXPECT_FALSE(MakeDeclareFrame(0, 16, 0));
    EXPECT_FALSE(MakeDeclareFrame(255, 16, 0));
    EXPECT_FALSE(MakeDeclareFrame(11, 15, 0));
    EXPECT_FALSE(MakeDeclareFrame(11, 256, 0));
    EXPECT_FALSE(MakeDeclareFrame(11, 16, 2));
    EXPECT_FALSE(MakeSegmentFrame(20, 16, 7, 1));
    EXPECT_FALSE(MakeSegmentFrame(20, 3, 8, 1));
    EXPECT_FALSE(MakeSegmentFrame(20, 3, 7, 2));
    EXPECT_FALSE(MakeTimeFrame(20, 1, 1, 0, 0, 0));  // the 12-hour dial has no hour 0
    EXPECT_FALSE(MakeTimeFrame(20, 1, 1, 13, 0, 0));
    EXPECT_TRUE(MakeTimeFrame(20, 0, 1, 0, 0, 0));  // the 24-hour dial has
    EXPECT_FALSE(MakeTimeFrame(20, 0, 1, 24, 0, 0));
    EXPECT_FALSE(MakeTimeFrame(20, 1, 1, 12, 60, 0));
    EXPECT_FALSE(MakeTimeFrame(20, 1, 1, 12, 0, 60));
    EXPECT_FALSE(MakeMatrixFrames(221, 0, "x"));
    EXPECT_FALSE(MakeMatrixFrames(221, 256, "x"));
    // 256 characters are 16 parts of 16, the most that the four-bit part index can number; one
    // more character makes the builder refuse the whole text.
    EXPECT_TRUE(MakeMatrixFrames(221, 96, std::string(256, 'x')));
    EXPECT_FALSE(MakeMatrixFrames(221, 96, std::string(257, 'x')));
}

// The part byte holds the part count minus one in its high half and the index in its low half:
// 0x00 is the only part of one, 0xFF is index 15 of 16.
TEST(MdpFrame, MatrixPartsAndEmptyText) {
    const auto empty = MakeMatrixFrames(230, 48, "");
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->size(), 1u);
    EXPECT_EQ((*empty)[0].part, 0x00);
    // An empty text is still sent, as one part whose data starts with zero, so the area can be
    // cleared.
    EXPECT_EQ((*empty)[0].data[0], 0x00);
    const auto sixteen = MakeMatrixFrames(230, 48, std::string(16, 'a'));
    ASSERT_EQ(sixteen->size(), 1u);
    const auto full = MakeMatrixFrames(230, 48, std::string(256, 'a'));
    ASSERT_EQ(full->size(), 16u);
    EXPECT_EQ(full->back().part, 0xFF);
    EXPECT_EQ(full->back().PartIndex(), 15);
    EXPECT_EQ(full->back().PartCount(), 16);
}

// Frames with equal keys may replace one another. The two segment frames for digit 3 differ only
// in their first data byte, so the key must include it there, yet it must ignore the same byte in
// a digits frame.
TEST(MdpFrame, KeysSeparateEverythingANewerFrameMustNotReplace) {
    const auto digits11 = *MakeDigitFrame(11, "1");
    const auto digits12 = *MakeDigitFrame(12, "1");
    const auto point3 = *MakeSegmentFrame(20, 3, 7, 1);
    const auto point4 = *MakeSegmentFrame(20, 4, 7, 1);
    const auto segment3g = *MakeSegmentFrame(20, 3, 6, 1);
    const auto home = (*MakeMatrixFrames(221, 48, "a"))[0];
    const auto visitor = (*MakeMatrixFrames(221, 96, "a"))[0];
    const std::vector<int> keys = {
        MdpFrameKey(digits11),  MdpFrameKey(digits12), MdpFrameKey(point3), MdpFrameKey(point4),
        MdpFrameKey(segment3g), MdpFrameKey(home),     MdpFrameKey(visitor)};
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (std::size_t j = i + 1; j < keys.size(); ++j) EXPECT_NE(keys[i], keys[j]);
    // A newer text for the same driver keeps its key, whatever the digits.
    EXPECT_EQ(MdpFrameKey(digits11), MdpFrameKey(*MakeDigitFrame(11, "2")));
    // On and off for the same segment share a key, so the later state replaces the earlier one.
    EXPECT_EQ(MdpFrameKey(point3), MdpFrameKey(*MakeSegmentFrame(20, 3, 7, 0)));
}
}  // namespace
