// zeltennis-cfg: the configuration file as JSON, for installers and support.
//   zeltennis-cfg dump [FILE]          prints FILE (default ZelTenCfg.dat) as JSON
//   zeltennis-cfg write FILE [JSON]    checks JSON (default standard input), writes FILE
//   zeltennis-cfg check [FILE]         checks JSON or a configuration file, writes nothing
//   zeltennis-cfg apply FILE           hands the JSON in FILE to the running program
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_check.h"
#include "config/config_file.h"
#include "config/configuration.h"
#include "config/data_folder_lock.h"
#include "config/safe_file.h"
#include "tools/cfg/apply_command.h"
#include "tools/cfg/backup_command.h"
#include "tools/cfg/config_json.h"
#include "tools/cfg/config_source.h"
#include "tools/cfg/history_command.h"
#include "tools/cfg/results_command.h"

namespace {
// Reads one command from the arguments, runs it and turns the outcome into the exit status. Check
// and Write share one path: ReadSource gets the bytes, the config_source readers fill a fresh
// configuration, AllFindings gathers what the source and the checks say, and CountRefusals decides
// between success and failure. Dump goes the other way, from a configuration file to JSON. Write
// also takes the lock of each folder whose engine may own the file before it replaces anything.
// The remaining commands are handed their arguments and run in their own modules.
const char kUsage[] =
    "Usage: zeltennis-cfg dump [FILE]\n"
    "       zeltennis-cfg write FILE [JSON]\n"
    "       zeltennis-cfg check [FILE]\n"
    "       zeltennis-cfg apply [--system] FILE\n"
    "       zeltennis-cfg history [--court N] [--date YYYY-MM-DD] [FOLDER]\n"
    "       zeltennis-cfg results [--date D] [--court N] [--format table|csv|json] [FOLDER]\n"
    "       zeltennis-cfg backups [FOLDER]\n"
    "       zeltennis-cfg restore NAME [FOLDER]\n"
    "       zeltennis-cfg --help\n";

// Printed right after kUsage by --help, which is why it opens with a blank line. A wrong command
// line shows kUsage alone. The exit statuses listed here are the ones Usage (2) and Fail (1)
// return, so text and functions have to change together.
const char kHelp[] =
    "\n"
    "The configuration file of a venue (ZelTenCfg.dat: options, inputs, outputs, players and the\n"
    "match state of every display position) as JSON, for the people who set a venue up.\n"
    "\n"
    "  dump [FILE]        print FILE (default ZelTenCfg.dat) as JSON on standard output\n"
    "  write FILE [JSON]  read the JSON file JSON (default, or \"-\": standard input), check it\n"
    "                     and write it as FILE in the newest format, atomically. Warnings are\n"
    "                     printed and do not stop the write; an error writes nothing and FILE\n"
    "                     stays as it was. The match state (scores, winners, serve) is the one\n"
    "                     in the JSON: writing a venue's file again resets its scores.\n"
    "  check [FILE]       check FILE (default ZelTenCfg.dat, \"-\": standard input) without\n"
    "                     writing anything. FILE is JSON when it starts with \"{\", else a\n"
    "                     configuration file. Lists every error at once (what write refuses:\n"
    "                     JSON it cannot take, with the nearest key for an unknown one; two\n"
    "                     records on one port; control characters in a name; texts and lists\n"
    "                     past their limits; a file the program would not read) and every\n"
    "                     warning (what the dialogs would not let in, such as a value outside\n"
    "                     its range or table; a player number no player has; a serial device\n"
    "                     named by its plugging-order number when it has a stable name).\n"
    "  apply [--system] FILE\n"
    "                     hand the JSON file FILE to the program running the venue (on the\n"
    "                     session bus, or the system bus with --system), which checks it and\n"
    "                     takes it over as General Options' OK does: ports closed, the settings\n"
    "                     taken over with the live scores kept, saved, ports opened again\n"
    "                     (docs/automation.md). It answers with what it did or why it refused.\n"
    "  history [--court N] [--date YYYY-MM-DD] [FOLDER]\n"
    "                     print the score history of a day (default today, UTC) from FOLDER\n"
    "                     (default the current folder) as a table: every change of every court\n"
    "                     with its time, its source (input and controller, or the operator's\n"
    "                     window) and the fields before and after; --court N only court N (0:\n"
    "                     the team scores). The files are described in docs/history.md.\n"
    "  results [--date YYYY-MM-DD] [--court N] [--format table|csv|json] [FOLDER]\n"
    "                     print the matches of a day (default today, local time) worked out\n"
    "                     from the score history of FOLDER: court, players, sets, winner, start,\n"
    "                     end and how the match ended, as a table, as CSV for a spreadsheet or\n"
    "                     as JSON (docs/results.md); --court N only court N.\n"
    "  backups [FOLDER]   list the backups of ZelTenCfg.dat in FOLDER/backups (default the\n"
    "                     current folder), newest first: one made at every start of the\n"
    "                     program and one an hour while the file changes.\n"
    "  restore NAME [FOLDER]\n"
    "                     put the backup NAME (a name as backups lists it, not a path) back as\n"
    "                     FOLDER/ZelTenCfg.dat, keeping the current file in backups/ first.\n"
    "                     Refused while the program runs in FOLDER.\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 done (warnings allowed), 1 refused or not readable, 2 a wrong command line.\n"
    "The keys of the JSON and their values are described in docs/config-file.md.\n"
    "\n"
    "Example, in the venue folder:\n"
    "  zeltennis-cfg dump > venue.json             # the venue as it is\n"
    "  $EDITOR venue.json                          # change it\n"
    "  zeltennis-cfg check venue.json              # see what write would say\n"
    "  zeltennis-cfg write ZelTenCfg.dat venue.json\n";

// For a command line that cannot be run at all. It returns the status so that callers can write
// "return Usage(...)", and 2 lets a script tell a mistyped command from a refused file.
int Usage(const std::string& problem) {
    std::cerr << "zeltennis-cfg: " << problem << " (see --help)\n" << kUsage;
    return 2;
}

// The counterpart of Usage for a well-formed command that could not be carried out: one line on
// standard error and status 1, without the usage text.
int Fail(const std::string& message) {
    std::cerr << "zeltennis-cfg: " << message << "\n";
    return 1;
}

// Adds a plain "s" for every count but one: 0 gives "0 errors", 1 gives "1 error", 2 gives "2
// errors". The word must therefore be one whose plural is formed that way.
std::string Plural(std::size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// The bytes of a named file, or of standard input for "-"; false with a message.
bool ReadSource(const std::string& name, std::vector<std::uint8_t>* bytes, std::string* error) {
    // The stream buffer iterators copy the raw bytes, blanks and line ends included, so byte
    // positions in later messages match the input as it was given.
    if (name == "-") {
        bytes->assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    // A JSON file may well be larger than the configuration file it describes.
    WholeFile read = ReadWholeFile(name, 16 * kMaxConfigFileBytes);
    // A missing file gets its own short wording; for the other failures below, the reader's
    // message is passed on as it is.
    if (read.status == WholeFileStatus::kMissing) {
        *error = name + ": no such file";
        return false;
    }
    if (read.status != WholeFileStatus::kRead) {
        *error = read.error;
        return false;
    }
    *bytes = std::move(read.bytes);
    return true;
}

// Each comparison adds 1 or 0, so the result is the number of findings that refuse. Zero means
// that warnings, however many, do not stop a write or fail a check.
std::size_t CountRefusals(const std::vector<ConfigFinding>& findings) {
    std::size_t n = 0;
    for (const ConfigFinding& f : findings) n += f.severity == ConfigSeverity::kRefuse;
    return n;
}

// Whatever is not a refusal is called a warning, which matches Check, where the warnings are all
// findings minus the refusals.
const char* SeverityWord(const ConfigFinding& f) {
    return f.severity == ConfigSeverity::kRefuse ? "error" : "warning";
}

int Dump(const std::string& file) {
    // Read with the configuration file's own limit, not the sixteen times larger one ReadSource
    // allows for JSON text.
    const WholeFile read = ReadWholeFile(file, kMaxConfigFileBytes);
    if (read.status == WholeFileStatus::kMissing) return Fail(file + ": no such file");
    if (read.status != WholeFileStatus::kRead) return Fail(read.error);
    // Tested before decoding, so that someone who names the JSON by mistake gets a command to use
    // instead of a decoder's complaint. The suggested command names the same file twice, which
    // works because Write has read the whole JSON into memory before it replaces the file.
    if (DetectConfigSourceForm(read.bytes) == ConfigSourceForm::kJson)
        return Fail(file +
                    ": this is JSON, not a configuration file; write it as one with: "
                    "zeltennis-cfg write " +
                    file + " " + file);
    CZelTenConfiguration config;
    // Bytes after the last item are not mentioned here; check is the command that warns of them,
    // through ReadConfigSource.
    const ConfigDecodeResult result = DecodeConfigurationFile(read.bytes, config);
    if (result.status == ConfigDecodeStatus::kUnknownVersion)
        return Fail(file + ": file version " + std::to_string(result.nVersion) +
                    " is not one this program can read");
    if (result.status == ConfigDecodeStatus::kDamaged)
        return Fail(file + ": " + kErrorReadingConfig + " (" + result.strDetail + ")");
    // The document is an ordered_json, so keys are printed in the order they were put in rather
    // than alphabetically; the 2 is the indent in spaces.
    std::cout << ConfigurationToJson(config).dump(2) << "\n";
    return std::cout.good() ? 0 : 1;
}

std::string RunningEngineRefusal(const CDataFolderLock& lock, const std::string& file,
                                 const std::filesystem::path& target) {
    // The lock may know that the folder is taken without knowing by whom; a holder that is not
    // above 0 is worded as "a process" instead of a meaningless number.
    const std::string process =
        lock.GetHolder() > 0 ? "process " + std::to_string(lock.GetHolder()) : "a process";
    // Only when links were followed to a different path does the message explain the connection.
    // Given venue.dat linked to hall/ZelTenCfg.dat, the user would otherwise not see why a program
    // running in hall blocks a write to venue.dat.
    const std::string through = target == std::filesystem::path(file)
                                    ? ""
                                    : " (" + file + " leads to " + target.string() + ")";
    return "ZelTennis is running in " + lock.GetFolder().string() + " (" + process + ")" + through +
           "; the file was not written. To change a running venue, stop ZelTennis, write the "
           "file, then start ZelTennis again: it reads the file when it starts.";
}

// What the source says of itself, then what the check finds in what could be read.
std::vector<ConfigFinding> AllFindings(const ConfigSourceRead& read,
                                       const CZelTenConfiguration& config) {
    // The source's own problems come first, so the list starts with what is wrong in the text
    // itself.
    std::vector<ConfigFinding> findings = read.problems;
    // With nothing read, config does not hold the source's values, and checking it would report on
    // settings the user never wrote.
    if (!read.bRead) return findings;
    // Both checks run whatever the first one finds, so one run lists everything.
    for (std::vector<ConfigFinding> more : {CheckConfiguration(config), CheckDeviceNames(config)})
        findings.insert(findings.end(), more.begin(), more.end());
    return findings;
}

int Check(const std::string& file) {
    const std::string shown = file == "-" ? "standard input" : file;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadSource(file, &bytes, &error)) return Fail(error);
    CZelTenConfiguration config;
    // Both arguments refer to the same config. ReadConfigSource has finished filling it before the
    // body of AllFindings starts, so the checks see the values read and not the defaults.
    const std::vector<ConfigFinding> findings =
        AllFindings(ReadConfigSource(bytes, config), config);
    for (const ConfigFinding& f : findings)
        std::cout << shown << ": " << SeverityWord(f) << ": " << f.Text() << "\n";
    // Three findings of which one refuses end as "1 error, 2 warnings" and exit status 1. The
    // summary line is printed even when there is nothing to report.
    const std::size_t refusals = CountRefusals(findings);
    std::cout << shown << " ("
              << (DetectConfigSourceForm(bytes) == ConfigSourceForm::kJson ? "JSON"
                                                                           : "configuration file")
              << "): " << Plural(refusals, "error") << ", "
              << Plural(findings.size() - refusals, "warning") << "\n";
    return refusals == 0 ? 0 : 1;
}

// The folder (as given) of every name under which an engine may own the file: the path as
// given and the file its links lead to, each when it is named ZelTenCfg.dat; one folder once.
std::vector<std::filesystem::path> EngineFolders(const std::filesystem::path& given,
                                                 const std::filesystem::path& target) {
    // Empty when neither path is named ZelTenCfg.dat; Write then takes no lock. For a plain
    // ZelTenCfg.dat both paths give the same folder, which is listed once.
    std::vector<std::filesystem::path> folders;
    std::vector<std::pair<dev_t, ino_t>> seen;
    for (const std::filesystem::path& p : {given, target}) {
        if (p.filename() != kConfigFileName) continue;
        // A bare file name has an empty parent path, which stat would not accept; "." names the
        // current folder instead.
        const std::filesystem::path folder = p.parent_path().empty() ? "." : p.parent_path();
        struct stat st {};
        // Folders are compared by device and inode, because one folder can be spelled in several
        // ways ("." and its full path). A folder that cannot be examined is still listed, just
        // without the comparison, so the lock attempt is made for it too.
        if (::stat(folder.c_str(), &st) == 0) {
            const std::pair<dev_t, ino_t> id(st.st_dev, st.st_ino);
            if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
            seen.push_back(id);
        }
        folders.push_back(folder);
    }
    return folders;
}

int Write(const std::string& file, const std::string& json) {
    const std::string shown = json == "-" ? "standard input" : json;
    // Only at a terminal, where the command would otherwise seem to hang; with a pipe or a
    // redirected file nothing is printed.
    if (json == "-" && ::isatty(STDIN_FILENO))
        std::cerr << "zeltennis-cfg: reading the JSON from standard input; end it with Ctrl+D, or "
                     "name a file: zeltennis-cfg write "
                  << file << " venue.json\n";
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadSource(json, &bytes, &error)) return Fail(error);
    CZelTenConfiguration config;
    // ReadConfigJson rather than ReadConfigSource: write takes JSON only, so a configuration file
    // given as the source is refused as not being JSON.
    const ConfigSourceRead read = ReadConfigJson(bytes, config);
    // Each path on which ReadConfigJson leaves bRead false has added a problem first, so front()
    // has an element. A new early return there must keep to this.
    if (!read.bRead) return Fail(shown + ": " + read.problems.front().Text());
    const std::vector<ConfigFinding> findings = AllFindings(read, config);
    // All findings are printed before the refusal below, warnings too, so the user can correct
    // everything in one go.
    for (const ConfigFinding& f : findings)
        std::cerr << "zeltennis-cfg: " << SeverityWord(f) << ": " << f.Text() << "\n";
    if (const std::size_t refusals = CountRefusals(findings))
        return Fail(file + " not written: " + Plural(refusals, "error") + " in " + shown);
    // A running engine would write its own state over the new file at the next court message;
    // the lock is held for the write, so no engine starts in the folder meanwhile. A link of
    // another name that leads to an engine's file counts as that file.
    const std::filesystem::path target = FollowLinks(file, &error);
    // An empty path is how FollowLinks reports failure, with the reason in error. Without a target
    // it is unknown which folder's engine to look for, so nothing is written.
    if (target.empty()) return Fail(error);
    // Declared outside the loop so that the locks live until Write returns, after the file has
    // been replaced. A lock local to the loop body would be gone before the write began.
    std::vector<CDataFolderLock> folderLocks;
    for (const std::filesystem::path& folder : EngineFolders(file, target)) {
        folderLocks.push_back(CDataFolderLock::TryAcquire(folder));
        // Only a lock held by another process stops the write; the other states let it go on.
        // Returning here also drops the locks already taken for earlier folders.
        if (folderLocks.back().GetState() == CDataFolderLock::State::kHeldByOther)
            return Fail(RunningEngineRefusal(folderLocks.back(), file, target));
    }
    if (!WriteFileAtomically(file, EncodeConfigurationFile(config), &error)) return Fail(error);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Looked for among all arguments before any command is chosen, so "write FILE --help" prints
    // the help and writes nothing.
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::cout << kUsage << kHelp;
            return 0;
        }
    // apply takes --system.
    if (!args.empty() && args[0] == "apply") {
        // The sizes count the command word itself: 2 is "apply FILE", 3 is "apply --system FILE".
        // A lone "apply --system" fits neither and ends in the usage message instead of taking the
        // option for a file name.
        if (args.size() == 2 && args[1] != "--system") return ApplyCommand(args[1], false);
        if (args.size() == 3 && args[1] == "--system") return ApplyCommand(args[2], true);
        return Usage("apply needs the JSON file to apply: apply [--system] FILE");
    }
    // history takes options of its own and names a bad one itself.
    if (!args.empty() && args[0] == "history")
        return RunHistoryCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                                 std::cerr);
    // Like history, this has to come before the general option test further down, which would
    // refuse its --date, --court and --format as unknown.
    if (!args.empty() && args[0] == "results")
        return RunResultsCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                                 std::cerr);
    if (!args.empty() && args[0] == "backups")
        return RunBackupsCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                                 std::cerr);
    if (!args.empty() && args[0] == "restore")
        return RunRestoreCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                                 std::cerr);
    // The commands still left (dump, write and check) take no options, so anything starting with a
    // dash is a mistake. A single "-" is let through by the length test, because it stands for
    // standard input.
    for (const std::string& a : args)
        if (a.size() > 1 && a[0] == '-') return Usage("unknown option " + a);
    if (args.empty())
        return Usage(
            "name a command: dump, write, check, apply, history, results, backups or restore");
    const std::string command = args[0];
    // The number of arguments after the command word; it is tested before args[1] or args[2] is
    // read, so neither is reached when absent.
    const std::size_t n = args.size() - 1;
    if (command == "dump" && n <= 1) return Dump(n == 1 ? args[1] : kConfigFileName);
    if (command == "check" && n <= 1) return Check(n == 1 ? args[1] : kConfigFileName);
    // The target has to be a real file name, since "-" means standard input and only makes sense
    // for the JSON. This must stay ahead of the next test, which reads args[1] without checking
    // that it exists.
    if (command == "write" && (n == 0 || args[1] == "-"))
        return Usage("write needs the file to write: write FILE [JSON]");
    if (command == "write" && n <= 2) return Write(args[1], n == 2 ? args[2] : "-");
    // Reached by unknown words and by known commands with too many arguments; this separates the
    // two. The list repeats the names handled above, so a new command has to be added here as
    // well.
    if (command != "dump" && command != "check" && command != "write")
        return Usage("unknown command " + command);
    // Names the last argument as the surplus one: "dump a b" complains of b.
    return Usage("too many arguments for " + command + ": unexpected " + args.back());
}
