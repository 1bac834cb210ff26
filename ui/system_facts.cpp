/*
 * Turns a handful of Linux text files, the user database and a file-system query into three
 * ready-to-show texts. ReadSystemFacts drives it: it reads each source, passes the raw text
 * through a parser or formatter and collects the results in CSystemFacts. Key lookups split their
 * text anew for each key, so no state is kept between calls. Missing data travels as nullopt or an
 * empty string and ends as an empty text or a shorter line. Sizes stay in bytes until the
 * formatters shift them to MB.
 */
#include "ui/system_facts.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Changes ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters pass
// through untouched.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Splits at '\n' alone, so a '\r' stays at the end of its line. Blank lines are kept, which
// CpuinfoValue needs to find the end of the first processor.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Rounds down: one byte less than 1 MB gives "0".
std::string Mb(std::uint64_t bytes) { return std::to_string(bytes >> 20); }

// The first value of `key` in "key<tabs> : value" lines, up to the first blank line (the first
// processor); nullopt when the key is not there.
std::optional<std::string> CpuinfoValue(const std::string& cpuinfo, const std::string& key) {
    for (const std::string& line : Lines(cpuinfo)) {
        if (Trim(line).empty()) break;
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        // The whole trimmed name must match, so "cpu" does not pick up "cpu family" or "cpu MHz".
        // The split is at the first colon; the value may hold more of them.
        if (Trim(line.substr(0, colon)) == key) return Trim(line.substr(colon + 1));
    }
    return std::nullopt;
}

// The value of an os-release assignment: quotes removed, and inside double quotes the shell
// escapes \" \\ \$ \` undone.
std::string OsReleaseUnquote(const std::string& raw) {
    std::string value = Trim(raw);
    // The size test keeps a lone quote, which is both first and last character, from being taken
    // as a pair.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return value.substr(1, value.size() - 2);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        std::string out;
        for (std::size_t i = 1; i + 1 < value.size(); ++i) {
            // The bound keeps a backslash from swallowing the closing quote: in "a\" (four
            // characters) the backslash is at i = 2, 2 + 2 < 4 fails, and it is kept as text.
            if (value[i] == '\\' && i + 2 < value.size() &&
                std::string("\"\\$`").find(value[i + 1]) != std::string::npos)
                ++i;
            out += value[i];
        }
        return out;
    }
    return value;
}

// Reads the first value of `key` ("Key: value kB") from meminfo, in bytes.
std::optional<std::uint64_t> MemInfoBytes(const std::string& meminfo, const std::string& key) {
    for (const std::string& line : Lines(meminfo)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos || line.compare(0, colon, key) != 0 || colon != key.size())
            continue;
        std::istringstream in(line.substr(colon + 1));
        std::uint64_t value = 0;
        std::string unit;
        // A matching line without a readable number ends the search as if the key were missing.
        if (!(in >> value)) return std::nullopt;
        in >> unit;
        // "16384 kB" gives 16384 * 1024 = 16777216 bytes; a value without this unit is taken as it
        // stands.
        if (unit == "kB") value *= 1024;
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadTextFile(const std::filesystem::path& file) {
    // Plain reads: a stream would throw on a folder, and the files of /proc report no size.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // A folder can be opened but fails here, at the first read. An error halfway drops what
        // was read so far.
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > (1u << 20)) break;  // none of the sources is near this size
    }
    ::close(fd);
    return text;
}

std::string PercentText(double share) {
    if (!(share > 0)) share = 0;  // also NaN
    if (share > 1) share = 1;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f", share);
    // Dropping the point multiplies by 100 without a second rounding: 0.05 prints as "0.05",
    // becomes "005" and loses one zero to give "05"; 1 gives "1.00" and "100".
    std::string digits;
    for (const char* p = buf; *p; ++p)
        if (*p != '.') digits += *p;
    while (digits.size() > 2 && digits.front() == '0') digits.erase(0, 1);
    return digits;
}

std::string UserLine(const std::string& userName) { return "User: " + userName; }

std::string CurrentUserName() {
    // sysconf returns -1 when the system states no limit; the fixed size then serves.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is reported as success with found left null, so both must be tested.
    // pw_name points into buf, and the returned string copies it before buf is freed.
    if (::getpwuid_r(::geteuid(), &entry, buf.data(), buf.size(), &found) != 0 || !found) return {};
    return found->pw_name;
}

std::string ProcessorText(const std::string& cpuinfo) {
    // The order of this list decides, not the order in the file: each name is looked up through
    // the whole first processor block before the next is tried. An empty value counts as missing.
    for (const char* key : {"model name", "Processor", "cpu model", "cpu", "vendor_id"})
        if (const auto value = CpuinfoValue(cpuinfo, key); value && !value->empty())
            return *value + "\r\n";
    return {};
}

std::string OsReleaseValue(const std::string& osRelease, const std::string& key) {
    for (const std::string& line : Lines(osRelease)) {
        const auto eq = line.find('=');
        // Comparing the whole name keeps "NAME" from matching PRETTY_NAME. The first assignment of
        // a key wins.
        if (eq == std::string::npos || Trim(line.substr(0, eq)) != key) continue;
        return OsReleaseUnquote(line.substr(eq + 1));
    }
    return {};
}

std::string OsNameText(const std::string& osRelease, const std::string& kernelRelease) {
    std::string name = OsReleaseValue(osRelease, "PRETTY_NAME");
    if (name.empty()) name = OsReleaseValue(osRelease, "NAME");
    // The kernel's file ends in a newline, which would otherwise break the line apart.
    const std::string kernel = Trim(kernelRelease);
    if (kernel.empty()) return name;
    return name.empty() ? "Linux " + kernel : name + ", Linux " + kernel;
}

std::string ProtocolText(const std::optional<std::string>& protocols) {
    static const struct {
        const char* kernelName;  // lower case
        const char* text;
    } kKnown[] = {
        {"tcp", "TCP\\IP"},   {"tcpv6", "IPv6"}, {"sctp", "SCTP"},  {"ipx", "IPX\\SPX"},
        {"decnet", "DECNet"}, {"x25", "X.25"},   {"ax25", "AX.25"}, {"ddp", "AppleTalk"},
    };
    std::string text = "\r\nProtocols Installed:\r\n";
    if (!protocols) return text;
    bool header = true;
    for (const std::string& line : Lines(*protocols)) {
        std::istringstream in(line);
        std::string name;
        if (!(in >> name)) continue;
        // Just the first line with a word on it can be the heading; if it is not, it is looked up
        // as a protocol like the rest.
        if (header) {  // "protocol  size sockets ..."
            header = false;
            if (Lower(name) == "protocol") continue;
        }
        for (const auto& known : kKnown)
            if (Lower(name) == known.kernelName) text += std::string(known.text) + "\r\n";
    }
    return text;
}

std::optional<CDiskSpace> DiskSpaceOf(const std::filesystem::path& folder) {
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0) return std::nullopt;
    CDiskSpace disk;
    // Block counts are in units of f_frsize, not f_bsize. Widening before the multiplication keeps
    // large disks from overflowing where the fields are 32 bits wide.
    disk.total = static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize;
    disk.free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    return disk;
}

std::string DiskText(const std::optional<CDiskSpace>& disk) {
    if (!disk) return {};
    // Free space is capped at the total so that the unsigned subtraction below cannot wrap. Used
    // space comes from the rounded figures, so the numbers shown add up: 1000 MB total and 250 MB
    // free give 750 MB and 75%.
    const std::uint64_t total = disk->total >> 20, free = std::min(disk->free, disk->total) >> 20;
    const std::uint64_t used = total - free;
    const double share = total == 0 ? 0.0 : static_cast<double>(used) / static_cast<double>(total);
    return "\tDisk Space:\r\n\r\n"
           "Disk Space Available: \t" +
           std::to_string(free) + " MB" + "\r\nTotal Disk Size: \t\t" + std::to_string(total) +
           " MB" + "\r\nPercent Used: \t\t" + PercentText(share) + "%" +
           "\r\nDisk Space Used: \t\t" + std::to_string(used) + " MB";
}

std::optional<CMemoryStatus> ParseMemInfo(const std::string& meminfo) {
    const auto total = MemInfoBytes(meminfo, "MemTotal");
    if (!total) return std::nullopt;
    CMemoryStatus m;
    m.totalPhys = *total;
    auto avail = MemInfoBytes(meminfo, "MemAvailable");
    if (!avail) avail = MemInfoBytes(meminfo, "MemFree");
    // Capping at the total here, and for swap below, is what lets MemoryText subtract unsigned
    // values without a check.
    m.availPhys = std::min(avail.value_or(0), m.totalPhys);
    const std::uint64_t swapTotal = MemInfoBytes(meminfo, "SwapTotal").value_or(0);
    const std::uint64_t swapFree =
        std::min(MemInfoBytes(meminfo, "SwapFree").value_or(0), swapTotal);
    m.totalVirtual = m.totalPhys + swapTotal;
    m.availVirtual = m.availPhys + swapFree;
    return m;
}

std::string MemoryText(const std::optional<CMemoryStatus>& memory) {
    if (!memory) return {};
    // With 16000 MB in total and 12000 available the share is 4000 / 16000 = 0.25, shown as "25%".
    // A total below 1 MB counts as 0 and must not be divided by.
    const std::uint64_t total = memory->totalPhys >> 20, avail = memory->availPhys >> 20;
    const double share =
        total == 0 ? 0.0 : static_cast<double>(total - avail) / static_cast<double>(total);
    // In MB, as the disk's figures are: a number without its unit reads as anything.
    return "\tRAM Status:\r\n\r\n"
           "Total Physical RAM: \t" +
           Mb(memory->totalPhys) + " MB\r\nTotal Available RAM: \t" + Mb(memory->availPhys) +
           " MB\r\nPercent Used: \t\t" + PercentText(share) + "%\r\nTotal Virtual RAM: \t\t" +
           Mb(memory->totalVirtual) + " MB\r\nAvailable Virtual RAM: \t" +
           Mb(memory->availVirtual) + " MB\r\n";
}

std::string GeneralText(const std::string& userLine, const std::string& processor,
                        const std::string& osName, const std::string& osBuild,
                        const std::string& protocols) {
    // The processor text brings its own line end and the protocol text starts with one, so a blank
    // line follows the processor and another precedes the protocol heading.
    return userLine + "\r\n" + processor + "\r\n" + osName + "\r\n" + osBuild + "\r\n" + protocols;
}

CSystemFacts ReadSystemFacts(const CSystemSources& sources,
                             const std::filesystem::path& dataFolder) {
    CSystemFacts facts;
    auto osRelease = ReadTextFile(sources.osRelease);
    // The fallback is for an unreadable file; one that is readable but names no system is not
    // replaced.
    if (!osRelease) osRelease = ReadTextFile(sources.osReleaseFallback);
    facts.general = GeneralText(
        UserLine(CurrentUserName()), ProcessorText(ReadTextFile(sources.cpuinfo).value_or("")),
        OsNameText(osRelease.value_or(""), ReadTextFile(sources.kernelRelease).value_or("")),
        Trim(ReadTextFile(sources.kernelVersion).value_or("")),
        ProtocolText(ReadTextFile(sources.protocols)));
    facts.disk = DiskText(DiskSpaceOf(dataFolder));
    if (const auto meminfo = ReadTextFile(sources.meminfo))
        facts.memory = MemoryText(ParseMemInfo(*meminfo));
    return facts;
}
