/*
 * Locates, composes, writes and removes the file by which the session bus starts the program.
 * Writing goes from the path to the text and then to the disk, and stops at the first step that
 * fails. The inner functions print nothing and pass the reason up in a string; the two outermost
 * ones turn it into a message and an exit status. Both take the path from ActivationFilePath, so
 * removal finds the written file only while HOME and XDG_DATA_HOME lead to the same folder.
 */
#include "app/dbus_activation.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <system_error>

#include "app/automation_server.h"

std::filesystem::path ActivationFilePath() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The null test must come first, since a path cannot be built from a null pointer. An empty
    // value is not absolute and so falls back to HOME like an unset one.
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || !std::filesystem::path(home).is_absolute()) return {};
        base = std::filesystem::path(home) / ".local" / "share";
    }
    return base / "dbus-1" / "services" / (std::string(kAutomationService) + ".service");
}

namespace {
// The bus splits the Exec line the way a shell would; single quotes keep a path one argument,
// and a path without quotes, backslashes or control characters cannot leave them.
bool Quote(const std::filesystem::path& path, const char* what, std::string& out,
           std::string& error) {
    const std::string s = path.string();
    if (!path.is_absolute()) {
        error = std::string("the ") + what + " path " + s + " is not absolute";
        return false;
    }
    // The bytes are read as unsigned because a signed char would make those from 0x80 up negative,
    // and c < 0x20 would then refuse UTF-8 names. A newline, 0x0a, is refused: it would end the
    // Exec line early.
    for (const unsigned char c : s) {
        if (c == '\'' || c == '\\' || c < 0x20 || c == 0x7f) {
            error = std::string("the ") + what + " path " + s +
                    " holds a quote, a backslash or a control character";
            return false;
        }
    }
    out = "'" + s + "'";
    return true;
}
}  // namespace

std::optional<std::string> ActivationFileText(const std::filesystem::path& exe,
                                              const std::filesystem::path& dataDir,
                                              std::string& error) {
    std::string qExe, qDir;
    // Evaluation stops at the first path refused, so error speaks of the program when both are
    // unusable.
    if (!Quote(exe, "program", qExe, error) || !Quote(dataDir, "data folder", qDir, error))
        return std::nullopt;
    // env -C starts the program in its data folder without a shell.
    return std::string("[D-BUS Service]\nName=") + kAutomationService + "\nExec=/usr/bin/env -C " +
           qDir + " " + qExe + " --automation\n";
}

bool WriteActivationFile(const std::filesystem::path& file, const std::string& text,
                         std::string& error) {
    std::error_code ec;
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            const std::string old((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
            // An identical file is left untouched. A file that cannot be opened, for instance a
            // missing one, goes on to be written.
            if (old == text) return true;
        }
    }
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot make " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    std::filesystem::path temp = file;
    // Appends to the file name itself, giving "ZelTennis.Application.service.new" in the same
    // folder. Staying on one file system lets the rename replace the old file in one step.
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes what is still buffered, so a full disk may show only now; the stream is
        // therefore tested after it.
        out.close();
        if (!out) {
            error = "cannot write " + temp.string();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The message is built before the clean-up below, which overwrites ec.
        error = "cannot replace " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

int WriteUserActivationFile(const std::filesystem::path& exe, const std::filesystem::path& dataDir,
                            std::ostream& out, std::ostream& err) {
    const std::filesystem::path file = ActivationFilePath();
    if (file.empty()) {
        err << "zeltennis: no data folder for the session bus activation file (HOME and "
               "XDG_DATA_HOME are not set).\n";
        return 1;
    }
    std::string error;
    const std::optional<std::string> text = ActivationFileText(exe, dataDir, error);
    // The order protects *text: it is read only when there is a text. Whichever half fails, error
    // holds the reason.
    if (!text || !WriteActivationFile(file, *text, error)) {
        err << "zeltennis: the session bus activation file " << file.string()
            << " is not written: " << error << ".\n";
        return 1;
    }
    out << "Wrote " << file.string() << ": for a client of " << kAutomationService
        << ", the session bus starts '" << exe.string() << " --automation' in " << dataDir.string()
        << ". 'zeltennis --remove-activation-file' removes it.\n";
    return 0;
}

int RemoveUserActivationFile(std::ostream& out, std::ostream& err) {
    const std::filesystem::path file = ActivationFilePath();
    // No folder means nothing to remove, which counts as success here, whereas writing returns 1
    // for the same empty path.
    if (file.empty()) {
        out << "There is no user data folder (HOME and XDG_DATA_HOME are not set), so no "
               "activation file either.\n";
        return 0;
    }
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        out << "There is no activation file " << file.string() << ".\n";
        return 0;
    }
    if (!std::filesystem::remove(file, ec) || ec) {
        err << "zeltennis: " << file.string() << " cannot be removed"
            << (ec ? ": " + ec.message() : std::string()) << ".\n";
        return 1;
    }
    out << "Removed " << file.string() << ".\n";
    return 0;
}
