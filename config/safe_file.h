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
//
// With next, a replacement that next made ready for this file is used (and next is left empty);
// one made ready for another file, or for a file that is gone meanwhile, is removed instead.
class CPreparedReplacement;
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string* error, CPreparedReplacement* next = nullptr);

// The next replacement of a file, made ready while nothing waits for it, so that the save itself
// does less: its temporary file is already created with the file's permissions (on a memory file
// system with its room already taken), and the file it will replace is held open, so that the old
// file's space is given back when the next replacement is made ready rather than during the
// rename. Owned by the one writer of that file and used under that writer's own lock; never
// copied. A program killed meanwhile leaves an empty "<path>.tmp-PID-N", which
// RemoveStaleTemporaries removes like any other.
class CPreparedReplacement {
  public:
    CPreparedReplacement() = default;
    ~CPreparedReplacement() { Discard(); }
    CPreparedReplacement(const CPreparedReplacement&) = delete;
    CPreparedReplacement& operator=(const CPreparedReplacement&) = delete;

    // Makes ready the replacement of path (links followed) by about nBytes; first lets go of
    // what was made ready or held before. False when no temporary file could be made (nothing
    // is left behind then).
    bool Prepare(const std::filesystem::path& path, std::size_t nBytes);
    // Removes the temporary file made ready, and lets go of the file held.
    void Discard();
    bool IsReady() const { return m_fd >= 0; }
    // The temporary file made ready for target, given permissions mode, its name in *temp; the
    // caller owns the descriptor. -1 when none was made ready for target (one made ready for
    // another file is removed).
    int TakeFor(const std::filesystem::path& target, unsigned mode, std::filesystem::path* temp);

  private:
    std::filesystem::path m_target;  // the file to be replaced, links followed
    std::filesystem::path m_temp;    // the temporary file beside it
    int m_fd = -1;                   // that temporary file, empty, open for writing
    unsigned m_mode = 0;             // the permissions it has
    int m_held = -1;                 // the file replaced last, or about to be
};

// Which right this process's user lacks where the permission bits refuse it what a save needs:
// on a folder, making files in it (write and search); on a file, writing it. For example "user
// venue needs write permission on the folder /srv/venue, which belongs to root with group root
// and mode 0755". Empty when the bits grant it (then the reason lies elsewhere: a read-only file
// system, an immutable attribute) or the path cannot be looked at for another reason.
std::string DescribeMissingRight(const std::filesystem::path& path, bool bFolder);

// Removes "<path>.tmp-PID-N" files (beside the file a link points to) that a writer killed in the
// middle of a save left behind: only those whose process is gone, so a save running in another
// program is never disturbed. Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& path);

// Renames path to "<path>.<tag>-YYYYMMDD-HHMMSS" (local time; "-2", "-3"... when that name is
// taken, never replacing a file). Returns the new path, or an empty path with the reason.
std::filesystem::path KeepFileAside(const std::filesystem::path& path, const std::string& tag,
                                    std::string* error);
