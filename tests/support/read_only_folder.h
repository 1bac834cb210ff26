#pragma once
// Makes a folder refuse new files for real, for the length of a test: tests run as root on some
// machines, and root ignores permission bits, so the folder is made immutable (chattr +i) where
// the file system and the process allow it; otherwise, for a user other than root, its write
// bits are taken away. Neither possible: Make says so and the test skips.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

class ReadOnlyFolder {
  public:
    ReadOnlyFolder() = default;
    ~ReadOnlyFolder() { Undo(); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // True when the folder now refuses new files; *how names the method, or why none works.
    bool Make(const std::filesystem::path& folder, std::string* how) {
        m_folder = folder;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            int flags = 0;
            if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) {
                    ::close(fd);
                    m_bImmutable = true;
                    *how = "immutable folder (chattr +i)";
                    return true;
                }
            }
            *how = std::string("chattr +i: ") + std::strerror(errno);
            ::close(fd);
        }
        if (::geteuid() != 0) {
            struct stat st {};
            if (::stat(folder.c_str(), &st) == 0 && ::chmod(folder.c_str(), 0555) == 0) {
                m_oldMode = st.st_mode & 07777;
                m_bChmod = true;
                *how = "folder without write permission";
                return true;
            }
        }
        *how += "; running as root, so permission bits do not stop writes either";
        return false;
    }

    void Undo() {
        if (m_bImmutable) {
            const int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0) ::close(fd);
            m_bImmutable = false;
        }
        if (m_bChmod) {
            ::chmod(m_folder.c_str(), m_oldMode);
            m_bChmod = false;
        }
    }

  private:
    std::filesystem::path m_folder;
    bool m_bImmutable = false;
    bool m_bChmod = false;
    mode_t m_oldMode = 0755;
};
