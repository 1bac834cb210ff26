#pragma once
// The facts of the System Information window, read from Linux's own sources and formatted as the
// window shows them (lines end in "\r\n" as in the window's texts; the window turns them into its
// line breaks). Reading and formatting are apart: the formatting functions are pure, and every
// file read comes from a path in CSystemSources, so tests hand in fixture files. A source that
// cannot be read gives an empty text (or no line), never an error.
//
// The texts are UTF-8 as the system gives them (a distribution or user name may hold any
// character); they are not configuration texts and never reach ZelTenCfg.dat.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Where the facts come from; the defaults are the running system's own files.
struct CSystemSources {
    std::filesystem::path cpuinfo = "/proc/cpuinfo";
    std::filesystem::path meminfo = "/proc/meminfo";
    std::filesystem::path osRelease = "/etc/os-release";
    std::filesystem::path osReleaseFallback = "/usr/lib/os-release";
    std::filesystem::path kernelRelease = "/proc/sys/kernel/osrelease";
    std::filesystem::path kernelVersion = "/proc/sys/kernel/version";
    std::filesystem::path protocols = "/proc/net/protocols";
};

// The whole text of a file; nullopt when it cannot be read.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file);

// A share (0 to 1) as a whole percentage of at least two digits: 0.05 "05", 0.37 "37", 1 "100".
// The share is rounded to two decimals first ("%.2f"); a share outside 0..1 is clamped.
std::string PercentText(double share);

// "User: NAME".
std::string UserLine(const std::string& userName);
// The name of the user the program runs as (user database); empty when it has no entry.
std::string CurrentUserName();

// The processor's model name from the text of /proc/cpuinfo (first processor), trimmed, followed
// by "\r\n"; kernels of other architectures name it "Processor", "cpu model" or "cpu", and
// "vendor_id" is the last resort. Empty when none is there.
std::string ProcessorText(const std::string& cpuinfo);

// A value of an os-release file (KEY=value lines, the value optionally quoted with shell escapes);
// empty when the key is missing.
std::string OsReleaseValue(const std::string& osRelease, const std::string& key);
// The operating-system line: the distribution's pretty name (else its NAME) and the kernel
// release, "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64". Either part may be missing;
// empty when both are.
std::string OsNameText(const std::string& osRelease, const std::string& kernelRelease);

// The protocol text: "\r\nProtocols Installed:\r\n" and one line per known protocol that the
// kernel lists in /proc/net/protocols, in the file's order: TCP "TCP\IP", TCPv6 "IPv6", SCTP
// "SCTP", IPX "IPX\SPX", DECnet "DECNet", X.25, AX.25, AppleTalk (DDP). Names are compared without
// regard to case; other protocols add nothing. The heading stays when the file is unreadable.
std::string ProtocolText(const std::optional<std::string>& protocols);

// Disk of the data folder, in bytes.
struct CDiskSpace {
    std::uint64_t total = 0;
    std::uint64_t free = 0;  // available to the program (what a save can still use)
};
std::optional<CDiskSpace> DiskSpaceOf(const std::filesystem::path& folder);
// The disk text, all sizes in MB (bytes >> 20); empty when the disk cannot be read.
std::string DiskText(const std::optional<CDiskSpace>& disk);

// Memory from /proc/meminfo, in bytes. Virtual memory is physical memory and swap together.
struct CMemoryStatus {
    std::uint64_t totalPhys = 0, availPhys = 0;
    std::uint64_t totalVirtual = 0, availVirtual = 0;
};
// Nullopt when MemTotal is missing; MemAvailable falls back to MemFree.
std::optional<CMemoryStatus> ParseMemInfo(const std::string& meminfo);
// The memory text, all values in MB (bytes >> 20); empty when memory cannot be read.
std::string MemoryText(const std::optional<CMemoryStatus>& memory);

// The general text: user line, processor text, operating-system line, kernel build line (where
// the design had the service-pack text) and protocol text, joined by "\r\n".
std::string GeneralText(const std::string& userLine, const std::string& processor,
                        const std::string& osName, const std::string& osBuild,
                        const std::string& protocols);

// The three texts of the window, read from the sources now.
struct CSystemFacts {
    std::string general, disk, memory;
};
CSystemFacts ReadSystemFacts(const CSystemSources& sources,
                             const std::filesystem::path& dataFolder);
