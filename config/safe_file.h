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

// The file a path names once symbolic links in its last part are followed (the path itself when
// it is no link, or when nothing is there); empty with the reason when a link cannot be read or
// the links loop.
std::filesystem::path FollowLinks(const std::filesystem::path& path, std::string* error);

// Replaces path with bytes: a new temporary file in the same folder is written, flushed to disk
// and renamed over path, and the folder is flushed too. A path that is a symbolic link keeps the
// link: the file it points to is replaced, with its temporary file beside it. The new file gets
// the permissions of the old. A file that is read-only (no write permission bit at all, or one
// the process may not write) is refused, not replaced. On failure path is untouched, the
// temporary file is removed, the reason goes to *error and the result is false.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string* error);

// Removes "<path>.tmp-PID-N" files (beside the file a link points to) that a writer killed in the
// middle of a save left behind: only those whose process is gone, so a save running in another
// program is never disturbed. Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& path);

// Renames path to "<path>.<tag>-YYYYMMDD-HHMMSS" (local time; "-2", "-3"... when that name is
// taken, never replacing a file). Returns the new path, or an empty path with the reason.
std::filesystem::path KeepFileAside(const std::filesystem::path& path, const std::string& tag,
                                    std::string* error);
