// Saving: atomic replacement, many threads at once, and failures that leave the old file whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "config_test_support.h"

namespace {
const std::string kFile = kConfigFileName;

// Lowers the largest file this process may write, so that writes fail even for root.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }

  private:
    rlimit m_old{};
};

void AddPlayers(CZelTenConfiguration& c, int count) {
    for (int i = 0; i < count; ++i)
        c.InsertPlayer(-1, CZelTenPlayer(c.GetNextPlayerNumber(), "Player " + std::to_string(i)));
}
}  // namespace

TEST(FileSave, FailedWriteLeavesThePreviousFileWhole) {
    TempFolder folder;
    QuietConfiguration q(folder.path());
    ASSERT_EQ(q.config.SaveToFile(), TRUE);
    const auto before = ReadBytes(folder.path() / kFile);
    ASSERT_EQ(before.size(), 57u);

    AddPlayers(q.config, 40);  // the file would be far over the limit
    {
        FileSizeLimit limit(100);
        EXPECT_EQ(q.config.SaveToFile(), FALSE);
        EXPECT_EQ(q.config.SaveToFile(), FALSE);
    }
    EXPECT_EQ(ReadBytes(folder.path() / kFile), before);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{kFile});  // no temporary file left
    // One message when saving stops, not one per save.
    EXPECT_EQ(q.messages, std::vector<std::string>{kErrorWritingConfig});
    EXPECT_EQ(q.config.GetSaveCount(), 1u);

    EXPECT_EQ(q.config.SaveToFile(), TRUE);
    CZelTenConfiguration back;
    ASSERT_EQ(DecodeConfigurationFile(ReadBytes(folder.path() / kFile), back).status,
              ConfigDecodeStatus::kLoaded);
    EXPECT_EQ(back.GetNumPlayers(), 40);
    {
        FileSizeLimit limit(100);
        EXPECT_EQ(q.config.SaveToFile(), FALSE);  // a new run of failures is reported again
    }
    EXPECT_EQ(q.messages.size(), 2u);
}

TEST(FileSave, MissingFolderIsAWriteError) {
    TempFolder folder;
    QuietConfiguration q(folder.path() / "gone");
    EXPECT_EQ(q.config.SaveToFile(), FALSE);
    EXPECT_EQ(q.messages, std::vector<std::string>{kErrorWritingConfig});
}

TEST(FileSave, ManyThreadsAtOnceEndWithTheNewestState) {
    TempFolder folder;
    QuietConfiguration q(folder.path());
    constexpr int kThreads = 8;
    constexpr int kRounds = 150;
    for (int i = 0; i < kThreads; ++i) q.config.AddDsplyPosition();
    q.config.SetNumDsplyPositions(kThreads);
    AddPlayers(q.config, 50);

    std::atomic<bool> done{false};
    std::atomic<int> unreadable{0}, reads{0};
    // Whatever a reader finds on disk at any moment is a whole file.
    std::thread reader([&] {
        while (!done) {
            const auto bytes = ReadBytes(folder.path() / kFile);
            if (bytes.empty()) continue;  // not written yet
            CZelTenConfiguration c;
            if (DecodeConfigurationFile(bytes, c).status != ConfigDecodeStatus::kLoaded)
                ++unreadable;
            ++reads;
        }
    });
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int r = 1; r <= kRounds; ++r) {
                {
                    std::lock_guard<std::recursive_mutex> lock(q.config.GetLock());
                    q.config.GetDsplyPositionPtr(t)->SetHomeGame(r);
                    // Half the threads save while they still hold the lock, as a court
                    // command may; that must neither deadlock nor lose a save.
                    if (t % 2 == 0 && q.config.SaveToFile() != TRUE) ++failures;
                }
                if (t % 2 == 1 && q.config.SaveToFile() != TRUE) ++failures;
            }
        });
    }
    for (auto& w : writers) w.join();
    done = true;
    reader.join();

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(unreadable, 0) << "of " << reads << " reads";
    EXPECT_TRUE(q.messages.empty());
    const auto onDisk = ReadBytes(folder.path() / kFile);
    EXPECT_EQ(onDisk, EncodeConfigurationFile(q.config));
    CZelTenConfiguration back;
    ASSERT_EQ(DecodeConfigurationFile(onDisk, back).status, ConfigDecodeStatus::kLoaded);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(back.GetDsplyPosition(t).GetHomeGame(), kRounds);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{kFile});
    EXPECT_GE(q.config.GetSaveCount(), 1u);
}

TEST(FileSave, EverySaveAfterAChangeReachesTheDisk) {
    // One thread, one change per save: nothing may be taken as covered by an older write.
    TempFolder folder;
    QuietConfiguration q(folder.path());
    for (int score = 0; score < 5; ++score) {
        q.config.SetHomeTeamScore(score);
        ASSERT_EQ(q.config.SaveToFile(), TRUE);
        CZelTenConfiguration back;
        ASSERT_EQ(DecodeConfigurationFile(ReadBytes(folder.path() / kFile), back).status,
                  ConfigDecodeStatus::kLoaded);
        EXPECT_EQ(back.GetHomeTeamScore(), score);
    }
    EXPECT_EQ(q.config.GetSaveCount(), 5u);
}

TEST(FileSave, TheNewFileKeepsThePermissionsOfTheOld) {
    TempFolder folder;
    QuietConfiguration q(folder.path());
    ASSERT_EQ(q.config.SaveToFile(), TRUE);
    const auto path = folder.path() / kFile;
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    q.config.SetHomeTeamScore(1);
    ASSERT_EQ(q.config.SaveToFile(), TRUE);
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(FileSave, LoadingRemovesTemporaryFilesOfWritersThatAreGone) {
    TempFolder folder;
    const std::filesystem::path file = folder.path() / kFile;
    // A process that has ended: a child that exited and was reaped.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const auto stale = folder.path() / (kFile + ".tmp-" + std::to_string(gone) + "-1");
    const auto running = folder.path() / (kFile + ".tmp-" + std::to_string(::getppid()) + "-1");
    const auto other = folder.path() / (kFile + ".tmp-notes");
    for (const auto& p : {stale, running, other}) WriteBytes(p, {1, 2, 3});

    QuietConfiguration q(folder.path());
    q.config.LoadFromFile();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(running));  // its writer may still finish
    EXPECT_TRUE(std::filesystem::exists(other));    // not a name our saves use
}
