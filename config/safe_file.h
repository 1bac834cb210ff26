#pragma once
// File operations that never lose what is on disk: reading a whole file with a size limit,
// replacing a file atomically, and moving a file aside under a name that says why.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

enum class WholeFileStatus {
    kRead,
    kMissing,     // no such file
    kCannotOpen,  // there, but not a regular file or not readable
    kTooLarge,    // larger than the limit; nothing was read
    kReadError,   // the read itself failed
};

struct WholeFile {
    WholeFileStatus status = WholeFileStatus::kMissing;
    std::vector<std::uint8_t> bytes;
    std::string error;  // the reason, for anything but kRead and kMissing
};

WholeFile ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

// Replaces path with bytes: a new temporary file in the same folder is written, flushed to disk
// and renamed over path, and the folder is flushed too. On failure path is untouched, the
// temporary file is removed, the reason goes to *error and the result is false.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string* error);

// Removes "<path>.tmp-PID-N" files that a writer killed in the middle of a save left behind:
// only those whose process is gone, so a save running in another program is never disturbed.
// Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& path);

// Renames path to "<path>.<tag>-YYYYMMDD-HHMMSS" (local time; "-2", "-3"... when that name is
// taken, never replacing a file). Returns the new path, or an empty path with the reason.
std::filesystem::path KeepFileAside(const std::filesystem::path& path, const std::string& tag,
                                    std::string* error);
