// Saving: atomic replacement, many threads at once, and failures that leave the old file whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "config/safe_file.h"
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

// Waits for a condition, with a generous bound.
template <typename Pred>
bool WaitUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void AddPlayers(CZelTenConfiguration& c, int count) {
    for (int i = 0; i < count; ++i)
        c.InsertPlayer(-1, CZelTenPlayer(c.GetNextPlayerNumber(), "Player " + std::to_string(i)));
}
}  // namespace

TEST(FileSave, FailedWriteLeavesThePreviousFileWholeAndIsNeverSilent) {
    TempFolder folder;
    QuietConfiguration q(folder.path());
    q.config.SetSaveRetryTiming(std::chrono::hours(1), std::chrono::hours(1));  // no retries here
    ASSERT_EQ(q.config.SaveToFile(), TRUE);
    const auto before = ReadBytes(folder.path() / kFile);
    ASSERT_EQ(before.size(), 57u);

    AddPlayers(q.config, 40);  // the file would be far over the limit
    {
        FileSizeLimit limit(100);
        EXPECT_EQ(q.config.SaveToFile(), FALSE);
        EXPECT_EQ(q.config.SaveToFile(), FALSE);
        EXPECT_TRUE(q.config.IsSaveFailing());
    }
    EXPECT_EQ(ReadBytes(folder.path() / kFile), before);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{kFile});  // no temporary file left
    // One message when saving stops, not one per save, with the system's reason.
    std::vector<std::string> messages = q.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(std::string(kErrorWritingConfig) + " Cannot write " +
                                    (folder.path() / kFile).string() + ".tmp-",
                                0),
              0u)
        << messages[0];
    EXPECT_NE(messages[0].find(": File too large"), std::string::npos) << messages[0];
    EXPECT_EQ(q.config.GetSaveCount(), 1u);

    EXPECT_EQ(q.config.SaveToFile(), TRUE);
    EXPECT_FALSE(q.config.IsSaveFailing());
    CZelTenConfiguration back;
    ASSERT_EQ(DecodeConfigurationFile(ReadBytes(folder.path() / kFile), back).status,
              ConfigDecodeStatus::kLoaded);
    EXPECT_EQ(back.GetNumPlayers(), 40);
    {
        FileSizeLimit limit(100);
        EXPECT_EQ(q.config.SaveToFile(), FALSE);  // a new run of failures is reported again
    }
    messages = q.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], kConfigSavedAgain);
    EXPECT_EQ(messages[2].rfind(kErrorWritingConfig, 0), 0u) << messages[2];
}

TEST(FileSave, AFailedSaveIsWrittenAgainOnceTheDiskAllowsWithoutAnotherChange) {
    TempFolder folder;
    QuietConfiguration q(folder.path());
    // Retries and the repeated report come fast here; a minute in the program.
    q.config.SetSaveRetryTiming(std::chrono::milliseconds(20), std::chrono::milliseconds(50));
    ASSERT_EQ(q.config.SaveToFile(), TRUE);
    const auto messageWith = [&](const std::string& text) {
        for (const std::string& m : q.Messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    };
    {
        // A real write failure, even for root: the file may grow no further than 100 bytes.
        FileSizeLimit limit(100);
        AddPlayers(q.config, 40);
        for (int score = 1; score <= 3; ++score) {
            q.config.SetHomeTeamScore(score);
            EXPECT_EQ(q.config.SaveToFile(), FALSE);
        }
        // While saves fail, the report comes again with the changes not yet on disk, though no
        // further change is made.
        ASSERT_TRUE(WaitUntil([&] { return messageWith("3 changes are not yet on disk."); }))
            << ::testing::PrintToString(q.Messages());
        EXPECT_EQ(q.Messages()[0].rfind(kErrorWritingConfig, 0), 0u);
        EXPECT_NE(q.Messages()[1].find("Saving the configuration still fails (cannot write "),
                  std::string::npos)
            << q.Messages()[1];
        EXPECT_EQ(ReadBytes(folder.path() / kFile).size(), 57u);
    }
    // Space is back: the newest state reaches the disk by itself.
    ASSERT_TRUE(WaitUntil([&] { return messageWith(kConfigSavedAgain); }))
        << ::testing::PrintToString(q.Messages());
    EXPECT_FALSE(q.config.IsSaveFailing());
    EXPECT_EQ(ReadBytes(folder.path() / kFile), EncodeConfigurationFile(q.config));
    CZelTenConfiguration back;
    ASSERT_EQ(DecodeConfigurationFile(ReadBytes(folder.path() / kFile), back).status,
              ConfigDecodeStatus::kLoaded);
    EXPECT_EQ(back.GetHomeTeamScore(), 3);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{kFile});
}

TEST(FileSave, MissingFolderIsAWriteError) {
    TempFolder folder;
    QuietConfiguration q(folder.path() / "gone");
    q.config.SetSaveRetryTiming(std::chrono::hours(1), std::chrono::hours(1));
    EXPECT_EQ(q.config.SaveToFile(), FALSE);
    const std::vector<std::string> messages = q.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(kErrorWritingConfig, 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("No such file or directory"), std::string::npos) << messages[0];
}

TEST(FileSave, ASymbolicLinkIsSavedThroughAndStaysALink) {
    TempFolder folder;
    const auto venue = folder.path() / "venue";
    std::filesystem::create_directory(venue);
    // ZelTenCfg.dat -> venue/current.dat -> season-2026.dat: the link chain stays, the last
    // file gets the state, with its permissions.
    std::filesystem::create_symlink("venue/current.dat", folder.path() / kFile);
    std::filesystem::create_symlink("season-2026.dat", venue / "current.dat");
    WriteBytes(venue / "season-2026.dat", {1, 2, 3});
    const auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    std::filesystem::permissions(venue / "season-2026.dat", ownerOnly);

    QuietConfiguration q(folder.path());
    q.config.SetHomeTeamScore(4);
    ASSERT_EQ(q.config.SaveToFile(), TRUE) << ::testing::PrintToString(q.Messages());
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / kFile));
    EXPECT_TRUE(std::filesystem::is_symlink(venue / "current.dat"));
    EXPECT_EQ(ReadBytes(venue / "season-2026.dat"), EncodeConfigurationFile(q.config));
    EXPECT_EQ(std::filesystem::status(venue / "season-2026.dat").permissions(), ownerOnly);
    // No temporary file left in either folder.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{kFile, "venue"}));
    std::vector<std::string> inVenue;
    for (const auto& e : std::filesystem::directory_iterator(venue))
        inVenue.push_back(e.path().filename().string());
    std::sort(inVenue.begin(), inVenue.end());
    EXPECT_EQ(inVenue, (std::vector<std::string>{"current.dat", "season-2026.dat"}));

    // A link to nothing yet: the save creates the file it names.
    TempFolder other;
    std::filesystem::create_symlink(other.path() / "new.dat", other.path() / kFile);
    QuietConfiguration fresh(other.path());
    ASSERT_EQ(fresh.config.SaveToFile(), TRUE);
    EXPECT_TRUE(std::filesystem::is_symlink(other.path() / kFile));
    EXPECT_EQ(ReadBytes(other.path() / "new.dat").size(), 57u);
}

TEST(FileSave, AReadOnlyFileIsRefusedNotReplaced) {
    TempFolder folder;
    QuietConfiguration q(folder.path());
    q.config.SetSaveRetryTiming(std::chrono::hours(1), std::chrono::hours(1));
    ASSERT_EQ(q.config.SaveToFile(), TRUE);
    const auto path = folder.path() / kFile;
    const auto before = ReadBytes(path);
    // Read-only for everyone; the folder stays writable (root would be allowed to write it).
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    q.config.SetHomeTeamScore(5);
    EXPECT_EQ(q.config.SaveToFile(), FALSE);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::group_read |
                                                               std::filesystem::perms::others_read);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{kFile});
    const std::vector<std::string> messages = q.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string(kErrorWritingConfig) + " Cannot write " + path.string() +
                               ": Permission denied (the file is read-only). The newest state "
                               "is saved as soon as the file can be written again.");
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

namespace {
ino_t InodeOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}
unsigned ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}
}  // namespace

TEST(FileSave, AReplacementMadeReadyAheadIsTheNewFileAndLeavesNothingBehind) {
    TempFolder folder;
    const auto file = folder.path() / kFile;
    WriteBytes(file, {1, 2, 3});
    ::chmod(file.c_str(), 0640);
    CPreparedReplacement next;
    ASSERT_TRUE(next.Prepare(file, 3));
    const std::vector<std::string> ready = folder.Entries();
    ASSERT_EQ(ready.size(), 2u);
    const auto temp = folder.path() / ready[1];
    EXPECT_EQ(ready[1].rfind(kFile + ".tmp-" + std::to_string(::getpid()) + "-", 0), 0u);
    EXPECT_EQ(std::filesystem::file_size(temp), 0u);
    EXPECT_EQ(ModeOf(temp), 0640u);
    const ino_t prepared = InodeOf(temp);

    // The operator changes the permissions meanwhile: the new file has the newer ones.
    ::chmod(file.c_str(), 0600);
    std::string error;
    const std::vector<std::uint8_t> bytes{4, 5, 6, 7};
    ASSERT_TRUE(WriteFileAtomically(file, bytes, &error, &next)) << error;
    EXPECT_FALSE(next.IsReady());
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{kFile});
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(InodeOf(file), prepared);
    EXPECT_EQ(ModeOf(file), 0600u);

    // Made ready again and then dropped (as when the writer goes away): only the file is left.
    ASSERT_TRUE(next.Prepare(file, bytes.size()));
    EXPECT_EQ(folder.Entries().size(), 2u);
    next.Discard();
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{kFile});
    EXPECT_EQ(ReadBytes(file), bytes);
}

TEST(FileSave, AReplacementMadeReadyAheadFollowsALinkAndIsLeftOutWhereItDoesNotFit) {
    // Through a link: made ready beside the file the link points to, which it replaces.
    {
        TempFolder folder;
        std::filesystem::create_directory(folder.path() / "real");
        const auto target = folder.path() / "real" / kFile;
        WriteBytes(target, {1});
        std::filesystem::create_symlink(target, folder.path() / kFile);
        CPreparedReplacement next;
        ASSERT_TRUE(next.Prepare(folder.path() / kFile, 1));
        std::string error;
        ASSERT_TRUE(
            WriteFileAtomically(folder.path() / kFile, std::vector<std::uint8_t>{2}, &error, &next))
            << error;
        EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / kFile));
        EXPECT_EQ(ReadBytes(target), std::vector<std::uint8_t>{2});
        EXPECT_EQ(std::filesystem::directory_iterator(folder.path() / "real")->path(), target);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "real"),
                                std::filesystem::directory_iterator()),
                  1);
    }
    // Made ready for another file, or for a file removed since: a new temporary file is written
    // with the usual permissions, and the one made ready is removed.
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "the file was removed" : "ready for another file");
        TempFolder folder;
        const auto file = folder.path() / kFile;
        const auto other = folder.path() / "other.dat";
        WriteBytes(file, {1});
        WriteBytes(other, {1});
        ::chmod(file.c_str(), 0600);
        ::chmod(other.c_str(), 0600);
        CPreparedReplacement next;
        ASSERT_TRUE(next.Prepare(removed ? file : other, 1));
        if (removed) std::filesystem::remove(file);
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(file, std::vector<std::uint8_t>{9}, &error, &next))
            << error;
        EXPECT_FALSE(next.IsReady());
        EXPECT_EQ(ReadBytes(file), std::vector<std::uint8_t>{9});
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{kFile, "other.dat"}));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(ModeOf(file), removed ? (0666u & ~mask) : 0600u);
    }
    // A write that fails on the file made ready removes it and leaves the file whole.
    {
        TempFolder folder;
        const auto file = folder.path() / kFile;
        WriteBytes(file, {1});
        CPreparedReplacement next;
        ASSERT_TRUE(next.Prepare(file, 1));
        std::string error;
        {
            FileSizeLimit limit(2);
            EXPECT_FALSE(
                WriteFileAtomically(file, std::vector<std::uint8_t>{1, 2, 3, 4}, &error, &next));
        }
        EXPECT_NE(error.find("File too large"), std::string::npos) << error;
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{kFile});
        EXPECT_EQ(ReadBytes(file), std::vector<std::uint8_t>{1});
    }
}

namespace {
// A live configuration with one display position and one (closed, but signalled) output; the
// flashes of its commits are recorded with the thread that signalled them.
struct CommitVenue {
    explicit CommitVenue(const std::filesystem::path& folder) : q(folder) {
        CZelTenConfiguration& c = q.config;
        c.SetSaveRetryTiming(std::chrono::hours(1), std::chrono::hours(1));
        c.AddDsplyPosition();
        c.SetNumDsplyPositions(1);
        c.SetOutput(-1, CZelTenPortOutput());
        c.GetOutputPtr(0)->SetLiveConfiguration(&c);
        c.SetRefreshSink([this] { ++refreshes; });
        c.SetFlashSink([this](const FlashSignal& flash) {
            std::lock_guard<std::mutex> guard(lock);
            flashes.emplace_back(flash, std::this_thread::get_id());
        });
    }
    std::vector<std::pair<FlashSignal, std::thread::id>> Flashes() {
        std::lock_guard<std::mutex> guard(lock);
        return flashes;
    }
    int HomeTeamScoreOnDisk() const {
        CZelTenConfiguration back;
        EXPECT_EQ(DecodeConfigurationFile(ReadBytes(q.config.GetFilePath()), back).status,
                  ConfigDecodeStatus::kLoaded);
        return back.GetHomeTeamScore();
    }

    std::mutex lock;
    std::vector<std::pair<FlashSignal, std::thread::id>> flashes;  // under lock
    std::atomic<int> refreshes{0};
    QuietConfiguration q;  // last: destroyed, with its commit thread, first
};
}  // namespace

TEST(FileSave, AFailedCommitIsReportedOnceAndStillSignalsItsFlashes) {
    TempFolder folder;
    CommitVenue v(folder.path());
    CZelTenConfiguration& c = v.q.config;
    AddPlayers(c, 40);  // the file would be far over the limit
    {
        FileSizeLimit limit(100);
        c.SetHomeTeamScore(3);
        c.RequestCommit({{0, 2}, {0, 4}}, 3);
        c.WaitForCommits();
        EXPECT_TRUE(c.IsSaveFailing());
    }
    EXPECT_FALSE(std::filesystem::exists(c.GetFilePath()));
    const std::vector<std::string> messages = v.q.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(kErrorWritingConfig, 0), 0u) << messages[0];
    // The boards draw the live state while saves fail: the flashes go out all the same, in order.
    const auto flashes = v.Flashes();
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_EQ(flashes[0].first, (FlashSignal{0, 2}));
    EXPECT_EQ(flashes[1].first, (FlashSignal{0, 4}));
    EXPECT_EQ(c.GetDsplyPosition(0).GetFlashItem(), 4);
    EXPECT_EQ(c.GetCourtMessagesCommitted(), 3u);
    EXPECT_EQ(v.refreshes, 1);

    // Three court messages are three changes not yet on disk for the repeated report.
    {
        FileSizeLimit limit(100);
        c.SetSaveRetryTiming(std::chrono::hours(1), std::chrono::milliseconds(0));
        c.RequestCommit({}, 1);
        c.WaitForCommits();
    }
    ASSERT_EQ(v.q.Messages().size(), 2u);
    EXPECT_NE(v.q.Messages()[1].find("4 changes are not yet on disk."), std::string::npos)
        << v.q.Messages()[1];
}

TEST(FileSave, StoppingTheCommitsSavesWhatIsPendingFirstAndLaterOnesOnTheCaller) {
    TempFolder folder;
    CommitVenue v(folder.path());
    CZelTenConfiguration& c = v.q.config;
    std::promise<void> secondAsked;
    std::thread court([&] {
        // The first commit waits for the lock inside its save; the second is pending when the
        // stop comes.
        std::lock_guard lock(c.GetLock());
        c.SetHomeTeamScore(1);
        c.RequestCommit({{0, 1}}, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        c.SetHomeTeamScore(2);
        c.RequestCommit({{0, 2}}, 1);
        secondAsked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    secondAsked.get_future().wait();
    c.StopSaveRetries();
    court.join();
    EXPECT_EQ(v.HomeTeamScoreOnDisk(), 2);
    EXPECT_EQ(c.GetCourtMessagesCommitted(), 2u);
    auto flashes = v.Flashes();
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_EQ(flashes[1].first, (FlashSignal{0, 2}));
    EXPECT_NE(flashes[1].second, std::this_thread::get_id());

    // After the stop a request is committed before it returns, on the caller's thread.
    c.SetHomeTeamScore(5);
    c.RequestCommit({{0, 3}}, 1);
    EXPECT_EQ(v.HomeTeamScoreOnDisk(), 5);
    flashes = v.Flashes();
    ASSERT_EQ(flashes.size(), 3u);
    EXPECT_EQ(flashes[2].first, (FlashSignal{0, 3}));
    EXPECT_EQ(flashes[2].second, std::this_thread::get_id());
}

// Where commits run: on the commit thread, and on the caller's own thread once saves have been
// fast several times in a row; one slow or failed save sends them back to the commit thread.
TEST(CommitPlace, FastSavesInARowLetTheCallerCommit) {
    CCommitPlace place;
    for (unsigned i = 1; i < CCommitPlace::kInARow; ++i) place.SaveTook(50'000);
    EXPECT_FALSE(place.Here());
    place.SaveTook(CCommitPlace::kFastSaveNs);
    EXPECT_TRUE(place.Here());
    place.SaveTook(CCommitPlace::kFastSaveNs + 1);
    EXPECT_FALSE(place.Here());
    for (unsigned i = 0; i < CCommitPlace::kInARow; ++i) place.SaveTook(10'000);
    EXPECT_TRUE(place.Here());
    place.SaveFailed();
    EXPECT_FALSE(place.Here());
}

// On a memory file system saves are fast, and later commits run on the caller's thread: every
// commit, wherever it runs, saves before its flash is signalled, and a wait for the commits
// returns only once the last one has ended.
TEST(FileSave, CommitsOnEitherThreadSaveBeforeTheirFlash) {
    if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
    const std::filesystem::path folder =
        std::filesystem::path("/dev/shm") / ("zelten-commits-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        CommitVenue v(folder);
        CZelTenConfiguration& c = v.q.config;
        std::vector<int> onDiskAtFlash;
        c.SetFlashSink(
            [&](const FlashSignal&) { onDiskAtFlash.push_back(v.HomeTeamScoreOnDisk()); });
        for (int k = 1; k <= 3 * static_cast<int>(CCommitPlace::kInARow); ++k) {
            c.SetHomeTeamScore(k % 10);
            c.RequestCommit({{0, 1 + k % 4}}, 1);
            c.WaitForCommits();
            ASSERT_EQ(onDiskAtFlash.size(), static_cast<std::size_t>(k));
            EXPECT_EQ(onDiskAtFlash.back(), k % 10) << k;
            EXPECT_EQ(c.GetDsplyPosition(0).GetFlashItem(), 1 + k % 4) << k;
        }
        EXPECT_EQ(c.GetCourtMessagesCommitted(), 3u * CCommitPlace::kInARow);
    }
    std::filesystem::remove_all(folder);
}

TEST(FileSave, TheCommitThreadMakesTheNextSaveReadyAndTheConfigurationRemovesItAtTheEnd) {
    TempFolder folder;
    {
        CommitVenue v(folder.path());
        CZelTenConfiguration& c = v.q.config;
        // The temporary file beside the configuration file, once there is one.
        auto prepared = [&]() -> std::filesystem::path {
            for (const std::string& name : folder.Entries())
                if (name != kFile) return folder.path() / name;
            return {};
        };
        EXPECT_TRUE(prepared().empty());
        for (int score = 1; score <= 3; ++score) {
            SCOPED_TRACE(score);
            c.SetHomeTeamScore(score);
            c.RequestCommit({{0, 1}}, 1);
            c.WaitForCommits();
            EXPECT_EQ(v.HomeTeamScoreOnDisk(), score);
            ASSERT_TRUE(WaitUntil([&] { return !prepared().empty(); }));
            EXPECT_EQ(folder.Entries().size(), 2u);
            const std::filesystem::path temp = prepared();
            EXPECT_EQ(std::filesystem::file_size(temp), 0u);
            const ino_t next = InodeOf(temp);
            // The next commit's file is the one made ready.
            c.SetHomeTeamScore(score * 10);
            c.RequestCommit({}, 1);
            c.WaitForCommits();
            EXPECT_EQ(InodeOf(c.GetFilePath()), next);
            EXPECT_EQ(v.HomeTeamScoreOnDisk(), score * 10);
        }
        ASSERT_TRUE(WaitUntil([&] { return !prepared().empty(); }));
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{kFile});
}
