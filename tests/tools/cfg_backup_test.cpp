// zeltennis-cfg backups and restore: the list, a restore that says what it kept, and the
// refusals (a path for a name, a folder whose program runs).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "config/config_backups.h"
#include "config/config_file.h"
#include "config/configuration.h"
#include "tools/cfg/backup_command.h"

namespace {
// 2026-12-18T20:45:00Z
constexpr std::int64_t kTime = 1797626700LL * 1000;

// Reads the whole file unchanged. A file that cannot be opened gives an empty string, so a
// comparison against real content fails.
std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a venue file straight from the encoder, replacing the one before. The score is the only
// thing that differs between calls, so it tells which venue a file holds. The stream is a
// temporary and closes at the end of its statement, so the file is complete when the function
// returns.
void WriteVenue(const std::filesystem::path& dir, int homeTeamScore) {
    CZelTenConfiguration c;
    c.SetHomeTeamScore(homeTeamScore);
    const std::vector<std::uint8_t> bytes = EncodeConfigurationFile(c);
    std::ofstream(dir / kConfigFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST(CfgBackups, ListsNewestFirstAndRestoresKeepingTheCurrentFile) {
    QTemporaryDir tmp;
    const std::filesystem::path dir = tmp.path().toStdString();
    std::ostringstream out, err;
    // The folder has no backups yet, which ends in status 1 and a message, not in an empty list.
    EXPECT_EQ(RunBackupsCommand({dir.string()}, out, err), 1);
    EXPECT_EQ(err.str(), "zeltennis-cfg: no backups in " + (dir / "backups").string() + "\n");

    WriteVenue(dir, 3);
    ASSERT_TRUE(MakeBackup(dir, kTime, nullptr, nullptr));
    WriteVenue(dir, 4);
    // Times are in milliseconds, so 3600 * 1000 is one hour: 20:45 becomes 21:45 in the name and
    // in the list.
    ASSERT_TRUE(MakeBackup(dir, kTime + 3600 * 1000, nullptr, nullptr));
    const std::string three = Bytes(dir / "backups" / BackupName(kTime));
    out.str("");
    ASSERT_EQ(RunBackupsCommand({dir.string()}, out, err), 0);
    // One size serves both lines of the list, as the two venues differ only in a score and are
    // expected to encode to the same length.
    const std::string size = std::to_string(three.size());
    EXPECT_EQ(out.str(),
              "ZelTenCfg.2026-12-18T21-45-00Z.dat                  2026-12-18 21:45:00 UTC   " +
                  size + " bytes\n" +
                  "ZelTenCfg.2026-12-18T20-45-00Z.dat                  2026-12-18 20:45:00 UTC   " +
                  size + " bytes\n");

    out.str("");
    ASSERT_EQ(RunRestoreCommand({BackupName(kTime), dir.string()}, out, err), 0) << err.str();
    EXPECT_EQ(Bytes(dir / kConfigFileName), three);
    const std::vector<BackupEntry> list = ListBackups(dir);
    // The two backups made above and the copy that the restore kept of the replaced file.
    ASSERT_EQ(list.size(), 3u);
    const auto kept = std::find_if(list.begin(), list.end(),
                                   [](const BackupEntry& e) { return e.bKeptBeforeRestore; });
    ASSERT_NE(kept, list.end());
    EXPECT_EQ(out.str(), "zeltennis-cfg: ZelTenCfg.dat kept as backups/" + kept->name +
                             "\nzeltennis-cfg: ZelTenCfg.dat restored from backups/" +
                             BackupName(kTime) + "\n");
    // The kept copy must be the venue with score 4, the current file at the time of the restore.
    // The second backup was made from that same file, so it serves as the reference.
    EXPECT_EQ(Bytes(dir / "backups" / kept->name),
              Bytes(dir / "backups" / BackupName(kTime + 3600 * 1000)));
}

TEST(CfgBackups, RestoreRefusesAPathAndAFolderWhoseProgramRuns) {
    QTemporaryDir tmp;
    const std::filesystem::path dir = tmp.path().toStdString();
    WriteVenue(dir, 3);
    ASSERT_TRUE(MakeBackup(dir, kTime, nullptr, nullptr));
    // The current file now differs from the backup, so a restore that went through against the
    // rules would show in its bytes.
    WriteVenue(dir, 5);
    const std::string five = Bytes(dir / kConfigFileName);
    std::ostringstream out, err;
    // The path leads to a backup that exists. It is refused all the same, because only a bare name
    // is accepted.
    EXPECT_EQ(
        RunRestoreCommand({(dir / "backups" / BackupName(kTime)).string(), dir.string()}, out, err),
        1);
    EXPECT_NE(err.str().find("is not the name of a backup"), std::string::npos) << err.str();
    // A missing argument is a usage error with status 2, while a refused restore gives 1.
    EXPECT_EQ(RunRestoreCommand({}, out, err), 2);

    // A running program holds the folder's lock for its run.
    const int fd = ::open((dir / "ZelTenCfg.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // A flock belongs to the open file, not to the process, so the test can play the running
    // program itself. LOCK_NB makes a lock that is already taken fail at once instead of hanging
    // the test.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    err.str("");
    EXPECT_EQ(RunRestoreCommand({BackupName(kTime), dir.string()}, out, err), 1);
    EXPECT_NE(err.str().find("is running in"), std::string::npos) << err.str();
    EXPECT_EQ(Bytes(dir / kConfigFileName), five);
    ::close(fd);  // the program ended: now it goes
    // Closing the only descriptor released the lock, and the same command that was refused before
    // now succeeds.
    EXPECT_EQ(RunRestoreCommand({BackupName(kTime), dir.string()}, out, err), 0) << err.str();
    EXPECT_NE(Bytes(dir / kConfigFileName), five);
}
}  // namespace
