// The monitor's reading of a line: messages found wherever garbage sits, in chunks of any size.
#include <gtest/gtest.h>

#include "devices/console_frame.h"
#include "devices/mdp_commands.h"
#include "devices/rtd_frame.h"
#include "inputs/switch_frame.h"
#include "tools/board_stream.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Turns an encoder's result, whatever container it comes in, into a Bytes that the tests can join
// and edit.
template <typename A>
Bytes B(const A& a) {
    return Bytes(a.begin(), a.end());
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Feeds the bytes in chunks of `chunk` and describes the messages: "D11", "S5", "R<length>".
std::vector<std::string> Read(const Bytes& bytes, std::size_t chunk, CBoardStream* stream) {
    // A driver frame is written as D with its address, a switch frame as S with its number. A text
    // is F when the stream marks it as framed and R when it does not, so the tests can tell the
    // two apart.
    std::vector<std::string> seen;
    // The chunk has to be above zero, since the loop moves on by it.
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        // The last piece is cut to what is left: 10 bytes in chunks of 7 go in as 7 and then 3.
        const auto piece = std::span(bytes).subspan(at, std::min(chunk, bytes.size() - at));
        for (const auto& m : stream->Feed(piece)) {
            if (m.kind == CBoardMessage::EKind::DriverFrame)
                seen.push_back(std::string("D").append(std::to_string(m.frame.address)));
            if (m.kind == CBoardMessage::EKind::SwitchFrame)
                seen.push_back(std::string("S").append(std::to_string(m.switchNumber)));
            if (m.kind == CBoardMessage::EKind::RtdText)
                seen.push_back(
                    std::string(m.framed ? "F" : "R").append(std::to_string(m.text.size())));
        }
    }
    return seen;
}

TEST(BoardStream, FramesAmongGarbageInAnyChunks) {
    const Bytes digits = B(EncodeMdpFrame(*MakeDigitFrame(11, "406 2  6154 3")));
    Bytes badCheck = digits;
    // One flipped bit keeps the length, so the stream has to refuse the frame by its content and
    // still find the good frame right behind it.
    badCheck[22] ^= 1;
    // The console frame is expected as a driver frame for address 11 too, which is why the first
    // case begins with two D11 in a row.
    const Bytes console = B(*EncodeConsoleCourtFrame(CConsoleCourtState{}));
    const Bytes sw = B(*EncodeSwitchFrame(5));
    const std::string text(4100, 'x');
    const Bytes rtd =
        EncodeRtdFrame(1, kRtdCmdPicture,
                       std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"back to back", Cat({digits, console, sw, digits}), {"D11", "D11", "S5", "D11"}},
        {"leading garbage", Cat({{0x00, 0x13, 0x55, 0x55, 0xAA, 0xFF}, digits}), {"D11"}},
        {"bad check byte, then a good frame", Cat({badCheck, digits}), {"D11"}},
        {"interrupted frame", Cat({Bytes(digits.begin(), digits.begin() + 10), sw}), {"S5"}},
        {"a controller frame between driver frames",
         Cat({digits, rtd, digits}),
         {"D11", "F4100", "D11"}},
    };
    for (const Case& c : cases) {
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{5000}}) {
            SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
            // A new stream for each run keeps bytes left waiting by one case out of the next.
            CBoardStream stream;
            EXPECT_EQ(Read(c.bytes, chunk, &stream), c.seen);
        }
    }
}

TEST(BoardStream, PlainTextsOf4100CharactersAndResyncAtAPause) {
    const std::string first(4100, 'a'), second(4100, 'b');
    Bytes two(first.begin(), first.end());
    two.insert(two.end(), second.begin(), second.end());
    CBoardStream stream;
    // Nothing separates the two texts. The first ends at byte 4100, inside the fifth chunk of
    // 1000, so the stream has to split that chunk between both.
    EXPECT_EQ(Read(two, 1000, &stream), (std::vector<std::string>{"R4100", "R4100"}));

    // A reader that came in the middle of a text is back in step after the next pause.
    CBoardStream late;
    // The slice holds the last 1100 a's and the first 2000 b's. These 3100 characters are fewer
    // than 4100, so no text comes out.
    EXPECT_TRUE(Read(Bytes(two.begin() + 3000, two.begin() + 4100 + 2000), 512, &late).empty());
    // Were the 3100 characters still waiting, the first 1000 of the next text would complete a
    // false one.
    late.Quiet();
    EXPECT_EQ(Read(Bytes(first.begin(), first.end()), 512, &late),
              (std::vector<std::string>{"R4100"}));
    // The characters given up at the pause are counted as skipped: 1100 + 2000 = 3100.
    EXPECT_EQ(late.Skipped(), 3100u);
}

TEST(BoardStream, AfterFramesPrintableGarbageIsNotAText) {
    const Bytes digits = B(EncodeMdpFrame(*MakeDigitFrame(11, "406 2  6154 3")));
    Bytes damaged = digits;
    damaged[2] = 0x0C;  // a driver frame hit on the line: its digits must not start a text
    CBoardStream stream;
    EXPECT_EQ(Read(Cat({digits, damaged, digits}), 3, &stream),
              (std::vector<std::string>{"D11", "D11"}));
}
}  // namespace
