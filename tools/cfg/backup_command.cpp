/*
 * Lists a folder's configuration backups as a table and puts one of them back, leaving the file
 * work to ListBackups and RestoreBackup. Both commands use the current folder when none is given,
 * write results to one stream and problems to the other, and return 0 when done, 1 on a failure
 * and 2 for wrong arguments. A restore takes the data folder lock before it touches anything.
 */
#include "tools/cfg/backup_command.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "config/config_backups.h"
#include "config/configuration.h"
#include "config/data_folder_lock.h"

namespace {
// Formats milliseconds since 1970 as UTC and drops the part below a second: 61500 gives 1970-01-01
// 00:01:01 UTC. The tm structure counts years from 1900 and months from 0, hence the two
// additions.
std::string TimeText(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// Text of the full width or more comes back uncut, so a long backup name may shift the later
// columns but can still be copied whole into a restore.
std::string Pad(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int RunBackupsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // An empty argument passes this test as a folder name and is then refused by the directory
    // check.
    if (args.size() > 1 || (!args.empty() && !args[0].empty() && args[0][0] == '-')) {
        err << "zeltennis-cfg: usage: zeltennis-cfg backups [FOLDER]\n";
        return 2;
    }
    const std::filesystem::path folder = args.empty() ? "." : args[0];
    std::error_code ec;
    // The error_code form reports a path that cannot be examined as no folder instead of throwing.
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "zeltennis-cfg: no folder " << folder.string() << "\n";
        return 1;
    }
    const std::vector<BackupEntry> list = ListBackups(folder);
    if (list.empty()) {
        err << "zeltennis-cfg: no backups in " << (folder / kBackupFolderName).string() << "\n";
        return 1;
    }
    for (const BackupEntry& e : list)
        out << Pad(e.name, 52) << Pad(TimeText(e.nTimeMs), 26) << e.nBytes << " bytes"
            << (e.bKeptBeforeRestore ? "  (kept by a restore)" : "") << "\n";
    return out.good() ? 0 : 1;
}

int RunRestoreCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args.size() > 2 || (!args[0].empty() && args[0][0] == '-')) {
        err << "zeltennis-cfg: usage: zeltennis-cfg restore NAME [FOLDER] (NAME as zeltennis-cfg "
               "backups lists it)\n";
        return 2;
    }
    const std::filesystem::path folder = args.size() == 2 ? args[1] : ".";
    // No engine may run in the folder (it would write its own state over the restored file at
    // the next court message), and none starts while the file is replaced: the lock is held
    // until the restore is done.
    const CDataFolderLock lock = CDataFolderLock::TryAcquire(folder);
    if (lock.GetState() == CDataFolderLock::State::kHeldByOther) {
        err << "zeltennis-cfg: not restored: " << lock.DescribeHolder()
            << " To go back to a backup while it runs, use its window's File > Restore "
               "Backup...\n";
        return 1;
    }
    const RestoreResult r = RestoreBackup(folder, args[0], NowMs());
    if (!r.bRestored) {
        err << "zeltennis-cfg: not restored: " << r.error << "\n";
        return 1;
    }
    if (!r.keptName.empty())
        out << "zeltennis-cfg: " << kConfigFileName << " kept as " << kBackupFolderName << "/"
            << r.keptName << "\n";
    out << "zeltennis-cfg: " << kConfigFileName << " restored from " << kBackupFolderName << "/"
        << args[0] << "\n";
    return 0;
}
