// Backups of ZelTenCfg.dat: their names, the rotation rules on a clock of the test's own, the
// keeper's hourly backups while the file changes, and a restore that keeps the current file.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "config/config_backups.h"
#include "config_test_support.h"

namespace {
constexpr std::int64_t kHour = 60 * 60 * 1000;
constexpr std::int64_t kDay = 24 * kHour;
// 2026-12-18T20:45:00Z
constexpr std::int64_t kNow = 1797626700LL * 1000;

std::vector<std::uint8_t> VenueBytes(int homeTeamScore) {
    CZelTenConfiguration c;
    c.SetHomeTeamScore(homeTeamScore);
    return EncodeConfigurationFile(c);
}

std::vector<std::string> BackupFiles(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / kBackupFolderName))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(BackupNames, AreTimesInUtcAndOnlyTheProgramsOwnNamesAreRestorable) {
    EXPECT_EQ(BackupName(kNow + 999), "ZelTenCfg.2026-12-18T20-45-00Z.dat");
    EXPECT_EQ(KeptBeforeRestoreName(kNow), "ZelTenCfg.2026-12-18T20-45-00Z.before-restore.dat");
    EXPECT_EQ(BackupTime(BackupName(kNow)), kNow);
    EXPECT_FALSE(BackupTime(KeptBeforeRestoreName(kNow)).has_value());
    const struct {
        const char* name;
        bool bRestorable;
    } cases[] = {
        {"ZelTenCfg.2026-12-18T20-45-00Z.dat", true},
        {"ZelTenCfg.2026-12-18T20-45-00Z.before-restore.dat", true},
        {"ZelTenCfg.dat", false},
        {"../ZelTenCfg.2026-12-18T20-45-00Z.dat", false},
        {"backups/ZelTenCfg.2026-12-18T20-45-00Z.dat", false},
        {"/etc/ZelTenCfg.2026-12-18T20-45-00Z.dat", false},
        {"ZelTenCfg.2026-02-31T20-45-00Z.dat", false},  // no such day
        {"ZelTenCfg.2026-12-18T24-00-00Z.dat", false},
        {"ZelTenCfg.2026-12-18T20-45-00.dat", false},
        {"ZelTenCfg.2026-12-18T20-45-00Z.dat.tmp-12-1", false},
        {"ZelTenCfg.2026-12-1xT20-45-00Z.dat", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsRestorableName(c.name), c.bRestorable) << c.name;
}

TEST(BackupRotation, KeepsTheNewest48AndTheNewestOfEachOfThirtyDays) {
    // One backup an hour, on the hour, for forty days up to 20:00 today; plus files that are not
    // rotating backups.
    const std::int64_t lastHour = kNow - 45 * 60 * 1000;
    std::vector<std::string> names;
    for (std::int64_t t = lastHour - 40 * kDay; t <= lastHour; t += kHour)
        names.push_back(BackupName(t));
    names.push_back(KeptBeforeRestoreName(lastHour - 35 * kDay));
    names.push_back("notes.txt");
    names.push_back(BackupName(lastHour) + ".tmp-77-1");
    std::reverse(names.begin(), names.end());  // the order given does not matter

    const std::vector<std::string> remove = BackupsToRemove(names, kNow);
    const std::set<std::string> removed(remove.begin(), remove.end());
    std::set<std::string> kept;
    for (const std::string& n : names)
        if (!removed.count(n)) kept.insert(n);
    // 48 newest (back to 21:00 two days ago), then 23:00 of each of the 27 days before.
    EXPECT_EQ(kept.size(), 48u + 27u + 3u);
    EXPECT_TRUE(kept.count(BackupName(lastHour - 47 * kHour)));
    EXPECT_FALSE(kept.count(BackupName(lastHour - 48 * kHour)));  // 20:00 two days ago
    const std::int64_t today = kNow - kNow % kDay;
    EXPECT_TRUE(kept.count(BackupName(today - 29 * kDay + 23 * kHour)));   // 30th day: newest
    EXPECT_FALSE(kept.count(BackupName(today - 29 * kDay + 22 * kHour)));  // not its newest
    EXPECT_FALSE(kept.count(BackupName(today - 30 * kDay + 23 * kHour)));  // 31st day: gone
    EXPECT_TRUE(kept.count("notes.txt"));
    EXPECT_TRUE(kept.count(KeptBeforeRestoreName(lastHour - 35 * kDay)));

    // The rules are stable: what they keep, they keep the next time.
    EXPECT_TRUE(BackupsToRemove(std::vector<std::string>(kept.begin(), kept.end()), kNow).empty());
    // A day later the oldest daily backup goes, and the 48 move on.
    EXPECT_EQ(BackupsToRemove(std::vector<std::string>(kept.begin(), kept.end()), kNow + kDay),
              std::vector<std::string>{BackupName(today - 29 * kDay + 23 * kHour)});
}

TEST(BackupKeeper, BacksUpAtStartThenHourlyOnlyWhileTheFileChangesAndRotates) {
    TempFolder dir;
    WriteBytes(dir.path() / kConfigFileName, VenueBytes(1));
    std::int64_t now = kNow;
    std::uint64_t saves = 0;
    std::vector<std::string> errors;
    CConfigBackupKeeper keeper(dir.path(), [&] { return saves; });
    keeper.SetTimeSource([&] { return now; });
    keeper.SetErrorSink([&](const std::string& m) { errors.push_back(m); });
    keeper.BackUpAtStart();
    EXPECT_EQ(BackupFiles(dir.path()), std::vector<std::string>{BackupName(kNow)});
    EXPECT_EQ(ReadBytes(dir.path() / kBackupFolderName / BackupName(kNow)), VenueBytes(1));

    ++saves;  // the start-up save is not a change
    keeper.Start();
    keeper.Stop();
    now += 2 * kHour;
    EXPECT_FALSE(keeper.Tick());
    ++saves;  // a change, but within the hour of the last backup is too soon ...
    now = kNow + 30 * 60 * 1000;
    EXPECT_FALSE(keeper.Tick());
    now = kNow + kHour;  // ... an hour after it, the change is backed up
    WriteBytes(dir.path() / kConfigFileName, VenueBytes(2));
    EXPECT_TRUE(keeper.Tick());
    EXPECT_EQ(ReadBytes(dir.path() / kBackupFolderName / BackupName(now)), VenueBytes(2));
    now += 5 * kHour;  // quiet hours make no backups
    EXPECT_FALSE(keeper.Tick());
    EXPECT_EQ(BackupFiles(dir.path()).size(), 2u);

    // Three days of changes every hour (from 03:45 tomorrow): the newest 48, and the newest of
    // each day before them (21:45 today, 23:45 tomorrow) stay.
    for (int h = 0; h < 72; ++h) {
        now += kHour;
        ++saves;
        ASSERT_TRUE(keeper.Tick());
    }
    const std::vector<std::string> files = BackupFiles(dir.path());
    ASSERT_EQ(files.size(), 50u);
    EXPECT_EQ(files[0], BackupName(kNow + kHour));
    EXPECT_EQ(files[1], BackupName(kNow + 27 * kHour));
    EXPECT_EQ(files[2], BackupName(now - 47 * kHour));
    EXPECT_EQ(files.back(), BackupName(now));
    EXPECT_TRUE(errors.empty());

    // A folder that cannot be made is said once, and the backup is tried again at the next look.
    std::filesystem::remove_all(dir.path() / kBackupFolderName);
    WriteBytes(dir.path() / kBackupFolderName, {1});  // a file where the folder goes
    for (int i = 0; i < 3; ++i) {
        now += kHour;
        ++saves;
        EXPECT_FALSE(keeper.Tick());
    }
    EXPECT_EQ(errors.size(), 1u);
}

TEST(BackupRestore, PutsTheBackupBackAndKeepsTheCurrentFileAside) {
    TempFolder dir;
    const std::filesystem::path file = dir.path() / kConfigFileName;
    WriteBytes(file, VenueBytes(7));
    std::string name, error;
    ASSERT_TRUE(MakeBackup(dir.path(), kNow, &name, &error)) << error;
    WriteBytes(file, VenueBytes(9));  // the day went on, then went wrong

    const RestoreResult r = RestoreBackup(dir.path(), name, kNow + kHour);
    ASSERT_TRUE(r.bRestored) << r.error;
    EXPECT_EQ(ReadBytes(file), VenueBytes(7));
    EXPECT_EQ(r.keptName, KeptBeforeRestoreName(kNow + kHour));
    EXPECT_EQ(ReadBytes(dir.path() / kBackupFolderName / r.keptName), VenueBytes(9));
    // The kept file is listed and can itself be put back: a restore can be undone.
    const std::vector<BackupEntry> list = ListBackups(dir.path());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, r.keptName);
    EXPECT_TRUE(list[0].bKeptBeforeRestore);
    EXPECT_EQ(list[1].name, name);
    EXPECT_EQ(list[1].nBytes, VenueBytes(7).size());
    const RestoreResult again = RestoreBackup(dir.path(), r.keptName, kNow + kHour);
    ASSERT_TRUE(again.bRestored) << again.error;
    EXPECT_EQ(ReadBytes(file), VenueBytes(9));
    EXPECT_NE(again.keptName, r.keptName);  // a second later, never replacing the first
    EXPECT_EQ(ReadBytes(dir.path() / kBackupFolderName / r.keptName), VenueBytes(9));
}

TEST(BackupRestore, RefusesPathsMissingAndDamagedBackupsAndChangesNothing) {
    TempFolder dir;
    const std::filesystem::path file = dir.path() / kConfigFileName;
    WriteBytes(file, VenueBytes(4));
    std::filesystem::create_directories(dir.path() / kBackupFolderName);
    std::vector<std::uint8_t> damaged = VenueBytes(5);
    damaged.resize(damaged.size() - 3);
    WriteBytes(dir.path() / kBackupFolderName / BackupName(kNow), damaged);
    std::filesystem::create_symlink(file, dir.path() / kBackupFolderName / BackupName(kNow - 1000));
    // A file outside the folder, with a backup's name.
    WriteBytes(dir.path() / BackupName(kNow - kHour), VenueBytes(6));
    const std::string cases[] = {
        "../" + BackupName(kNow - kHour),
        (dir.path() / BackupName(kNow - kHour)).string(),
        std::string(kBackupFolderName) + "/" + BackupName(kNow),
        BackupName(kNow - kDay),  // no such backup
        BackupName(kNow),         // damaged
        BackupName(kNow - 1000),  // a link, not a backup the program wrote
        "ZelTenCfg.dat",
    };
    for (const std::string& name : cases) {
        const RestoreResult r = RestoreBackup(dir.path(), name, kNow + kHour);
        EXPECT_FALSE(r.bRestored) << name;
        EXPECT_FALSE(r.error.empty()) << name;
        EXPECT_EQ(ReadBytes(file), VenueBytes(4)) << name;
    }
    EXPECT_EQ(BackupFiles(dir.path()).size(), 2u);  // nothing kept aside either
}
