/*
 * Checks the RTD framing from the check sum up to a stream reader. EncodeRtdFrame wraps a text,
 * DecodeRtdFrame looks for one frame in a buffer and reports how many bytes may be dropped, and
 * CRtdFrameReader keeps unfinished bytes between Feed calls and returns complete frames. The tests
 * damage frames, mix in garbage and cut the stream at many places, because real frames must
 * survive all of that.
 */
#include "devices/rtd_frame.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds bytes from a text. A literal passed here ends at its first zero byte, so inputs
// containing zeros are written as Bytes lists instead.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
// The left operand is taken by value, so appending leaves the caller's bytes unchanged.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// "HELLO" to address 1 as a picture, worked out by hand from docs/rtd-framing.md.
const Bytes kHelloFrame = {0x02, 0x01, 0x02, 0x00, 0x05, 'H', 'E', 'L', 'L', 'O', 0x03, 0x67, 0x2C};

// 0x29B1 is the known result for polynomial 0x1021 with start value 0xFFFF. With no bytes the
// start value comes back untouched.
TEST(RtdCrc16, MatchesTheStandardCheckValue) {
    EXPECT_EQ(RtdCrc16(B("123456789")), 0x29B1);
    EXPECT_EQ(RtdCrc16({}), 0xFFFF);
}

// Eight bytes at a time and the bytes left over: every length up to three blocks and a tail,
// and a whole picture, against the CRC worked out a bit at a time.
TEST(RtdCrc16, EveryLengthMatchesTheCrcBitByBit) {
    // The slow reference: each byte enters at the top of the register and is shifted out highest
    // bit first. The casts cut the int results back to 16 bits.
    auto bitwise = [](const Bytes& bytes) {
        std::uint16_t crc = 0xFFFF;
        for (std::uint8_t b : bytes) {
            crc = static_cast<std::uint16_t>(crc ^ (b << 8));
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                     : static_cast<std::uint16_t>(crc << 1);
        }
        return crc;
    };
    std::mt19937 random(7);
    Bytes bytes;
    // A byte is appended after each check, so the rounds cover lengths 0 to 33 and each input
    // extends the previous one.
    for (std::size_t length = 0; length <= 33; ++length) {
        EXPECT_EQ(RtdCrc16(bytes), bitwise(bytes)) << length << " bytes";
        bytes.push_back(static_cast<std::uint8_t>(random()));
    }
    // 4104 bytes are 513 blocks of eight with nothing left over.
    Bytes picture(4104);
    for (std::uint8_t& b : picture) b = static_cast<std::uint8_t>(random());
    EXPECT_EQ(RtdCrc16(picture), bitwise(picture));
}

TEST(RtdFrame, EncodesByteExact) {
    EXPECT_EQ(EncodeRtdFrame(1, kRtdCmdPicture, B("HELLO")), kHelloFrame);
    // An empty text: header, ETX and the CRC over ADDR CMD 00 00.
    const Bytes empty = EncodeRtdFrame(0x7F, 0x02, {});
    // The CRC covers address, command and length but not the STX or ETX, and goes out high byte
    // first.
    const std::uint16_t crc = RtdCrc16(Bytes{0x7F, 0x02, 0x00, 0x00});
    EXPECT_EQ(empty, (Bytes{0x02, 0x7F, 0x02, 0x00, 0x00, 0x03, static_cast<std::uint8_t>(crc >> 8),
                            static_cast<std::uint8_t>(crc & 0xFF)}));
}

// 4100 is 0x1004, so the length bytes are 0x10 and 0x04. The text starts after five header bytes,
// which puts the ETX at index 5 + 4100.
TEST(RtdFrame, LengthIsBigEndianAndLimited) {
    const Bytes text(4100, ' ');
    const Bytes frame = EncodeRtdFrame(1, 2, text);
    ASSERT_EQ(frame.size(), 4100 + kRtdOverhead);
    EXPECT_EQ(frame[3], 0x10);
    EXPECT_EQ(frame[4], 0x04);
    EXPECT_EQ(frame[5 + 4100], kRtdEtx);
    EXPECT_EQ(EncodeRtdFrame(1, 2, Bytes(kRtdMaxText, 'x')).size(), kRtdMaxText + kRtdOverhead);
    // A text one byte over the limit gives an empty vector, the encoder's sign of refusal; it is
    // not cut short.
    EXPECT_TRUE(EncodeRtdFrame(1, 2, Bytes(kRtdMaxText + 1, 'x')).empty());
}

TEST(RtdFrame, DecodesWhatItEncodes) {
    // Texts holding the frame's own marker bytes are carried as they are (the length decides).
    for (const Bytes& text :
         {B(""), B("HELLO"), Bytes{0x02, 0x03, 0x02, 0x00, 0xFF}, Bytes(kRtdMaxText, 0x03)}) {
        const Bytes frame = EncodeRtdFrame(9, 2, text);
        const RtdDecodeResult r = DecodeRtdFrame(frame);
        ASSERT_EQ(r.status, RtdDecodeStatus::kFrame);
        EXPECT_EQ(r.consumed, frame.size());
        EXPECT_EQ(r.skipped, 0u);
        EXPECT_EQ(r.address, 9);
        EXPECT_EQ(r.command, 2);
        EXPECT_EQ(Bytes(r.text.begin(), r.text.end()), text);
    }
}

// The command byte 0x02 has the same value as an STX, so a damaged copy holds a false start two
// bytes in. The decoder has to get past that as well and count the whole copy as skipped.
TEST(RtdFrame, DecoderSkipsGarbageAndDamagedFrames) {
    Bytes badCrc = kHelloFrame;
    badCrc[12] ^= 0x01;
    Bytes badEtx = kHelloFrame;
    badEtx[10] = 0x04;
    Bytes badText = kHelloFrame;
    badText[6] = 'e';
    // This length, 65535, is over the limit, so the header has to be dropped at once instead of
    // waiting for text that never comes.
    const Bytes hugeLength = {0x02, 0x01, 0x02, 0xFF, 0xFF};
    struct Case {
        const char* what;
        Bytes input;
        std::size_t skipped;  // bytes before the good frame
    };
    const std::vector<Case> cases = {
        {"leading garbage", Cat(B("xyz"), kHelloFrame), 3},
        {"bad check", Cat(badCrc, kHelloFrame), badCrc.size()},
        {"missing ETX", Cat(badEtx, kHelloFrame), badEtx.size()},
        {"changed text", Cat(badText, kHelloFrame), badText.size()},
        {"length beyond the limit", Cat(hugeLength, kHelloFrame), hugeLength.size()},
        {"interrupted frame", Cat(Bytes(kHelloFrame.begin(), kHelloFrame.begin() + 7), kHelloFrame),
         7},
    };
    // In the interrupted case the cut frame claims five text bytes, so its ETX should stand at
    // index 10. The second frame's length byte 0x00 is there, so the first seven bytes are
    // skipped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RtdDecodeResult r = DecodeRtdFrame(c.input);
        ASSERT_EQ(r.status, RtdDecodeStatus::kFrame);
        EXPECT_EQ(r.skipped, c.skipped);
        EXPECT_EQ(r.consumed, c.input.size());
        EXPECT_EQ(Bytes(r.text.begin(), r.text.end()), B("HELLO"));
    }
}

// Cuts the frame after 1 to 12 bytes. Consuming more than the two garbage bytes would lose the
// start of a frame whose rest is still to come.
TEST(RtdFrame, PartialFrameAsksForMore) {
    for (std::size_t n = 1; n < kHelloFrame.size(); ++n) {
        const Bytes part = Cat(B("ab"), Bytes(kHelloFrame.begin(), kHelloFrame.begin() + n));
        const RtdDecodeResult r = DecodeRtdFrame(part);
        EXPECT_EQ(r.status, RtdDecodeStatus::kNeedMore) << n;
        EXPECT_EQ(r.consumed, 2u) << n;  // the garbage may go, the start of the frame stays
    }
    // Without an STX nothing can become a frame later, so all 13 bytes may go.
    const RtdDecodeResult none = DecodeRtdFrame(B("no frame here"));
    EXPECT_EQ(none.status, RtdDecodeStatus::kNoFrame);
    EXPECT_EQ(none.consumed, 13u);
}

TEST(RtdFrameReader, FramesSplitAnywhereComeOutWhole) {
    const Bytes a = EncodeRtdFrame(1, 2, B("first picture"));
    const Bytes b = EncodeRtdFrame(2, 2, B("second"));
    // The two stray STX bytes before the second frame make a false header with length 0x0202, or
    // 514, more than the stream still holds. The reader must find the real frame without waiting
    // for that text to arrive.
    const Bytes stream = Cat(Cat(Cat(B("\x01junk"), a), B("\x02\x02")), b);
    // Chunk sizes run from single bytes to the whole stream, so a cut falls at every position.
    for (std::size_t chunk = 1; chunk <= stream.size(); ++chunk) {
        CRtdFrameReader reader;
        std::vector<CRtdFrameReader::Frame> frames;
        for (std::size_t i = 0; i < stream.size(); i += chunk) {
            const std::size_t n = std::min(chunk, stream.size() - i);
            for (auto& f : reader.Feed(std::span(stream).subspan(i, n))) frames.push_back(f);
        }
        ASSERT_EQ(frames.size(), 2u) << chunk;
        EXPECT_EQ(frames[0].address, 1);
        EXPECT_EQ(frames[0].text, B("first picture"));
        EXPECT_EQ(frames[1].address, 2);
        EXPECT_EQ(frames[1].text, B("second"));
        // Five bytes of leading junk plus the two stray STX bytes make 7, whatever the chunk size.
        EXPECT_EQ(reader.Skipped(), 7u) << chunk;
    }
}

}  // namespace

namespace {

// Garbage of every kind between frames (STX bytes included, stray length fields that reach past
// the next frames) never costs a real frame, however the stream is cut into chunks.
TEST(RtdFrameReader, GarbageNeverCostsARealFrame) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(2026);
    std::uniform_int_distribution<int> byte(0, 255), small(0, 40), pick(0, 3);
    for (int round = 0; round < 200; ++round) {
        Bytes stream;
        std::vector<Bytes> texts;
        for (int f = 0; f < 8; ++f) {
            for (int g = small(rng); g > 0; --g)  // garbage, rich in STX and ETX
                stream.push_back(pick(rng) == 0   ? kRtdStx
                                 : pick(rng) == 0 ? kRtdEtx
                                                  : static_cast<std::uint8_t>(byte(rng)));
            Bytes text(static_cast<std::size_t>(small(rng) * 7));
            for (auto& b : text) b = static_cast<std::uint8_t>(byte(rng));
            // The frame's position serves as its address, so the check at the end can detect a
            // lost, repeated or reordered frame.
            const Bytes frame = EncodeRtdFrame(static_cast<std::uint8_t>(f), 2, text);
            if (pick(rng) == 0) {  // a damaged copy first
                Bytes bad = frame;
                // Flips one bit in a random byte. When it hits the length field, the damaged copy
                // may claim text reaching into the good frame that follows.
                bad[static_cast<std::size_t>(byte(rng)) % bad.size()] ^= 0x40;
                stream.insert(stream.end(), bad.begin(), bad.end());
            }
            stream.insert(stream.end(), frame.begin(), frame.end());
            texts.push_back(text);
        }
        CRtdFrameReader reader;
        std::vector<CRtdFrameReader::Frame> got;
        for (std::size_t i = 0; i < stream.size();) {
            // Chunks are 1 to 121 bytes long, cut to what is left of the stream.
            const std::size_t n = std::min<std::size_t>(1 + small(rng) * 3, stream.size() - i);
            for (auto& f : reader.Feed(std::span(stream).subspan(i, n))) got.push_back(f);
            i += n;
        }
        // Each real frame exactly once, in order (a damaged copy never passes the checks).
        std::vector<Bytes> unique;
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].address, i) << "round " << round;
            unique.push_back(got[i].text);
        }
        EXPECT_EQ(unique, texts) << "round " << round;
    }
}

}  // namespace
