// The driver library's calls: argument checks, and frames on a real line (a pseudo-terminal).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "devices/console_frame.h"
#include "devices/mdp_commands.h"
#include "devices/mdp_describe.h"
#include "devices/mdp_driver_picture.h"
#include "devices/mdp_frame.h"
#include "devices/zelmdp.h"
#include "support/pty_pair.h"

namespace {
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Points a serial port at the slave end of the pair, so that what the library writes can be read
// from the far side.
PortSettings PtySettings(const PtyPair& pty, int port) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = port;
    s.strName = pty.SlavePath();
    return s;
}

// Reads `count` frames from the far side; every 23 bytes must be one valid frame.
std::vector<CMdpFrame> ReceiveFrames(PtyPair& pty, std::size_t count) {
    // Asks for exactly the expected bytes. When fewer come within the time limit, the size check
    // below fails but the whole frames that did come are still returned.
    const Bytes bytes = pty.Receive(count * kMdpFrameLength, 3s);
    std::vector<CMdpFrame> frames;
    for (std::size_t at = 0; at + kMdpFrameLength <= bytes.size(); at += kMdpFrameLength) {
        const auto frame = DecodeMdpFrame(std::span(bytes).subspan(at, kMdpFrameLength));
        EXPECT_TRUE(frame) << "bad frame at byte " << at << ": "
                           << HexBytes(std::span(bytes).subspan(at, kMdpFrameLength));
        // A bad frame is reported and left out, so the result can be shorter than count. Callers
        // check the size, or use at(), before they index it.
        if (frame) frames.push_back(*frame);
    }
    EXPECT_EQ(bytes.size(), count * kMdpFrameLength);
    return frames;
}

// Reads until the line has been quiet for a while.
Bytes ReceiveUntilQuiet(PtyPair& pty) {
    // A read that brings nothing within 500 ms ends the loop, so this suits a sender that has
    // finished, not one that may pause for longer.
    Bytes all;
    for (;;) {
        const Bytes more = pty.Receive(64 * 1024, 500ms);
        if (more.empty()) return all;
        all.insert(all.end(), more.begin(), more.end());
    }
}

// Copies the encoded frame into a vector so that it can be compared with a literal list of bytes.
Bytes Encoded(const CMdpFrame& f) {
    const auto b = EncodeMdpFrame(f);
    return Bytes(b.begin(), b.end());
}

// Gives each test port 7101, defined and open on a pseudo-terminal of its own. No driver is
// declared yet: a test declares what it needs and reads those frames away before it looks at later
// ones.
class ZelMdpOnPty : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failure in here skips the test body, but TearDown still runs.
        ASSERT_TRUE(m_pty.Ok());
        ASSERT_EQ(zelmdpDefinePort(kPort, PtySettings(m_pty, kPort)), 0);
        ASSERT_EQ(zelmdpOpenComm(kPort), 0);
    }
    // The result is not checked, because some tests close the port themselves and a second close
    // is refused.
    void TearDown() override { zelmdpCloseComm(kPort); }
    static constexpr int kPort = 7101;
    PtyPair m_pty;
};

TEST(ZelMdpLibrary, CallsOnPortsNeverOpenedFail) {
    // No other test here uses this number, so the port is undefined in whatever order the tests
    // run. Zero means success in these calls, so anything else counts as a refusal.
    const int port = 9001;
    EXPECT_NE(zelmdpOpenComm(port), 0);  // never defined
    EXPECT_NE(zelmdpCloseComm(port), 0);
    EXPECT_NE(zelmdpAddDrivers(port, 11, 8, 16, 0), 0);
    EXPECT_NE(zelmdpSetTOD(port, 20, 1, 1, 12, 0, 0), 0);
    EXPECT_NE(zelmdpSetDigitString(port, 11, 1, "1"), 0);
    EXPECT_NE(zelmdpSetSegment(port, 20, 3, 7, 1), 0);
    EXPECT_NE(zelmdpSetMatrixString(port, 221, 48, 1, "x", 82), 0);
    EXPECT_NE(zelmdpSetAllDriversOff(port), 0);
    EXPECT_NE(zelmdpDumpBuffer(port), 0);
    EXPECT_NE(zelmdpDefinePort(port, PortSettings{}), 0);  // settings without a device
}

// Defining a port does not need the device to be there. The missing device shows at the open, and
// after that failure the port goes on refusing calls.
TEST(ZelMdpLibrary, OpenCommOfADeviceThatDoesNotOpenFails) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.strName = "/dev/zeltennis-no-such-device";
    ASSERT_EQ(zelmdpDefinePort(9002, s), 0);
    EXPECT_NE(zelmdpOpenComm(9002), 0);
    EXPECT_NE(zelmdpAddDrivers(9002, 11, 8, 16, 0), 0);
}

// The calls of a standard-layout output, in the order it makes them, arrive byte for byte.
TEST_F(ZelMdpOnPty, StandardOutputCallsArriveAsFrames) {
    ASSERT_EQ(zelmdpAddDrivers(kPort, 11, 8, 16, 0), 0);
    ASSERT_EQ(zelmdpAddDrivers(kPort, 20, 1, 16, 1), 0);
    ASSERT_EQ(zelmdpAddDrivers(kPort, 221, 8, 96, 1), 0);
    ASSERT_EQ(zelmdpAddDrivers(kPort, 230, 1, 96, 1), 0);
    ASSERT_EQ(zelmdpAddDrivers(kPort, 254, 1, 16, 1), 0);
    ASSERT_EQ(zelmdpSetTOD(kPort, 20, 1, 1, 12, 5, 30), 0);
    // Each driver declared gives one frame, in the order of the calls: 0 to 7 are drivers 11 to
    // 18, 8 is driver 20, 9 to 16 are 221 to 228, 17 is 230, 18 is 254, and 19 is the time.
    const auto declared = ReceiveFrames(m_pty, 8 + 1 + 8 + 1 + 1 + 1);
    ASSERT_EQ(declared.size(), 20u);
    EXPECT_EQ(declared[0], *MakeDeclareFrame(11, 16, 0));
    EXPECT_EQ(declared[7], *MakeDeclareFrame(18, 16, 0));
    EXPECT_EQ(declared[8], *MakeDeclareFrame(20, 16, 1));
    EXPECT_EQ(declared[16], *MakeDeclareFrame(228, 96, 1));
    EXPECT_EQ(declared[18], *MakeDeclareFrame(254, 16, 1));
    // Literal bytes pin the format on the line itself. A comparison with a frame built by the same
    // helpers would still pass if encoding and decoding changed together.
    EXPECT_EQ(Encoded(declared[19]),
              (Bytes{0x55, 0xAA, 0x14, 0x54, 0x01, 0x00, 0x0C, 0x05, 0x1E, 0x01, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB9}));

    // 128 court digits: court 3 is characters 32 to 47, so driver 13.
    std::string courts(128, ' ');
    courts.replace(32, 16, "406 2  6154 3   ");
    // One call serves eight drivers: the text is cut into pieces of 16 characters, and piece i
    // goes to address 11 + i.
    ASSERT_EQ(zelmdpSetDigitString(kPort, 11, 1, courts.c_str()), 0);
    const auto digits = ReceiveFrames(m_pty, 8);
    ASSERT_EQ(digits.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(digits[i].address, 11 + i);
    EXPECT_EQ(Encoded(digits[2]),
              (Bytes{0x55, 0xAA, 0x0D, 0x44, 0x00, 0x00, 0x34, 0x30, 0x36, 0x20, 0x32, 0x20,
                     0x20, 0x36, 0x31, 0x35, 0x34, 0x20, 0x33, 0x20, 0x20, 0x20, 0x90}));
    // Court 1 is sixteen spaces here, yet it equals the frame of an empty text, because a short
    // text is filled up with spaces.
    EXPECT_EQ(digits[0], *MakeDigitFrame(11, ""));

    ASSERT_EQ(zelmdpSetSegment(kPort, 20, 3, 7, 1), 0);
    EXPECT_EQ(Encoded(ReceiveFrames(m_pty, 1).at(0)),
              (Bytes{0x55, 0xAA, 0x14, 0x53, 0x03, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x8E}));

    // A frame carries 16 characters, so these 21 take two: "Alexandra Smith-" and then "Jones",
    // with zeros in the rest of the second.
    ASSERT_EQ(zelmdpSetMatrixString(kPort, 221, 96, 1, "Alexandra Smith-Jones", 82), 0);
    const auto matrix = ReceiveFrames(m_pty, 2);
    ASSERT_EQ(matrix.size(), 2u);
    EXPECT_EQ(Encoded(matrix[0]),
              (Bytes{0x55, 0xAA, 0xDD, 0x4D, 0x60, 0x10, 0x41, 0x6C, 0x65, 0x78, 0x61, 0x6E,
                     0x64, 0x72, 0x61, 0x20, 0x53, 0x6D, 0x69, 0x74, 0x68, 0x2D, 0xED}));
    EXPECT_EQ(Encoded(matrix[1]),
              (Bytes{0x55, 0xAA, 0xDD, 0x4D, 0x60, 0x11, 0x4A, 0x6F, 0x6E, 0x65, 0x73, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E}));

    ASSERT_EQ(zelmdpSetDigitString(kPort, 254, 1, "0220zelt000"), 0);
    EXPECT_EQ(ReceiveFrames(m_pty, 1).at(0), *MakeDigitFrame(254, "0220zelt000"));

    ASSERT_EQ(zelmdpSetAllDriversOff(kPort), 0);
    EXPECT_EQ(Encoded(ReceiveFrames(m_pty, 1).at(0)),
              (Bytes{0x55, 0xAA, 0x00, 0x4F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x85}));

    // Closing here shows that the port refuses writes afterwards, and also a second close.
    EXPECT_EQ(zelmdpCloseComm(kPort), 0);
    EXPECT_NE(zelmdpSetDigitString(kPort, 11, 1, "1"), 0);
    EXPECT_NE(zelmdpCloseComm(kPort), 0);
}

// Calls with one thing wrong after another must each return an error, and a single check of the
// silent line at the end covers them all.
TEST_F(ZelMdpOnPty, RefusedCallsSendNothing) {
    // Declaring: bad addresses, counts, sizes and options.
    EXPECT_NE(zelmdpAddDrivers(kPort, 0, 1, 16, 1), 0);
    EXPECT_NE(zelmdpAddDrivers(kPort, 250, 6, 16, 1), 0);  // runs past 254
    EXPECT_NE(zelmdpAddDrivers(kPort, 11, 0, 16, 0), 0);
    EXPECT_NE(zelmdpAddDrivers(kPort, 11, -1, 16, 0), 0);
    EXPECT_NE(zelmdpAddDrivers(kPort, 11, 8, 15, 0), 0);
    EXPECT_NE(zelmdpAddDrivers(kPort, 11, 8, 256, 0), 0);
    EXPECT_NE(zelmdpAddDrivers(kPort, 11, 8, 16, 2), 0);
    // From here on there are digit drivers 11 to 16 and matrix driver 221 with 64 columns. The
    // calls below are refused against this set.
    ASSERT_EQ(zelmdpAddDrivers(kPort, 11, 6, 16, 0), 0);
    ASSERT_EQ(zelmdpAddDrivers(kPort, 221, 1, 64, 1), 0);
    // The seven declare frames have to be read away now, or the silence check further down would
    // find them.
    ASSERT_EQ(ReceiveFrames(m_pty, 7).size(), 7u);

    // Writes to drivers that were not declared, or not declared as that kind.
    EXPECT_NE(zelmdpSetDigitString(kPort, 20, 1, "1205"), 0);
    EXPECT_NE(zelmdpSetDigitString(kPort, 221, 1, "1"), 0);
    EXPECT_NE(zelmdpSetMatrixString(kPort, 11, 48, 1, "x", 82), 0);
    EXPECT_NE(zelmdpSetTOD(kPort, 20, 1, 1, 12, 0, 0), 0);
    EXPECT_NE(zelmdpSetSegment(kPort, 20, 3, 7, 1), 0);
    // Arguments out of range.
    EXPECT_NE(zelmdpSetDigitString(kPort, 11, 1, nullptr), 0);
    EXPECT_NE(zelmdpSetDigitString(kPort, 11, 2, "1"), 0);
    EXPECT_NE(zelmdpSetMatrixString(kPort, 221, 96, 1, "x", 82), 0);  // beyond 64 columns
    EXPECT_NE(zelmdpSetMatrixString(kPort, 221, 0, 1, "x", 82), 0);
    EXPECT_NE(zelmdpSetMatrixString(kPort, 221, 32, 1, "x", 81), 0);
    EXPECT_NE(zelmdpSetMatrixString(kPort, 221, 32, 1, nullptr, 82), 0);
    EXPECT_NE(zelmdpSetMatrixString(kPort, 221, 32, 1, std::string(257, 'x').c_str(), 82), 0);
    EXPECT_NE(zelmdpSetSegment(kPort, 11, 16, 7, 1), 0);
    EXPECT_NE(zelmdpSetTOD(kPort, 11, 1, 1, 0, 0, 0), 0);
    // Waits for even a single byte, so a refused call that had sent part of a frame would show as
    // well.
    EXPECT_TRUE(m_pty.Receive(1, 300ms).empty());

    // What is declared still works afterwards.
    EXPECT_EQ(zelmdpSetDigitString(kPort, 11, 1, std::string(6 * 16, '1').c_str()), 0);
    EXPECT_EQ(ReceiveFrames(m_pty, 6).size(), 6u);
}

// A digit text longer than the declared drivers reaches the drivers there are: the time text is
// 128 characters for its one driver.
TEST_F(ZelMdpOnPty, DigitTextBeyondTheDeclaredDriversReachesThoseThereAre) {
    // Address 21 is left out on purpose, to make a gap between the two declared drivers.
    ASSERT_EQ(zelmdpAddDrivers(kPort, 20, 1, 16, 1), 0);
    ASSERT_EQ(zelmdpAddDrivers(kPort, 22, 1, 16, 1), 0);
    ASSERT_EQ(ReceiveFrames(m_pty, 2).size(), 2u);
    std::string text = "1205 3 4" + std::string(120, ' ');
    // Characters 32 to 47 belong to address 20 + 32 / 16 = 22, so "abc" must arrive there although
    // 21, which comes before it, does not exist.
    text.replace(32, 3, "abc");
    ASSERT_EQ(zelmdpSetDigitString(kPort, 20, 1, text.c_str()), 0);
    const auto frames = ReceiveFrames(m_pty, 2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], *MakeDigitFrame(20, "1205 3 4"));
    EXPECT_EQ(frames[1], *MakeDigitFrame(22, "abc"));
    // The text spans addresses 20 to 27. Nothing may be sent for 21 or for 23 to 27, which were
    // not declared.
    EXPECT_TRUE(m_pty.Receive(1, 200ms).empty());
    // The driver named first must exist.
    EXPECT_NE(zelmdpSetDigitString(kPort, 21, 1, "1"), 0);
}

// A line that cannot keep up gets the newest frame of each driver, not a backlog.
TEST_F(ZelMdpOnPty, SlowLineSendsTheNewestFrames) {
    ASSERT_EQ(zelmdpAddDrivers(kPort, 11, 8, 16, 0), 0);
    ASSERT_EQ(ReceiveFrames(m_pty, 8).size(), 8u);
    // Nobody reads the far side while 2000 passes of 8 frames (368 000 bytes) are written: far
    // more than the line and its queue hold, so without replacement the calls would time out.
    const int passes = 2000;
    int failed = 0;
    for (int pass = 0; pass < passes; ++pass) {
        std::string text(128, ' ');
        // Each pass writes its own four-digit number, 1000 up to 2999, at the start of all eight
        // drivers' texts, so the last frame of a driver tells which pass it came from.
        for (int c = 0; c < 8; ++c) text.replace(16 * c, 4, std::to_string(1000 + pass % 9000));
        // Counts the failed calls, so that one check after the loop covers all 2000 passes.
        failed += zelmdpSetDigitString(kPort, 11, 1, text.c_str()) != 0;
    }
    EXPECT_EQ(failed, 0);
    const Bytes all = ReceiveUntilQuiet(m_pty);
    // A quarter of everything written is 92 000 bytes. Staying below that shows that waiting
    // frames were replaced and not queued one behind the other.
    EXPECT_LT(all.size(), passes * 8 * kMdpFrameLength / 4);
    // The stream is still whole frames, and each driver's last frame is the newest text.
    ASSERT_EQ(all.size() % kMdpFrameLength, 0u);
    // Applying the frames in the order they arrived leaves the newest text of each driver in the
    // picture, whatever was skipped in between.
    CMdpLinePicture picture;
    for (std::size_t at = 0; at < all.size(); at += kMdpFrameLength) {
        const auto f = DecodeMdpFrame(std::span(all).subspan(at, kMdpFrameLength));
        ASSERT_TRUE(f);
        picture.Apply(*f);
    }
    // The last pass is 1999, so every driver must end on 2999.
    const std::string last = std::to_string(1000 + (passes - 1) % 9000);
    for (int address = 11; address <= 18; ++address) {
        ASSERT_NE(picture.Find(address), nullptr);
        EXPECT_EQ(picture.Find(address)->digits.substr(0, 4), last) << address;
    }
}

TEST_F(ZelMdpOnPty, CloseSendsTheSwitchOffThatIsStillWaiting) {
    ASSERT_EQ(zelmdpAddDrivers(kPort, 11, 8, 16, 0), 0);
    ASSERT_EQ(ReceiveFrames(m_pty, 8).size(), 8u);
    // The far side takes the bytes slowly, as a slow line does: passes keep waiting in the
    // queue. The switch-off of the end of a run comes last, and the connection is closed at
    // once after it.
    Bytes all;
    // Set once the close has returned. It tells the reader that no more bytes will be written.
    std::atomic<bool> closed{false};
    std::thread reader([&] {
        for (;;) {
            const Bytes more = m_pty.Receive(64, 20ms);
            all.insert(all.end(), more.begin(), more.end());
            // An empty read alone may be just a pause in the sending, so the reader stops only
            // when the port is closed as well.
            if (more.empty() && closed) return;
            std::this_thread::sleep_for(2ms);
        }
    });
    // The 200 passes are 36 800 bytes, far more than the reader takes in that time, and serve only
    // to build up a backlog. Their results do not matter here.
    for (int pass = 0; pass < 200; ++pass)
        zelmdpSetDigitString(kPort, 11, 1, std::string(128, '0' + pass % 10).c_str());
    ASSERT_EQ(zelmdpSetAllDriversOff(kPort), 0);
    EXPECT_EQ(zelmdpCloseComm(kPort), 0);
    closed = true;
    // The reader fills the vector without a lock, so it may be looked at only after the join.
    reader.join();
    ASSERT_EQ(all.size() % kMdpFrameLength, 0u) << all.size();
    // Taking the last 23 bytes of a shorter buffer would be undefined, so the size is checked
    // first.
    ASSERT_GE(all.size(), kMdpFrameLength);
    const auto last = DecodeMdpFrame(std::span(all).last(kMdpFrameLength));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->command, kMdpAllOff);
}

// Outputs call from their own threads, each on its own port.
TEST(ZelMdpLibrary, PortsAreDrivenFromSeveralThreadsAtOnce) {
    constexpr int kThreads = 4;
    // The pairs are made, and their ports defined, before any thread starts. They stay alive until
    // the far sides have been read.
    std::vector<std::unique_ptr<PtyPair>> ptys;
    for (int i = 0; i < kThreads; ++i) {
        ptys.push_back(std::make_unique<PtyPair>());
        ASSERT_TRUE(ptys.back()->Ok());
        ASSERT_EQ(zelmdpDefinePort(7200 + i, PtySettings(*ptys.back(), 7200 + i)), 0);
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([i, &failures] {
            const int port = 7200 + i;
            // Failures are added to an atomic counter and checked after the join, because an
            // ASSERT inside the lambda would leave only the lambda and not the test.
            failures += zelmdpOpenComm(port) != 0;
            failures += zelmdpAddDrivers(port, 20, 1, 16, 1) != 0;
            for (int n = 0; n < 200; ++n)
                failures +=
                    zelmdpSetDigitString(
                        port, 20, 1, (std::to_string(i) + "-" + std::to_string(n)).c_str()) != 0;
        });
    }
    // Nobody reads the far sides until all threads are done, so at most 201 frames, 4623 bytes,
    // have to wait on a port.
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    for (int i = 0; i < kThreads; ++i) {
        // Each line carries only its own port's frames, whole.
        const Bytes bytes = ReceiveUntilQuiet(*ptys[i]);
        ASSERT_GT(bytes.size(), 0u);
        ASSERT_EQ(bytes.size() % kMdpFrameLength, 0u);
        CMdpLinePicture picture;
        for (std::size_t at = 0; at < bytes.size(); at += kMdpFrameLength) {
            const auto f = DecodeMdpFrame(std::span(bytes).subspan(at, kMdpFrameLength));
            ASSERT_TRUE(f);
            ASSERT_TRUE(picture.Apply(*f));
            // The declare frame carries no text. In a digit frame the first character is the
            // thread's number, so a frame that strayed from another port would show.
            if (f->command == kMdpDigits) {
                EXPECT_EQ(f->data[0], '0' + i);
            }
        }
        // Frames in the middle may have been replaced by newer ones, but the text of the last call
        // must be the one that stands, such as "3-199" for the fourth thread.
        EXPECT_EQ(picture.Find(20)->digits.substr(0, 5), std::to_string(i) + "-199");
        EXPECT_EQ(zelmdpCloseComm(7200 + i), 0);
    }
}

// Runs a test body in a fresh folder, since the log goes to the current directory.
class InTempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        m_old = std::filesystem::current_path();
        // The process number keeps test programs that run at the same time out of each other's
        // folder.
        m_dir =
            std::filesystem::temp_directory_path() / ("zelmdp-log-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
    }
    void TearDown() override {
        // Leaves the folder before deleting it, so that the process is not left in a current
        // directory that no longer exists.
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path m_old, m_dir;
};

// A file that cannot be opened gives an empty list, which the caller must check for.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Texts sent before the log starts and after it stops must be missing from the file, while the
// calls in between must be there. The log takes no port number, so each line about a frame names
// its port.
TEST_F(InTempDir, LogHoldsFramesWhileOnAndTheDriverBuffer) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    const int port = 7301;
    ASSERT_EQ(zelmdpDefinePort(port, PtySettings(pty, port)), 0);
    ASSERT_EQ(zelmdpOpenComm(port), 0);
    ASSERT_EQ(zelmdpAddDrivers(port, 20, 1, 16, 1), 0);
    ASSERT_EQ(zelmdpAddDrivers(port, 221, 1, 96, 1), 0);
    ASSERT_EQ(zelmdpSetDigitString(port, 20, 1, "unlogged"), 0);  // before the log starts

    // The driver buffer is written into the log, so without one the call has nowhere to write and
    // fails.
    EXPECT_NE(zelmdpDumpBuffer(port), 0);  // no log yet
    ASSERT_EQ(zelmdpCreateLog(1), 0);
    ASSERT_EQ(zelmdpSetTOD(port, 20, 1, 1, 9, 30, 0), 0);
    ASSERT_EQ(zelmdpSetDigitString(port, 20, 1, " 930 3 4"), 0);
    ASSERT_EQ(zelmdpSetSegment(port, 20, 3, 7, 1), 0);
    ASSERT_EQ(zelmdpSetMatrixString(port, 221, 48, 1, "Smith", 82), 0);
    ASSERT_EQ(zelmdpSetMatrixString(port, 221, 96, 1, "Jones", 82), 0);
    // Writes out what the library holds for each driver. That includes the declarations made
    // before the log was started, whose own frames are not in the file.
    ASSERT_EQ(zelmdpDumpBuffer(port), 0);
    ASSERT_EQ(zelmdpCreateLog(0), 0);
    ASSERT_EQ(zelmdpSetDigitString(port, 20, 1, "after"), 0);  // after it stopped
    ASSERT_EQ(zelmdpCloseComm(port), 0);

    const auto lines = ReadLines("ZelMdp.log");
    ASSERT_FALSE(lines.empty());
    // The stamp is 23 characters and a space, which is why 24 characters are cut off each line
    // below.
    const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} .*)");
    for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line, stamp)) << line;
    std::string all;
    for (const auto& line : lines) all += line.substr(24) + "\n";
    EXPECT_NE(all.find("log started"), std::string::npos);
    EXPECT_NE(all.find("log stopped"), std::string::npos);
    EXPECT_EQ(all.find("unlogged"), std::string::npos);
    // The quote is part of the search, so it matches a described text that begins with this word
    // and not the word elsewhere in the log.
    EXPECT_EQ(all.find("\"after"), std::string::npos);
    // A sent frame is logged as its port, its bytes in hex and a description, where the text shows
    // filled up to 16 characters.
    EXPECT_NE(all.find("port 7301 > " + HexBytes(EncodeMdpFrame(*MakeDigitFrame(20, " 930 3 4"))) +
                       "  driver 20 digits \" 930 3 4        \""),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("driver buffer of port 7301"), std::string::npos) << all;
    // The digits, the segment and the clock came in separate calls and stand together in one line
    // of the dump. The newline at the end of the search makes sure nothing follows them.
    EXPECT_NE(all.find("  driver 20 digits 16 option 1 \" 930 3 4        \" segments 3.7 clock "
                       "9:30:00 12-hour running\n"),
              std::string::npos)
        << all;
    // Both texts went to the same driver at different columns, so they appear as two areas of one
    // line.
    EXPECT_NE(all.find("  driver 221 matrix 96 option 1 [48] \"Smith\" [96] \"Jones\"\n"),
              std::string::npos)
        << all;
}
}  // namespace
