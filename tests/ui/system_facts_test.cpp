// The System Information texts: each fact formatted from fixture files that stand in for /proc and
// /etc/os-release, and a fact that cannot be read leaves its text empty.
#include "ui/system_facts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace {

// All fixtures are looked up in this folder. No file called "missing" may be added to it, because
// two tests below use that name as the source that cannot be read.
const std::filesystem::path kFixtures = ZELTEN_UI_FIXTURES;

// An ASSERT_ macro cannot be used in a function that returns a value, so a missing fixture is
// reported by name with EXPECT_ and the caller goes on with an empty text.
std::string Fixture(const char* name) {
    const auto text = ReadTextFile(kFixtures / name);
    EXPECT_TRUE(text.has_value()) << name;
    return text.value_or("");
}

TEST(SystemFacts, PercentIsAWholeNumberOfAtLeastTwoDigits) {
    // The share is rounded, not cut: 0.0999 is 9.99 percent and gives "10", where cutting would
    // give "09". Shares outside 0 to 1 end at the nearer limit. NaN has a row of its own because
    // it compares false with every limit, so a plain range check would let it through.
    const struct {
        double share;
        const char* text;
    } cases[] = {
        {0.05, "05"}, {0.37, "37"},   {1.0, "100"},
        {0.0, "00"},  {0.004, "00"},  {0.996, "100"},
        {0.5, "50"},  {0.0999, "10"}, {0.354, "35"},
        {1.7, "100"}, {-0.2, "00"},   {std::numeric_limits<double>::quiet_NaN(), "00"},
    };
    for (const auto& c : cases) EXPECT_EQ(PercentText(c.share), c.text) << c.share;
}

TEST(SystemFacts, ProcessorIsTheFirstModelNameOfEachArchitecture) {
    EXPECT_EQ(ProcessorText(Fixture("cpuinfo-x86")),
              "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz\r\n");
    EXPECT_EQ(ProcessorText(Fixture("cpuinfo-armv7")), "ARMv7 Processor rev 4 (v7l)\r\n");
    EXPECT_EQ(ProcessorText(Fixture("cpuinfo-arm64")), "");  // names no model: no line
    EXPECT_EQ(ProcessorText(""), "");
    // Without a model name line, the vendor_id value stands in for it.
    EXPECT_EQ(ProcessorText("vendor_id\t: AuthenticAMD\nflags\t: fpu\n"), "AuthenticAMD\r\n");
}

TEST(SystemFacts, OperatingSystemIsThePrettyNameAndTheKernelRelease) {
    const std::string kernel = Fixture("osrelease");  // ends in a newline, as the kernel's file
    // The newline that ends the kernel text must not show up in the result, which is a single
    // line.
    EXPECT_EQ(OsNameText(Fixture("os-release-debian"), kernel),
              "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64");
    // The expected value has bare quotes, one backslash and a literal $HOME: the value is
    // unquoted, but variables in it are not expanded as a shell would.
    EXPECT_EQ(OsNameText(Fixture("os-release-quoted"), kernel),
              "Venue \"Centre Court\" OS \\ 3 $HOME, Linux 6.1.0-18-amd64");
    EXPECT_EQ(OsReleaseValue(Fixture("os-release-quoted"), "VERSION"), "3 (clay)");
    EXPECT_EQ(OsNameText(Fixture("os-release-name-only"), kernel),
              "Plainlinux, Linux 6.1.0-18-amd64");
    // Either half may be empty, and the ", " that joins them appears only when both are there.
    EXPECT_EQ(OsNameText("", kernel), "Linux 6.1.0-18-amd64");
    EXPECT_EQ(OsNameText(Fixture("os-release-debian"), ""), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(OsNameText("", ""), "");
}

TEST(SystemFacts, ProtocolsAreTheKnownOnesTheKernelListsInItsOrder) {
    // The heading begins with its own line break and stays even when no protocol follows it, as
    // the last two checks show.
    const std::string heading = "\r\nProtocols Installed:\r\n";
    EXPECT_EQ(ProtocolText(Fixture("protocols-linux6")), heading + "IPv6\r\nTCP\\IP\r\n");
    EXPECT_EQ(ProtocolText(Fixture("protocols-old")),
              heading + "IPX\\SPX\r\nDECNet\r\nSCTP\r\nTCP\\IP\r\n");
    EXPECT_EQ(ProtocolText(std::nullopt), heading);
    // Blank lines in the list must not become blank lines in the text.
    EXPECT_EQ(ProtocolText(std::string("\n\n")), heading);
}

// One MB here is 2^20 bytes. The 64-bit type matters, since MB(4000000) is about 4.2 * 10^12 and
// would overflow 32 bits.
constexpr std::uint64_t MB(std::uint64_t n) { return n << 20; }

TEST(SystemFacts, DiskTextInMegabytesWithTheShareUsed) {
    // The total comes first in CDiskSpace and the free space second: 1000 - 630 leaves 370 MB
    // used, and 370 / 1000 is 37%.
    EXPECT_EQ(DiskText(CDiskSpace{MB(1000), MB(630)}),
              "\tDisk Space:\r\n\r\nDisk Space Available: \t630 MB\r\nTotal Disk Size: \t\t1000 "
              "MB\r\nPercent Used: \t\t37%\r\nDisk Space Used: \t\t370 MB");
    // Covers the padding to two digits, a full disk and a total of zero, where the share must not
    // come from a division by zero. The large disk has 3000000 of 4000000 MB used, hence 75%.
    const struct {
        CDiskSpace disk;
        const char* percent;
    } cases[] = {
        {{MB(1000), MB(950)}, "\t05%"},
        {{MB(1000), 0}, "\t100%"},
        {{MB(1000), MB(2000)}, "\t00%"},  // more free than total (a changing disk): nothing used
        {{0, 0}, "\t00%"},
        {{MB(4000000) + 12345, MB(1000000) + 999}, "\t75%"},  // bytes beyond whole MB are dropped
    };
    // The line break at the end of the searched text pins the whole figure, so extra characters
    // after the percent sign would fail.
    for (const auto& c : cases)
        EXPECT_NE(DiskText(c.disk).find(std::string("Percent Used: \t") + c.percent + "\r\n"),
                  std::string::npos)
            << DiskText(c.disk);
    EXPECT_EQ(DiskText(std::nullopt), "");
}

TEST(SystemFacts, DiskOfARealFolderAndOfAMissingOne) {
    const auto disk = DiskSpaceOf(std::filesystem::temp_directory_path());
    ASSERT_TRUE(disk.has_value());
    // The figures of a real disk differ between machines, so only their relation can be checked.
    EXPECT_GT(disk->total, 0u);
    EXPECT_LE(disk->free, disk->total);
    EXPECT_EQ(DiskSpaceOf("/nonexistent/zeltennis/data"), std::nullopt);
}

TEST(SystemFacts, MemoryTextFromMeminfo) {
    // The share used is (7864 - 5076) / 7864, about 35.5 percent, which the text gives as 35%. The
    // virtual figures are memory plus swap: here they are 2048 MB and 1024 MB above the physical
    // ones, while in the fixture without swap both pairs are equal.
    EXPECT_EQ(MemoryText(ParseMemInfo(Fixture("meminfo"))),
              "\tRAM Status:\r\n\r\nTotal Physical RAM: \t7864 MB\r\nTotal Available RAM: "
              "\t5076 MB\r\nPercent Used: \t\t35%\r\nTotal Virtual RAM: \t\t9912 MB\r\n"
              "Available Virtual RAM: \t6100 MB\r\n");
    // A kernel without MemAvailable (and no swap): free memory stands in.
    EXPECT_EQ(MemoryText(ParseMemInfo(Fixture("meminfo-old"))),
              "\tRAM Status:\r\n\r\nTotal Physical RAM: \t2000 MB\r\nTotal Available RAM: "
              "\t500 MB\r\nPercent Used: \t\t75%\r\nTotal Virtual RAM: \t\t2000 MB\r\n"
              "Available Virtual RAM: \t500 MB\r\n");
    // Without a readable MemTotal there is no result at all, rather than one with a total of zero.
    EXPECT_EQ(ParseMemInfo("MemFree: 100 kB\n"), std::nullopt);
    EXPECT_EQ(ParseMemInfo("MemTotal: lots\n"), std::nullopt);
    EXPECT_EQ(MemoryText(std::nullopt), "");
}

TEST(SystemFacts, WindowTextsFromRedirectedSources) {
    CSystemSources sources;
    sources.cpuinfo = kFixtures / "cpuinfo-x86";
    sources.meminfo = kFixtures / "meminfo";
    sources.osRelease = kFixtures / "os-release-debian";
    sources.kernelRelease = kFixtures / "osrelease";
    sources.kernelVersion = kFixtures / "kernel-version";
    sources.protocols = kFixtures / "protocols-linux6";
    const CSystemFacts facts = ReadSystemFacts(sources, std::filesystem::temp_directory_path());
    // The user name is that of whoever runs the test, so the expected text asks the same function
    // for it. ProcessorText brings its own line break, and the one added after it makes the blank
    // line.
    EXPECT_EQ(facts.general, "User: " + CurrentUserName() +
                                 "\r\nIntel(R) Core(TM) i5-8250U CPU @ 1.60GHz\r\n\r\n"
                                 "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64\r\n"
                                 "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)\r\n"
                                 "\r\nProtocols Installed:\r\nIPv6\r\nTCP\\IP\r\n");
    EXPECT_EQ(facts.memory, MemoryText(ParseMemInfo(Fixture("meminfo"))));
    // A search with rfind from position 0 matches only at the start, so this checks the beginning
    // of the text and leaves out the figures, which vary by machine.
    EXPECT_EQ(facts.disk.rfind("\tDisk Space:\r\n\r\nDisk Space Available: \t", 0), 0u);

    // The distribution's file is missing: the fallback file names it.
    sources.osRelease = kFixtures / "missing";
    sources.osReleaseFallback = kFixtures / "os-release-name-only";
    EXPECT_NE(
        ReadSystemFacts(sources, "/").general.find("\r\nPlainlinux, Linux 6.1.0-18-amd64\r\n"),
        std::string::npos);
}

TEST(SystemFacts, NothingReadableLeavesEveryFactEmpty) {
    CSystemSources none;
    // A path left out of this list would keep its default and could be readable, so a new source
    // in CSystemSources has to be added here too.
    for (auto* path : {&none.cpuinfo, &none.meminfo, &none.osRelease, &none.osReleaseFallback,
                       &none.kernelRelease, &none.kernelVersion, &none.protocols})
        *path = kFixtures / "missing";
    const CSystemFacts facts = ReadSystemFacts(none, "/nonexistent/zeltennis/data");
    // The five line breaks come from the user line, the blank line after the processor, the empty
    // system name, the empty kernel version and the start of the protocol heading.
    EXPECT_EQ(facts.general,
              "User: " + CurrentUserName() + "\r\n\r\n\r\n\r\n\r\nProtocols Installed:\r\n");
    EXPECT_EQ(facts.disk, "");
    EXPECT_EQ(facts.memory, "");
    // A folder instead of a file reads as unreadable, too.
    EXPECT_EQ(ProcessorText(ReadTextFile(kFixtures).value_or("")), "");
}

}  // namespace
