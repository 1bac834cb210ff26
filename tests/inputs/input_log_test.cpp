// The day's input log: its cap, the days it keeps, the reserve it leaves to the saves, and the
// reports of a log that cannot be written.
#include "inputs/input_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <iterator>

namespace {
class InputLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zellog-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // A log of its own for each test (the shared one of a folder lives as long as the process).
    InputLog& Log(const InputLogLimits& limits) {
        InputLog& log = InputLogOf(m_dir);
        log.SetLimits(limits);
        return log;
    }
    void Append(InputLog& log, std::size_t bytes, std::time_t when) {
        const std::vector<std::uint8_t> chunk(bytes, 0x55);
        log.Append(chunk.data(), chunk.size(), when,
                   [this](const std::string& m) { m_messages.push_back(m); });
    }
    std::string FileOf(std::time_t when) const {
        std::tm local{};
        localtime_r(&when, &local);
        return (m_dir / InputLogFileName(local)).string();
    }
    std::uintmax_t SizeOf(std::time_t when) const {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(FileOf(when), ec);
        return ec ? 0 : size;
    }

    std::filesystem::path m_dir;
    // Reports pile up over a whole test and are never cleared, so the expected sizes are running
    // totals.
    std::vector<std::string> m_messages;
    // Noon, so that a day later is another local date whatever the time zone's changes.
    const std::time_t m_today = [] {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        local.tm_hour = 12;
        local.tm_min = local.tm_sec = 0;
        return std::mktime(&local);
    }();
    // A fixed 24 hours: from noon, a clock change of one hour still lands at 11:00 or 13:00 on the
    // next date.
    static constexpr std::time_t kDay = 24 * 60 * 60;
};

TEST_F(InputLogTest, ADaysFileStopsAtItsCapWithOneReportAndTheNextDayStartsAgain) {
    InputLogLimits limits;
    limits.nMaxDayBytes = 100;  // 64 MB in the program
    InputLog& log = Log(limits);
    for (int i = 0; i < 6; ++i) Append(log, 30, m_today);
    // Whole chunks only, up to the cap.
    EXPECT_EQ(SizeOf(m_today), 90u);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "The input log " + FileOf(m_today) +
                                 " has reached its limit of 100 bytes; the rest of today's input "
                                 "is not logged (the scores are not affected).");
    Append(log, 30, m_today + kDay);
    EXPECT_EQ(SizeOf(m_today + kDay), 30u);
    EXPECT_EQ(SizeOf(m_today), 90u);
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(log.GetChunksLeftOut(), 0u);  // the cap is no failure
}

TEST_F(InputLogTest, LogsOfMoreThanThirtyDaysAgoAreRemovedWhenADayBegins) {
    struct Old {
        std::string name;
        int daysAgo;
        bool kept;
    };
    const Old files[] = {
        {"Input.01-02-26.LOG", 31, false},
        {"Input.11-20-26.LOG", 29, true},
        {"Input.notes.txt", 90, true},  // not a log of ours
        {"ZelTenCfg.dat.damaged-1", 90, true},
    };
    for (const Old& f : files) {
        std::ofstream(m_dir / f.name) << "x";
        const std::time_t when = m_today - f.daysAgo * kDay;
        const utimbuf times{when, when};
        ASSERT_EQ(::utime((m_dir / f.name).c_str(), &times), 0);
    }
    InputLog& log = Log({});
    Append(log, 10, m_today);
    for (const Old& f : files) EXPECT_EQ(std::filesystem::exists(m_dir / f.name), f.kept) << f.name;
    EXPECT_EQ(SizeOf(m_today), 10u);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(InputLogTest, AFailingLogIsReportedAtOnceThenRepeatedlyThenWhenItWorksAgain) {
    // A real failure: the folder is not there (yet).
    const std::filesystem::path folder = m_dir / "later";
    InputLog& log = InputLogOf(folder);
    InputLogLimits limits;
    limits.repeat = std::chrono::milliseconds(0);  // a minute in the program
    log.SetLimits(limits);
    const auto append = [&] {
        const std::uint8_t chunk[3] = {1, 2, 3};
        log.Append(chunk, sizeof chunk, m_today,
                   [this](const std::string& m) { m_messages.push_back(m); });
    };
    append();
    append();
    append();
    ASSERT_EQ(m_messages.size(), 3u);
    std::tm local{};
    localtime_r(&m_today, &local);
    const std::string file = (folder / InputLogFileName(local)).string();
    EXPECT_EQ(m_messages[0], "The input log " + file +
                                 " cannot be written: No such file or directory. Received input "
                                 "is left out of the log until it can be written again (the "
                                 "scores are not affected).");
    EXPECT_EQ(m_messages[1],
              "The input log still cannot be written (No such file or directory): 2 chunks of "
              "input left out.");
    EXPECT_EQ(m_messages[2],
              "The input log still cannot be written (No such file or directory): 3 chunks of "
              "input left out.");
    EXPECT_EQ(log.GetChunksLeftOut(), 3u);

    std::filesystem::create_directory(folder);
    append();
    append();
    ASSERT_EQ(m_messages.size(), 4u);
    EXPECT_EQ(m_messages[3], kInputLogWrittenAgain);
    EXPECT_EQ(std::filesystem::file_size(file), 6u);
    EXPECT_EQ(log.GetChunksLeftOut(), 0u);
}

TEST_F(InputLogTest, LoggingPausesWhileTheDiskIsShortOfTheReserveForTheSaves) {
    InputLogLimits limits;
    limits.nReserveBytes = 1ull << 62;  // more than any disk has free
    InputLog& log = Log(limits);
    Append(log, 10, m_today);
    EXPECT_FALSE(std::filesystem::exists(FileOf(m_today)));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find(" free on the disk of " + m_dir.string() +
                                 ", kept for saving the scores."),
              std::string::npos)
        << m_messages[0];
    limits.nReserveBytes = 0;
    log.SetLimits(limits);
    Append(log, 10, m_today);
    EXPECT_EQ(SizeOf(m_today), 10u);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[1], kInputLogWrittenAgain);
}
// Queued chunks are written in order by the log's own thread; where the system refuses that
// thread, the chunk is written on the caller's thread instead of being lost.
TEST_F(InputLogTest, QueuedChunksAreWrittenInOrderAndWithoutAThreadOnTheCallersOne) {
    InputLog& log = Log({});
    auto sink =
        std::make_shared<InputLogSink>([this](const std::string& m) { m_messages.push_back(m); });
    const std::size_t saved = EngineThreadStack();
    SetEngineThreadStack(1024);  // below the least stack the system gives a thread
    const std::uint8_t first[3] = {1, 2, 3};
    log.Queue(first, sizeof first, m_today, sink);
    SetEngineThreadStack(saved);
    EXPECT_EQ(SizeOf(m_today), 3u);  // written before Queue returned
    for (std::uint8_t b = 4; b < 100; ++b) log.Queue(&b, 1, m_today, sink);
    ASSERT_TRUE(log.Flush(std::chrono::seconds(10)));
    std::ifstream in(FileOf(m_today), std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(bytes.size(), 99u);
    for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], i + 1) << i;
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(log.GetChunksDropped(), 0u);
}
}  // namespace
