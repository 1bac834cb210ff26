#pragma once
// The session bus activation file of ZelTennis.Application: written at every ordinary start, so
// that the bus can start the program for an automation client (docs/automation.md).
#include <filesystem>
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
