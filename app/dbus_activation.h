#pragma once
// The user's session bus activation file of ZelTennis.Application: written when the user asks
// for it (zeltennis --write-activation-file), so that the bus starts the program in this user's
// venue folder for an automation client (docs/automation.md). The package installs a system-wide
// one; the user's file takes its place for that user.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

// $XDG_DATA_HOME/dbus-1/services/ZelTennis.Application.service; $XDG_DATA_HOME falls back to
// ~/.local/share when it is unset or not absolute. Empty when neither gives a folder.
std::filesystem::path ActivationFilePath();

// The file's text for the program exe running in dataDir. Null, with the reason in error, when a
// path holds a character that the file cannot carry safely (a quote, a backslash, a control
// character), or is not absolute.
std::optional<std::string> ActivationFileText(const std::filesystem::path& exe,
                                              const std::filesystem::path& dataDir,
                                              std::string& error);

// Writes text to file (folders made as needed) through a temporary file and a rename; nothing
// when the file already holds that text. FALSE with the reason in error.
bool WriteActivationFile(const std::filesystem::path& file, const std::string& text,
                         std::string& error);

// What --write-activation-file does: the file for the program exe (this one) started in
// dataDir, and a line on `out` naming the file and what the bus will run; the reason on `err`
// when it cannot be written. The exit status: 0 written, 1 not.
int WriteUserActivationFile(const std::filesystem::path& exe, const std::filesystem::path& dataDir,
                            std::ostream& out, std::ostream& err);
// What --remove-activation-file does: 0 when the file is gone (or was never there), 1 when it
// cannot be removed; a line on `out` or `err` says which.
int RemoveUserActivationFile(std::ostream& out, std::ostream& err);
